// Pure functions between the service's product JSON and the workspace's records: the mapping
// (list rows and whole products alike), the list query, the form's values and request bodies,
// the variant entry of the form, stock checks and the display values the screens share.
import { groupDigits } from '@/components/count';
import { minorToDecimal, parseMinor } from '@/core/money';
import type {
  Availability,
  Product,
  ProductFilters,
  ProductFormValues,
  ProductFormVariant,
  ProductPage,
  ProductVariant,
  StockMovement,
  VariantChange,
} from '@/features/products/types';

// ---- Vocabularies ------------------------------------------------------------------------

interface Choice<T extends string> {
  value: T;
  label: string;
}

export const AVAILABILITIES: readonly Choice<Availability>[] = [
  { value: 'active', label: 'Active' },
  { value: 'inactive', label: 'Inactive' },
  { value: 'out_of_stock', label: 'Out of stock' },
];

const isAvailability = (value: unknown): value is Availability =>
  AVAILABILITIES.some((choice) => choice.value === value);

// ---- Wire shapes -------------------------------------------------------------------------

export interface ProductVariantWire {
  id: string;
  name: string;
  sku?: string | null;
  unit_price?: string | number | null;
  stock_quantity?: number | null;
  version?: number | null;
  created_at?: string;
  updated_at?: string;
}

export interface ProductWire {
  id: string;
  name: string;
  sku?: string | null;
  description?: string | null;
  category?: string | null;
  unit_price?: string | number | null;
  currency?: string | null;
  stock_quantity: number;
  availability?: string | null;
  image_placeholder?: string | null;
  track_inventory?: boolean;
  version?: number | null;
  created_at: string;
  updated_at: string;
  variants?: ProductVariantWire[] | null;
  catalogue_ids?: string[] | null;
}

export interface ProductPageWire {
  items: ProductWire[];
  total: number;
}

export interface StockMovementWire {
  id: string;
  product_id: string;
  variant_id?: string | null;
  variant_name?: string | null;
  quantity_delta: number;
  stock_before: number;
  stock_after: number;
  reason?: string | null;
  actor_user_id?: string | null;
  actor_name?: string | null;
  created_at: string;
}

export interface StockMovementPageWire {
  items: StockMovementWire[];
  total: number;
}

export interface ProductVariantInputWire {
  id?: string;
  name: string;
  sku?: string;
  unit_price: string;
  stock_quantity: number;
}

export interface ProductCreateWire {
  name: string;
  unit_price: string;
  currency: 'KES';
  track_inventory: true;
  stock_quantity: number;
  sku?: string;
  description?: string;
  category?: string;
  availability: Availability;
  variants: ProductVariantInputWire[];
  catalogue_ids: string[];
}

export interface ProductChangesWire {
  name: string;
  sku: string;
  description: string;
  category: string;
  unit_price: string;
  availability: Availability;
  stock_quantity?: number;
  variants: ProductVariantInputWire[];
  catalogue_ids: string[];
  expected_version: number;
}

export interface StockChangeWire {
  quantity_delta: number;
  reason: string;
  variant_id?: string;
  expected_stock_quantity: number;
}

export interface VariantBulkWire {
  items: {
    variant_id: string;
    unit_price?: string;
    stock_quantity?: number;
    expected_version?: number;
  }[];
}

// ---- Money -------------------------------------------------------------------------------

/** Decimal money text as a number of currency units: "1499.00" → 1499; null when unreadable. */
export function priceFromText(text: string | number | null | undefined): number | null {
  const minor = parseMinor(text);
  return minor === null ? null : minor / 100;
}

/** A price as the service takes it, exact to the cent: 1499.5 → "1499.50". */
export function priceText(price: number): string {
  const minor = parseMinor(price) ?? Math.round(price * 100);
  return minorToDecimal(minor);
}

// ---- From the wire -----------------------------------------------------------------------

function variantFromWire(wire: ProductVariantWire): ProductVariant {
  return {
    id: wire.id,
    name: wire.name,
    sku: wire.sku ?? '',
    price: priceFromText(wire.unit_price) ?? 0,
    stock: wire.stock_quantity ?? 0,
    version: wire.version ?? 0,
  };
}

