// The order service: REST operations under /api/v1/orders. Stateless; every answer leaves here
// mapped to the workspace's records, and failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  orderFromWire,
  orderListQuery,
  orderNoteFromWire,
  orderPageFromWire,
  type OrderChangesWire,
  type OrderCreateWire,
  type OrderNoteWire,
  type OrderPageWire,
  type OrderWire,
} from '@/features/orders/mappers';
import type {
  FulfillmentStatus,
  Order,
  OrderFilters,
  OrderNote,
  OrderPage,
  OrderStatus,
  PaymentStatus,
} from '@/features/orders/types';

const path = (id: string) => `/api/v1/orders/${encodeURIComponent(id)}`;

export const orderService = {
  async list(filters: OrderFilters, now = new Date()): Promise<OrderPage> {
    const query = orderListQuery(filters, now).toString();
    const answer = await apiClient.get<OrderPageWire>(
      query ? `/api/v1/orders?${query}` : '/api/v1/orders',
    );
    return orderPageFromWire(answer);
  },

  async getById(id: string): Promise<Order> {
    return orderFromWire(await apiClient.get<OrderWire>(path(id)));
  },

  async create(body: OrderCreateWire): Promise<Order> {
    return orderFromWire(await apiClient.post<OrderWire>('/api/v1/orders', { ...body }));
  },

  async update(id: string, changes: OrderChangesWire): Promise<Order> {
    return orderFromWire(await apiClient.patch<OrderWire>(path(id), { ...changes }));
  },

  async setStatus(id: string, status: OrderStatus): Promise<Order> {
    return orderFromWire(await apiClient.post<OrderWire>(`${path(id)}/status`, { status }));
  },

  async setPaymentStatus(id: string, status: PaymentStatus): Promise<Order> {
    return orderFromWire(
      await apiClient.post<OrderWire>(`${path(id)}/payment-status`, { payment_status: status }),
    );
  },

  async setFulfillmentStatus(id: string, status: FulfillmentStatus): Promise<Order> {
    return orderFromWire(
      await apiClient.post<OrderWire>(`${path(id)}/fulfillment-status`, {
        fulfillment_status: status,
      }),
    );
  },

  async addNote(id: string, text: string): Promise<OrderNote> {
    return orderNoteFromWire(
      await apiClient.post<OrderNoteWire>(`${path(id)}/notes`, { body: text }),
    );
  },
};
