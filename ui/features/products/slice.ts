import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Product } from '@/features/products/types';

export interface ProductFilters {
  search: string;
  category: string;
  availability: string;
  stock: string;
  sort: string;
  page: number;
  pageSize: number;
}

/** Everything of the user's products; sign-out puts it back to these values. */
export interface ProductsData {
  products: Product[];
  visibleProducts: Product[];
  productTotal: number;
  selectedProductId: string | null;
  productState: LoadState;
}

export interface ProductsSlice extends ProductsData {
  productFilters: ProductFilters;
}

export const initialProductFilters = (): ProductFilters => ({
  search: '',
  category: 'all',
  availability: 'all',
  stock: 'all',
  sort: 'name-asc',
  page: 1,
  pageSize: 8,
});

export const initialProductsData = (): ProductsData => ({
  products: [],
  visibleProducts: [],
  productTotal: 0,
  selectedProductId: null,
  productState: 'idle',
});

export const createProductsSlice: StateCreator<AppStore, [], [], ProductsSlice> = () => ({
  ...initialProductsData(),
  productFilters: initialProductFilters(),
});
