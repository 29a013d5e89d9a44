// Products other features show (the catalogue screens' rows and choices): the held ones.
import { useProductsStore } from '@/features/products/slice';
import type { Product } from '@/features/products/types';

/** The products held in the workspace: the current list page and the selected product. */
export function useHeldProducts(): Product[] {
  return useProductsStore((state) => state.products);
}
