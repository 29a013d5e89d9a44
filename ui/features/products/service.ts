// The product service: REST operations under /api/v1/products. Stateless; every answer leaves
// here mapped to the workspace's records, and failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  productFromWire,
  productListQuery,
  productPageFromWire,
  stockMovementFromWire,
  type ProductChangesWire,
  type ProductCreateWire,
  type ProductPageWire,
  type ProductWire,
  type StockChangeWire,
  type StockMovementPageWire,
  type VariantBulkWire,
} from '@/features/products/mappers';
import type {
  Availability,
  Product,
  ProductFilters,
  ProductPage,
  StockMovement,
} from '@/features/products/types';

const path = (id: string) => `/api/v1/products/${encodeURIComponent(id)}`;

export interface StockMovementPage {
  items: StockMovement[];
  total: number;
}

export const productService = {
  async list(filters: ProductFilters): Promise<ProductPage> {
    const query = productListQuery(filters).toString();
    const answer = await apiClient.get<ProductPageWire>(
      query ? `/api/v1/products?${query}` : '/api/v1/products',
    );
    return productPageFromWire(answer);
  },

  async getById(id: string): Promise<Product> {
    return productFromWire(await apiClient.get<ProductWire>(path(id)));
  },

  async create(body: ProductCreateWire): Promise<Product> {
    return productFromWire(await apiClient.post<ProductWire>('/api/v1/products', { ...body }));
  },

  async update(id: string, changes: ProductChangesWire): Promise<Product> {
    return productFromWire(await apiClient.patch<ProductWire>(path(id), { ...changes }));
  },

  async adjustStock(id: string, change: StockChangeWire): Promise<Product> {
    return productFromWire(await apiClient.post<ProductWire>(`${path(id)}/stock`, { ...change }));
  },

  async setAvailability(id: string, availability: Availability): Promise<Product> {
    return productFromWire(
      await apiClient.post<ProductWire>(`${path(id)}/availability`, { availability }),
    );
  },

  async delete(id: string): Promise<void> {
    await apiClient.delete(path(id));
  },

  async bulkUpdateVariants(id: string, body: VariantBulkWire): Promise<Product> {
    return productFromWire(
      await apiClient.post<ProductWire>(`${path(id)}/variants/bulk-update`, { ...body }),
    );
  },

  async stockMovements(id: string, page: number, pageSize: number): Promise<StockMovementPage> {
    const query = new URLSearchParams({ page: String(page), page_size: String(pageSize) });
    const answer = await apiClient.get<StockMovementPageWire>(
      `${path(id)}/stock-movements?${query}`,
    );
    return { items: answer.items.map(stockMovementFromWire), total: answer.total };
  },
};
