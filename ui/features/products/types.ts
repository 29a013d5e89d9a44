// The product records as the workspace holds them. Prices are numbers in currency units read
// exactly from the service's decimal text; any arithmetic on them goes through core/money.
export type Availability = 'active' | 'inactive' | 'out_of_stock';

export interface ProductVariant {
  id: string;
  name: string;
  /** Empty when none. */
  sku: string;
  price: number;
  stock: number;
  /** Sent back as the expected version when the variant is changed. */
  version: number;
}

export interface Product {
  id: string;
  name: string;
  /** Empty when none. */
  sku: string;
  description: string;
  category: string;
  /** Not a number when the service sent none; money displays show "—" then. */
  price: number;
  currency: string;
  /** Its own stock without variants, else the sum of its variants' stock. */
  stock: number;
  availability: Availability;
  imagePlaceholder: string;
  /** In the service's order. */
  variants: ProductVariant[];
  /** The catalogues holding the product. */
  catalogueIds: string[];
  version: number;
  createdAt: string;
  updatedAt: string;
}

export interface ProductFilters {
  search: string;
  /** Never changed by a screen and never sent. */
  category: string;
  /** An availability, or `all`. */
  availability: string;
  /** Never changed by a screen and never sent. */
  stock: string;
  /** Never changed by a screen and never sent: the service lists by name. */
  sort: string;
  /** Counts from 1. */
  page: number;
  pageSize: number;
}

/** One page of the product list, as the store and the offline cache keep it. */
export interface ProductPage {
  items: Product[];
  total: number;
}

/** A variant as the product form edits it; `id` only for one the service already holds. */
export interface ProductFormVariant {
  id?: string;
  name: string;
  sku: string;
  price: number;
  stock: number;
}

/** What the product form edits and hands to `createProduct` and `updateProduct`. */
export interface ProductFormValues {
  name: string;
  sku: string;
  description: string;
  category: string;
  price: number;
  /** Sent only for a product without variants; with variants the stock is their sum. */
  stock: number;
  availability: Availability;
  variants: ProductFormVariant[];
  catalogueIds: string[];
}

/** One variant's change from the bulk editor: only the values that changed. */
export interface VariantChange {
  variantId: string;
  price?: number;
  stock?: number;
}

/** A recorded change of a product's (or one of its variants') stock. */
export interface StockMovement {
  id: string;
  productId: string;
  /** Empty for the product's own stock. */
  variantId: string;
  /** The variant's name when the change was made; empty for the product's own stock. */
  variantName: string;
  delta: number;
  before: number;
  after: number;
  reason: string;
  /** Empty when nobody is known (a change made by the service itself). */
  actorName: string;
  createdAt: string;
}

/** A stock change the dialogs ask for: the new total, against the stock they showed. */
export interface StockRequest {
  /** The new total stock (of the variant, when one is named). */
  stock: number;
  /** The stock the dialog showed; the service refuses the change when it differs. */
  shown: number;
  variantId?: string;
}

/** How a stock change ended: the dialogs keep themselves open with the reason on a refusal. */
export type StockOutcome = { ok: true } | { ok: false; message: string };
