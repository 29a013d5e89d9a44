import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Order } from '@/features/orders/types';

export interface OrderFilters {
  search: string;
  customerId: string;
  status: string;
  paymentStatus: string;
  fulfillmentStatus: string;
  date: string;
  sort: string;
  page: number;
  pageSize: number;
}

/** Everything of the user's orders; sign-out puts it back to these values. */
export interface OrdersData {
  orders: Order[];
  visibleOrders: Order[];
  orderTotal: number;
  selectedOrderId: string | null;
  orderState: LoadState;
}

export interface OrdersSlice extends OrdersData {
  orderFilters: OrderFilters;
}

export const initialOrderFilters = (): OrderFilters => ({
  search: '',
  customerId: 'all',
  status: 'all',
  paymentStatus: 'all',
  fulfillmentStatus: 'all',
  date: 'all',
  sort: 'newest',
  page: 1,
  pageSize: 8,
});

export const initialOrdersData = (): OrdersData => ({
  orders: [],
  visibleOrders: [],
  orderTotal: 0,
  selectedOrderId: null,
  orderState: 'idle',
});

export const createOrdersSlice: StateCreator<AppStore, [], [], OrdersSlice> = () => ({
  ...initialOrdersData(),
  orderFilters: initialOrderFilters(),
});