/** A product, from a list row or a single answer: both carry the same fields. */
export function productFromWire(wire: ProductWire): Product {
  return {
    id: wire.id,
    name: wire.name,
    sku: wire.sku ?? '',
    description: wire.description ?? '',
    category: wire.category ?? '',
    price: priceFromText(wire.unit_price) ?? Number.NaN,
    currency: wire.currency || 'KES',
    stock: wire.stock_quantity,
    // A value this client does not know is shown as sellable, the service's own default.
    availability: isAvailability(wire.availability) ? wire.availability : 'active',
    imagePlaceholder: wire.image_placeholder ?? '',
    variants: (wire.variants ?? []).map(variantFromWire),
    catalogueIds: wire.catalogue_ids ?? [],
    version: wire.version ?? 0,
    createdAt: wire.created_at,
    updatedAt: wire.updated_at,
  };
}

export function productPageFromWire(wire: ProductPageWire): ProductPage {
  return { items: wire.items.map(productFromWire), total: wire.total };
}

export function stockMovementFromWire(wire: StockMovementWire): StockMovement {
  return {
    id: wire.id,
    productId: wire.product_id,
    variantId: wire.variant_id ?? '',
    variantName: wire.variant_name ?? '',
    delta: wire.quantity_delta,
    before: wire.stock_before,
    after: wire.stock_after,
    reason: wire.reason ?? '',
    actorName: wire.actor_name ?? '',
    createdAt: wire.created_at,
  };
}

// ---- The list query ----------------------------------------------------------------------

export const PRODUCT_PAGE_SIZE = 8;

/** The query of `GET /products`: search, availability, page and page size, in that order. */
export function productListQuery(filters: ProductFilters): URLSearchParams {
  const query = new URLSearchParams();
  if (filters.search !== '') query.set('search', filters.search);
  if (filters.availability !== 'all' && filters.availability !== '') {
    query.set('availability', filters.availability);
  }
  query.set('page', String(filters.page));
  query.set('page_size', String(filters.pageSize));
  return query;
}

// ---- The product form --------------------------------------------------------------------

export function newProductFormValues(): ProductFormValues {
  return {
    name: '',
    sku: '',
    description: '',
    category: 'General',
    price: 0,
    stock: 0,
    availability: 'active',
    variants: [],
    catalogueIds: [],
  };
}

export function productFormValuesOf(product: Product): ProductFormValues {
  return {
    name: product.name,
    sku: product.sku,
    description: product.description,
    category: product.category,
    price: Number.isFinite(product.price) ? product.price : 0,
    stock: product.stock,
    availability: product.availability,
    variants: product.variants.map(({ id, name, sku, price, stock }) => ({
      id,
      name,
      sku,
      price,
      stock,
    })),
    catalogueIds: [...product.catalogueIds],
  };
}

/** The stock a product with variants has: theirs, summed. */
export const variantStockSum = (variants: readonly { stock: number }[]): number =>
  variants.reduce((sum, variant) => sum + variant.stock, 0);

/**
 * The form's variant entry "name|sku|price|stock". A blank name adds nothing. A blank SKU
 * becomes "{form SKU}-VAR-{k}"; a price that is not a positive amount takes the form's price;
 * a stock that is not a whole number of units counts as 0.
 */
export function parseVariantEntry(
  entry: string,
  form: { sku: string; price: number; count: number },
): ProductFormVariant | null {
  const [name = '', sku = '', price = '0', stock = '0'] = entry.split('|');
  const trimmedName = name.trim();
  if (!trimmedName) return null;
  const readPrice = priceFromText(price.trim());
  const readStock = Number(stock.trim());
  return {
    name: trimmedName,
    sku: sku.trim() || `${form.sku.trim()}-VAR-${form.count + 1}`,
    price: readPrice !== null && readPrice > 0 ? readPrice : form.price,
    stock: Number.isSafeInteger(readStock) && readStock >= 0 ? readStock : 0,
  };
}

function variantToWire(variant: ProductFormVariant): ProductVariantInputWire {
  const sku = variant.sku.trim();
  return {
    ...(variant.id ? { id: variant.id } : {}),
    name: variant.name.trim(),
    ...(sku ? { sku } : {}),
    unit_price: priceText(variant.price),
    stock_quantity: variant.stock,
  };
}

