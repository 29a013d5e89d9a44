// Pure functions between the service's catalogue JSON and the workspace's records: the list row
// and the catalogue read by id, the members it carries, the list query, the request bodies, a
// move within the order, and the display values the screens share.
import { countText, groupDigits } from '@/components/count';
import type { TableEmptyReason } from '@/components/data-table';
import { parseMinor } from '@/core/money';
import type {
  Catalogue,
  CatalogueDetail,
  CatalogueFilters,
  CatalogueFormValues,
  CataloguePage,
  CatalogueStatus,
  HeldProduct,
} from '@/features/catalogues/types';

// ---- Vocabulary --------------------------------------------------------------------------

export const CATALOGUE_STATUSES: readonly { value: CatalogueStatus; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'draft', label: 'Draft' },
  { value: 'archived', label: 'Archived' },
];

const isStatus = (value: string): value is CatalogueStatus =>
  CATALOGUE_STATUSES.some((choice) => choice.value === value);

/** The list badge's key: the status itself when known, else `neutral`. */
export const statusBadgeKey = (status: string): string => (isStatus(status) ? status : 'neutral');

// ---- Wire shapes -------------------------------------------------------------------------

export interface CatalogueProductWire {
  product_id: string;
  position?: number;
  name: string;
  sku?: string | null;
  unit_price?: string | null;
  currency?: string | null;
  stock_quantity?: number | null;
  availability?: string;
  image_placeholder?: string | null;
}

/** A row of the list answer: everything but the members' details. */
export interface CatalogueRowWire {
  id: string;
  name: string;
  description?: string | null;
  status: string;
  version?: number;
  created_at?: string | null;
  updated_at: string;
  product_ids?: string[] | null;
}

/** Every single-catalogue answer. */
export interface CatalogueWire extends CatalogueRowWire {
  products?: CatalogueProductWire[] | null;
}

export interface CataloguePageWire {
  items: CatalogueRowWire[];
  total: number;
}

export interface CatalogueCreateWire {
  name: string;
  description: string;
  status: CatalogueStatus;
  product_ids: string[];
}

export interface CatalogueChangesWire {
  name: string;
  description: string;
  status: CatalogueStatus;
  product_ids: string[];
  expected_version: number;
}

// ---- From the wire -----------------------------------------------------------------------

/** Decimal text in currency units; nothing readable gives a non-number, shown as "—". */
function priceOf(text: string | null | undefined): number {
  const minor = parseMinor(text);
  return minor === null ? Number.NaN : minor / 100;
}

export function heldProductFromWire(wire: CatalogueProductWire): HeldProduct {
  return {
    id: wire.product_id,
    name: wire.name,
    sku: wire.sku ?? '',
    price: priceOf(wire.unit_price),
    currency: wire.currency || 'KES',
    stock: wire.stock_quantity ?? 0,
    imagePlaceholder: wire.image_placeholder ?? '',
  };
}

/** A list row. Rows carry their members' ids in order, so the Products column is real. */
export function catalogueRowFromWire(wire: CatalogueRowWire): Catalogue {
  return {
    id: wire.id,
    name: wire.name,
    description: wire.description ?? '',
    productIds: [...(wire.product_ids ?? [])],
    status: wire.status,
    version: wire.version ?? 0,
    createdAt: wire.created_at || wire.updated_at,
    updatedAt: wire.updated_at,
  };
}

/** A catalogue read whole: the order from `product_ids`, else from its members. */
export function catalogueFromWire(wire: CatalogueWire): Catalogue {
  const members = wire.products ?? [];
  return {
    ...catalogueRowFromWire(wire),
    productIds: wire.product_ids
      ? [...wire.product_ids]
      : members.map((member) => member.product_id),
  };
}

export function catalogueDetailFromWire(wire: CatalogueWire): CatalogueDetail {
  return {
    catalogue: catalogueFromWire(wire),
    products: (wire.products ?? []).map(heldProductFromWire),
  };
}

export function cataloguePageFromWire(wire: CataloguePageWire): CataloguePage {
  return { items: wire.items.map(catalogueRowFromWire), total: wire.total };
}

// ---- The list query ----------------------------------------------------------------------

/** `search` when not empty, then `status` when not `all`; the list is never paged. */
export function catalogueListQuery(filters: CatalogueFilters): URLSearchParams {
  const query = new URLSearchParams();
  const search = filters.search.trim();
  if (search) query.set('search', search);
  if (filters.status && filters.status !== 'all') query.set('status', filters.status);
  return query;
}

// ---- The form and its bodies -------------------------------------------------------------

export function newCatalogueFormValues(): CatalogueFormValues {
  return { name: '', description: '', status: 'draft', productIds: [] };
}

export function catalogueFormValuesOf(catalogue: Catalogue): CatalogueFormValues {
  return {
    name: catalogue.name,
    description: catalogue.description,
    status: isStatus(catalogue.status) ? catalogue.status : 'active',
    productIds: [...catalogue.productIds],
  };
}

/** Checking appends the product; unchecking takes it out and leaves the others in order. */
export function toggleProduct(productIds: string[], productId: string, checked: boolean) {
  const without = productIds.filter((id) => id !== productId);
  return checked ? [...without, productId] : without;
}

const trimmed = (values: CatalogueFormValues) => ({
  name: values.name.trim(),
  description: values.description.trim(),
  status: values.status,
  product_ids: [...new Set(values.productIds)],
});

/** Everything the form shows, the chosen products included. */
export const catalogueCreateBody = (values: CatalogueFormValues): CatalogueCreateWire =>
  trimmed(values);

/** The whole form against the version shown; the products are the whole new membership. */
export const catalogueChangesBody = (
  catalogue: Pick<Catalogue, 'version'>,
  values: CatalogueFormValues,
): CatalogueChangesWire => ({ ...trimmed(values), expected_version: catalogue.version });

// ---- Order -------------------------------------------------------------------------------

/**
 * The whole order after moving one product a place up (-1) or down (+1), counted over every
 * member id, shown or not; null when the product is not a member or is already at that end.
 */
export function moveProduct(
  productIds: readonly string[],
  productId: string,
  step: -1 | 1,
): string[] | null {
  const from = productIds.indexOf(productId);
  const to = from + step;
  if (from < 0 || to < 0 || to >= productIds.length) return null;
  const next = productIds.filter((id) => id !== productId);
  next.splice(to, 0, productId);
  return next;
}

/** The held products that are members, in the catalogue's order; ids not held are skipped. */
export function memberRows(productIds: readonly string[], products: readonly HeldProduct[]) {
  const byId = new Map(products.map((product) => [product.id, product]));
  return productIds.flatMap((id) => {
    const product = byId.get(id);
    return product ? [product] : [];
  });
}

// ---- Display values ----------------------------------------------------------------------

/** The list's Products cell: "—" for none, else "1 product", "12 products". */
export const productCountText = (productIds: readonly string[]) =>
  productIds.length === 0 ? '—' : countText(productIds.length, 'product', 'products');

/** A member's line: "{sku} · {price} · {stock} units". */
export const stockText = (stock: number) => `${groupDigits(stock)} units`;

/** Why the list is empty, most specific first. */
export function catalogueEmptyReason(
  canView: boolean,
  filters: CatalogueFilters,
): TableEmptyReason {
  if (!canView) return 'permission_denied';
  if (filters.search.trim() !== '') return 'no_search_match';
  if (filters.status !== 'all' && filters.status !== '') return 'no_filter_match';
  return 'no_records';
}
