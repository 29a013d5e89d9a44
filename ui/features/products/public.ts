// What other features may use of the product domain: the held products, the actions they may
// call (a reload after a membership change) and the record's types.
export type { ProductsActions } from '@/features/products/slice';
export type { Product, ProductVariant, VariantChange } from '@/features/products/types';
export { useHeldProducts } from '@/features/products/held-products';