/** A new product: everything the form shows. */
export function productCreateBody(values: ProductFormValues): ProductCreateWire {
  const sku = values.sku.trim();
  const description = values.description.trim();
  const category = values.category.trim();
  return {
    name: values.name.trim(),
    unit_price: priceText(values.price),
    currency: 'KES',
    track_inventory: true,
    // With variants the stock is their sum; the service ignores this one then.
    stock_quantity: values.variants.length > 0 ? 0 : values.stock,
    ...(sku ? { sku } : {}),
    ...(description ? { description } : {}),
    ...(category ? { category } : {}),
    availability: values.availability,
    variants: values.variants.map(variantToWire),
    catalogue_ids: [...values.catalogueIds],
  };
}

/**
 * An edit: everything the form shows, the variants as the whole new list, against the version
 * shown. The stock goes only for a product without variants (theirs is their sum).
 */
export function productChangesBody(
  product: Pick<Product, 'version'>,
  values: ProductFormValues,
): ProductChangesWire {
  return {
    name: values.name.trim(),
    sku: values.sku.trim(),
    description: values.description.trim(),
    category: values.category.trim(),
    unit_price: priceText(values.price),
    availability: values.availability,
    ...(values.variants.length === 0 ? { stock_quantity: values.stock } : {}),
    variants: values.variants.map(variantToWire),
    catalogue_ids: [...values.catalogueIds],
    expected_version: product.version,
  };
}

/**
 * The bulk update: each change with its variant's held version, so a variant somebody else
 * changed meanwhile refuses the whole batch instead of being overwritten.
 */
export function variantBulkBody(
  changes: readonly VariantChange[],
  variants: readonly Pick<ProductVariant, 'id' | 'version'>[],
): VariantBulkWire {
  return {
    items: changes.map((change) => {
      const held = variants.find((variant) => variant.id === change.variantId);
      return {
        variant_id: change.variantId,
        ...(change.price !== undefined ? { unit_price: priceText(change.price) } : {}),
        ...(change.stock !== undefined ? { stock_quantity: change.stock } : {}),
        ...(held ? { expected_version: held.version } : {}),
      };
    }),
  };
}

// ---- Stock -------------------------------------------------------------------------------

export const LOW_STOCK_THRESHOLD = 10;

/** How a product's stock reads: out of stock wins, then 1 to 10 units are low. */
export function stockLevel(product: Pick<Product, 'stock' | 'availability'>): 'out' | 'low' | 'ok' {
  if (product.availability === 'out_of_stock') return 'out';
  return product.stock >= 1 && product.stock <= LOW_STOCK_THRESHOLD ? 'low' : 'ok';
}

/**
 * A stock entry of the dialogs: a whole number of units, not negative. Returns the number, or
 * the reason it cannot be one.
 */
export function readStockEntry(text: string): number | string {
  const trimmed = text.trim();
  const value = trimmed === '' ? Number.NaN : Number(trimmed);
  if (!Number.isFinite(value) || value < 0) return 'Enter a valid non-negative number.';
  if (!Number.isSafeInteger(value)) return 'Stock is counted in whole units.';
  return value;
}

/** The body of a stock change: the difference, against the stock the dialog showed. */
export function stockChangeBody(request: {
  stock: number;
  shown: number;
  variantId?: string;
}): StockChangeWire {
  return {
    quantity_delta: request.stock - request.shown,
    reason: 'manual adjustment',
    ...(request.variantId ? { variant_id: request.variantId } : {}),
    expected_stock_quantity: request.shown,
  };
}

// ---- Display values ----------------------------------------------------------------------

export const availabilityLabel = (availability: string): string => availability.replace(/_/g, ' ');

/** The list's badge key of an availability. */
export function listAvailabilityKey(availability: string): string {
  switch (availability) {
    case 'active':
      return 'active';
    case 'inactive':
      return 'disabled';
    case 'out_of_stock':
      return 'error';
    default:
      return 'neutral';
  }
}

/** The detail header's badge key of an availability. */
export function detailAvailabilityKey(availability: string): string {
  if (availability === 'active') return 'active';
  if (availability === 'inactive') return 'disabled';
  return 'error';
}

export const capitalised = (text: string): string =>
  text ? text.charAt(0).toUpperCase() + text.slice(1) : text;

/** A movement's change as signed units: "+3", "−2" (a true minus sign). */
export function deltaText(delta: number): string {
  if (delta > 0) return `+${groupDigits(delta)}`;
  if (delta < 0) return `−${groupDigits(-delta)}`;
  return '0';
}
