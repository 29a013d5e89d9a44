// The product slice: one page of the product list with its filters, products read one by one
// for the detail screen, the selected product's stock history, and the actions that change
// products. After a change the store holds the service's answer and the list is read again;
// the service records the audit events, so a held audit trail is read again too.
import { ApiError, refusalText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import {
  PRODUCT_PAGE_SIZE,
  productChangesBody,
  productCreateBody,
  stockChangeBody,
  variantBulkBody,
} from '@/features/products/mappers';
import { productService } from '@/features/products/service';
import type {
  Availability,
  Product,
  ProductFilters,
  ProductFormValues,
  StockMovement,
  StockOutcome,
  StockRequest,
  VariantChange,
} from '@/features/products/types';

/** The stock history of one product, newest first, as far as it has been read. */
export interface StockHistory {
  productId: string;
  items: StockMovement[];
  total: number;
  /** Pages read so far. */
  pages: number;
  state: LoadState;
}

/** Everything of the user's products; sign-out puts it back to these values. */
export interface ProductsData {
  /** The current list page, plus the selected product when it is not on it. */
  products: Product[];
  visibleProducts: Product[];
  productTotal: number;
  productState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  productError: string | null;
  selectedProductId: string | null;
  /** How the read of the selected product went: `success` with nothing held means not found. */
  productDetailState: LoadState;
  stockHistory: StockHistory | null;
}

export interface ProductsActions {
  loadProducts(): Promise<void>;
  setProductSearch(text: string): Promise<void>;
  setProductAvailabilityFilter(availability: string): Promise<void>;
  setProductPage(page: number): Promise<void>;
  /**
   * Takes several filters at once (the list's address, "Clear filters") and loads once. The
   * page goes back to 1 when anything but the page changes, unless a page is given.
   */
  applyProductFilters(filters: Partial<ProductFilters>): Promise<void>;
  /** Selects the product and reads it by id; a held copy shows meanwhile. */
  selectProduct(id: string): Promise<void>;
  /** Creates the product and resolves with it; a refusal is shown and rejects. */
  createProduct(values: ProductFormValues): Promise<Product>;
  /** Saves the whole form against the version held; a refusal is shown and rejects. */
  updateProduct(id: string, values: ProductFormValues): Promise<Product>;
  /**
   * Sets a total stock (of a variant when one is named) against the stock the screen showed.
   * Never rejects: a refusal is toasted and told to the caller, and a product somebody else
   * changed meanwhile is read again, so the screen shows what is stored.
   */
  updateProductStock(id: string, request: StockRequest): Promise<StockOutcome>;
  /** Sends the changed variants with their held versions; a refusal is shown and rejects. */
  bulkUpdateVariantPrices(productId: string, changes: VariantChange[]): Promise<void>;
  enableProduct(id: string): Promise<void>;
  disableProduct(id: string): Promise<void>;
  /** Resolves true once the service has deleted it; a refusal is shown and resolves false. */
  deleteProduct(id: string): Promise<boolean>;
  /** Reads the product's stock history from its newest change; `more` reads the next page. */
  loadStockHistory(productId: string, more?: boolean): Promise<void>;
}

export interface ProductsSlice extends ProductsData, ProductsActions {
  productFilters: ProductFilters;
}

export const initialProductFilters = (): ProductFilters => ({
  search: '',
  category: 'all',
  availability: 'all',
  stock: 'all',
  sort: 'name-asc',
  page: 1,
  pageSize: PRODUCT_PAGE_SIZE,
});

export const initialProductsData = (): ProductsData => ({
  products: [],
  visibleProducts: [],
  productTotal: 0,
  productState: 'idle',
  productError: null,
  selectedProductId: null,
  productDetailState: 'idle',
  stockHistory: null,
});

/** How many stock movements one read brings. */
const STOCK_HISTORY_PAGE = 20;

type Needs = UiActions &
  Pick<AuditActions, 'refreshAuditTrail'> & {
    /** The catalogue domain's reload: a product's membership shows on its catalogues. */
    loadCatalogues: () => Promise<void>;
  };

/** The product slice as the product screens see the store. */
export type ProductsStore = ProductsSlice & Needs;
export const useProductsStore = storeView<ProductsStore>();

const replaceById = (list: Product[], product: Product) =>
  list.map((held) => (held.id === product.id ? product : held));

export const productsSlice = defineSlice<ProductsSlice, Needs>({
  name: 'products',
  signedOut: initialProductsData,
  create: (set, get) => {
    const list = createListLoader('products', get);

    /** Puts the service's copy of a product wherever it is held. */
    const hold = (product: Product) =>
      set((state) => ({
        products: state.products.some((held) => held.id === product.id)
          ? replaceById(state.products, product)
          : [...state.products, product],
        visibleProducts: replaceById(state.visibleProducts, product),
      }));

    const loadProducts = () => {
      const filters = get().productFilters;
      return list.load(() => productService.list(filters), {
        started: () => set({ productState: 'loading', productError: null }),
        loaded: (page) =>
          set((state) => {
            // The selected product stays held when it is not on this page, so its detail
            // screen does not blink to "not found" while it reads it again.
            const selected = state.products.find(
              (held) =>
                held.id === state.selectedProductId &&
                !page.items.some((row) => row.id === held.id),
            );
            return {
              products: selected ? [...page.items, selected] : page.items,
              visibleProducts: page.items,
              productTotal: page.total,
              productState: 'success',
            };
          }),
        failed: () => set({ productState: 'error', productError: 'Failed to load products' }),
      });
    };

    const applyProductFilters = async (changes: Partial<ProductFilters>) => {
      const current = get().productFilters;
      const next = { ...current, ...changes };
      const movedOffPage = (Object.keys(changes) as (keyof ProductFilters)[]).some(
        (key) => key !== 'page' && changes[key] !== current[key],
      );
      if (movedOffPage && changes.page === undefined) next.page = 1;
      set({ productFilters: next });
      await loadProducts();
    };

    const loadStockHistory = async (productId: string, more = false) => {
      const held = get().stockHistory;
      const continuing = more && held?.productId === productId;
      const page = continuing ? held.pages + 1 : 1;
      set({
        stockHistory: {
          productId,
          items: held?.productId === productId ? held.items : [],
          total: held?.productId === productId ? held.total : 0,
          pages: held?.productId === productId ? held.pages : 0,
          state: 'loading',
        },
      });
      const stillWanted = () => get().stockHistory?.productId === productId;
      try {
        const answer = await productService.stockMovements(productId, page, STOCK_HISTORY_PAGE);
        if (!stillWanted()) return;
        const before = continuing ? (get().stockHistory?.items ?? []) : [];
        set({
          stockHistory: {
            productId,
            items: [...before, ...answer.items.filter((m) => !before.some((b) => b.id === m.id))],
            total: answer.total,
            pages: page,
            state: 'success',
          },
        });
      } catch {
        const current = get().stockHistory;
        if (stillWanted() && current) set({ stockHistory: { ...current, state: 'error' } });
      }
    };

    /** After any change: the list, the audit trail and a shown stock history read again. */
    const afterChange = async (productId: string, catalogues = false) => {
      void get().refreshAuditTrail();
      if (catalogues) void get().loadCatalogues();
      if (get().stockHistory?.productId === productId) void loadStockHistory(productId);
      await loadProducts();
    };

    const availabilityChange = async (
      id: string,
      availability: Availability,
      failureTitle: string,
      doneTitle: string,
    ) => {
      let product: Product;
      try {
        product = await productService.setAvailability(id, availability);
      } catch (error) {
        get().showToast('error', failureTitle, refusalText(error));
        return;
      }
      hold(product);
      get().showToast('success', doneTitle);
      await afterChange(id);
    };

    return {
      ...initialProductsData(),
      productFilters: initialProductFilters(),

      loadProducts,
      setProductSearch: (search) => applyProductFilters({ search }),
      setProductAvailabilityFilter: (availability) => applyProductFilters({ availability }),
      setProductPage: (page) => applyProductFilters({ page }),
      applyProductFilters,

      selectProduct: async (id) => {
        set({ selectedProductId: id, productDetailState: 'loading' });
        try {
          const product = await productService.getById(id);
          hold(product);
          if (get().selectedProductId === id) set({ productDetailState: 'success' });
        } catch (error) {
          if (get().selectedProductId !== id) return;
          if (error instanceof ApiError && error.status === 404) {
            // Gone from the service: no held copy may pose as it.
            set((state) => ({
              products: state.products.filter((held) => held.id !== id),
              productDetailState: 'success',
            }));
          } else {
            // Offline or refused: whatever copy is held stays on screen.
            set({ productDetailState: 'error' });
          }
        }
      },

      createProduct: async (values) => {
        let product: Product;
        try {
          product = await productService.create(productCreateBody(values));
        } catch (error) {
          get().showToast('error', 'Product not saved', refusalText(error));
          throw error;
        }
        hold(product);
        set({ selectedProductId: product.id });
        get().showToast('success', 'Product created');
        await afterChange(product.id, true);
        return product;
      },

      updateProduct: async (id, values) => {
        const held = get().products.find((product) => product.id === id);
        let product: Product;
        try {
          product = await productService.update(
            id,
            productChangesBody({ version: held?.version ?? 0 }, values),
          );
        } catch (error) {
          get().showToast('error', 'Product not saved', refusalText(error));
          throw error;
        }
        hold(product);
        get().showToast('success', 'Product updated');
        await afterChange(id, true);
        return product;
      },

      updateProductStock: async (id, request) => {
        let product: Product;
        try {
          product = await productService.adjustStock(id, stockChangeBody(request));
        } catch (error) {
          const message = refusalText(error);
          get().showToast('error', 'Stock update failed', message);
          if (error instanceof ApiError && error.status === 409) {
            // Somebody changed it meanwhile: show what is stored now, so the next save is made
            // against it, never against the stale figure.
            try {
              hold(await productService.getById(id));
            } catch {
              // The held copy stays; the service will refuse a stale save again.
            }
          }
          return { ok: false, message };
        }
        hold(product);
        get().showToast('success', 'Stock updated');
        await afterChange(id);
        return { ok: true };
      },

      bulkUpdateVariantPrices: async (productId, changes) => {
        if (changes.length === 0) return;
        const held = get().products.find((product) => product.id === productId);
        let product: Product;
        try {
          product = await productService.bulkUpdateVariants(
            productId,
            variantBulkBody(changes, held?.variants ?? []),
          );
        } catch (error) {
          get().showToast('error', 'Bulk variant update failed', refusalText(error));
          throw error;
        }
        hold(product);
        const n = changes.length;
        get().showToast('success', `${n} ${n === 1 ? 'variant' : 'variants'} updated`);
        void get().refreshAuditTrail();
        if (get().stockHistory?.productId === productId) void loadStockHistory(productId);
      },

      enableProduct: (id) => availabilityChange(id, 'active', 'Enable failed', 'Product enabled'),
      disableProduct: (id) =>
        availabilityChange(id, 'inactive', 'Disable failed', 'Product disabled'),

      deleteProduct: async (id) => {
        try {
          await productService.delete(id);
        } catch (error) {
          get().showToast('error', 'Delete failed', refusalText(error));
          return false;
        }
        set((state) => ({
          products: state.products.filter((product) => product.id !== id),
          visibleProducts: state.visibleProducts.filter((product) => product.id !== id),
        }));
        get().showToast('success', 'Product deleted');
        await afterChange(id, true);
        return true;
      },

      loadStockHistory,
    };
  },
});
