// The catalogue records as the workspace holds them; the service's own shapes and the mapping
// between the two live in mappers.ts.

export type CatalogueStatus = 'active' | 'draft' | 'archived';

export interface Catalogue {
  id: string;
  name: string;
  description: string;
  /** The member products' ids in the catalogue's order. */
  productIds: string[];
  /** A `CatalogueStatus`; any other value the service sends is kept and shown as neutral. */
  status: string;
  /** The service's version, sent back with an edit. */
  version: number;
  createdAt: string;
  updatedAt: string;
}

/** What the catalogue screens show of a product: its row, the add select, the form's boxes. */
export interface HeldProduct {
  id: string;
  name: string;
  /** Empty when none. */
  sku: string;
  /** Unit price in currency units; not a number when the service sent none. */
  price: number;
  currency: string;
  stock: number;
  /** Empty when none. */
  imagePlaceholder: string;
}

export interface CatalogueFilters {
  search: string;
  /** A `CatalogueStatus`, or `all`. */
  status: string;
}

/** The whole list as the store and the offline cache keep it (the list is not paged). */
export interface CataloguePage {
  items: Catalogue[];
  total: number;
}

/** A catalogue read by id: the record and its member products, in the catalogue's order. */
export interface CatalogueDetail {
  catalogue: Catalogue;
  products: HeldProduct[];
}

/** What the Catalogue form edits and hands to `createCatalogue` and `updateCatalogue`. */
export interface CatalogueFormValues {
  name: string;
  description: string;
  status: CatalogueStatus;
  /** Members in order: those kept first, as held, then the newly checked in checking order. */
  productIds: string[];
}
