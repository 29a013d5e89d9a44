// The catalogue service: REST operations under /api/v1/catalogues. Stateless; every answer leaves
// here mapped to the workspace's records, and failures pass through as `ApiError`. Each call that
// changes a catalogue answers with the whole catalogue, its members in order.
import { apiClient } from '@/core/api-client';
import {
  catalogueDetailFromWire,
  catalogueListQuery,
  cataloguePageFromWire,
  type CatalogueChangesWire,
  type CatalogueCreateWire,
  type CataloguePageWire,
  type CatalogueWire,
} from '@/features/catalogues/mappers';
import type { CatalogueDetail, CatalogueFilters, CataloguePage } from '@/features/catalogues/types';

const BASE = '/api/v1/catalogues';
const path = (id: string) => `${BASE}/${encodeURIComponent(id)}`;
const detail = async (answer: Promise<CatalogueWire>): Promise<CatalogueDetail> =>
  catalogueDetailFromWire(await answer);

export const catalogueService = {
  async list(filters: CatalogueFilters): Promise<CataloguePage> {
    const query = catalogueListQuery(filters).toString();
    return cataloguePageFromWire(
      await apiClient.get<CataloguePageWire>(query ? `${BASE}?${query}` : BASE),
    );
  },

  getById: (id: string) => detail(apiClient.get<CatalogueWire>(path(id))),

  create: (body: CatalogueCreateWire) => detail(apiClient.post<CatalogueWire>(BASE, { ...body })),

  update: (id: string, changes: CatalogueChangesWire) =>
    detail(apiClient.patch<CatalogueWire>(path(id), { ...changes })),

  archive: (id: string) => detail(apiClient.post<CatalogueWire>(`${path(id)}/archive`, {})),

  restore: (id: string) => detail(apiClient.post<CatalogueWire>(`${path(id)}/restore`, {})),

  addProduct: (id: string, productId: string) =>
    detail(apiClient.post<CatalogueWire>(`${path(id)}/products`, { product_id: productId })),

  removeProduct: (id: string, productId: string) =>
    detail(
      apiClient.delete<CatalogueWire>(`${path(id)}/products/${encodeURIComponent(productId)}`),
    ),

  reorderProducts: (id: string, productIds: string[]) =>
    detail(
      apiClient.put<CatalogueWire>(`${path(id)}/products/reorder`, { product_ids: productIds }),
    ),
};
