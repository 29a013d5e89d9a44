// The customer service: REST operations under /api/v1/customers and /api/v1/tags. Stateless;
// every answer leaves here mapped to the workspace's records.
import { apiClient } from '@/core/api-client';
import {
  customerChangesBody,
  customerCreateBody,
  customerFromWire,
  customerListQuery,
  customerPageFromWire,
  tagFromWire,
  type CustomerChangesWire,
  type CustomerPageWire,
  type CustomerWire,
  type TagWire,
} from '@/features/customers/mappers';
import type {
  Customer,
  CustomerFilters,
  CustomerFormValues,
  CustomerPage,
  Tag,
} from '@/features/customers/types';

const path = (id: string) => `/api/v1/customers/${encodeURIComponent(id)}`;

export const customerService = {
  async list(filters: CustomerFilters, page: number, pageSize: number): Promise<CustomerPage> {
    const query = customerListQuery(filters, page, pageSize);
    const answer = await apiClient.get<CustomerPageWire>(`/api/v1/customers?${query.toString()}`);
    return customerPageFromWire(answer, pageSize);
  },

  async getById(id: string): Promise<Customer> {
    return customerFromWire(await apiClient.get<CustomerWire>(path(id)));
  },

  async create(values: CustomerFormValues): Promise<Customer> {
    const answer = await apiClient.post<CustomerWire>('/api/v1/customers', {
      ...customerCreateBody(values),
    });
    return customerFromWire(answer);
  },

  /** Saves the fields the form edits; `changes` may name only some of them. */
  async update(id: string, changes: CustomerChangesWire): Promise<Customer> {
    return customerFromWire(await apiClient.patch<CustomerWire>(path(id), { ...changes }));
  },

  /** Saves what the edit form holds. */
  async saveEdit(id: string, values: CustomerFormValues): Promise<Customer> {
    return customerService.update(id, customerChangesBody(values));
  },

  async archive(id: string): Promise<Customer> {
    return customerFromWire(await apiClient.post<CustomerWire>(`${path(id)}/archive`));
  },

  async restore(id: string): Promise<Customer> {
    return customerFromWire(await apiClient.post<CustomerWire>(`${path(id)}/restore`));
  },

  async addNote(id: string, text: string): Promise<Customer> {
    return customerFromWire(
      await apiClient.post<CustomerWire>(`${path(id)}/notes`, { body: text }),
    );
  },

  async listTags(): Promise<Tag[]> {
    return (await apiClient.get<TagWire[]>('/api/v1/tags')).map(tagFromWire);
  },
};
