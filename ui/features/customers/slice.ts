import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Customer, Tag } from '@/features/customers/types';

export interface CustomerFilters {
  search: string;
  status: string;
  tagId: string;
  assignedAgentId: string;
  includeArchived: boolean;
  sort: string;
  page: number;
  pageSize: number;
}

/** Everything of the user's customers; sign-out puts it back to these values. */
export interface CustomersData {
  tags: Tag[];
  customers: Customer[];
  visibleCustomers: Customer[];
  customerTotal: number;
  selectedCustomerId: string | null;
  customerState: LoadState;
}

export interface CustomersSlice extends CustomersData {
  customerFilters: CustomerFilters;
}

export const initialCustomerFilters = (): CustomerFilters => ({
  search: '',
  status: 'all',
  tagId: 'all',
  assignedAgentId: 'all',
  includeArchived: false,
  sort: 'last-interaction',
  page: 1,
  pageSize: 8,
});

export const initialCustomersData = (): CustomersData => ({
  tags: [],
  customers: [],
  visibleCustomers: [],
  customerTotal: 0,
  selectedCustomerId: null,
  customerState: 'idle',
});

export const createCustomersSlice: StateCreator<AppStore, [], [], CustomersSlice> = () => ({
  ...initialCustomersData(),
  customerFilters: initialCustomerFilters(),
});
