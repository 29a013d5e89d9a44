// The catalogue slice: the whole catalogue list with its filters, the catalogue open on the
// detail screen as the service last sent it whole, and the actions that change catalogues.
// Every change answers with the whole catalogue, which replaces the held copy, so the detail
// and its ordering always work from the real member order.
import { ApiError, refusalText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { catalogueChangesBody, catalogueCreateBody } from '@/features/catalogues/mappers';
import { catalogueService } from '@/features/catalogues/service';
import type {
  Catalogue,
  CatalogueDetail,
  CatalogueFilters,
  CatalogueFormValues,
  HeldProduct,
} from '@/features/catalogues/types';

/** Everything of the user's catalogues; sign-out puts it back to these values. */
export interface CataloguesData {
  /** The catalogues of the last list answer, each replaced by any later answer about it. */
  catalogues: Catalogue[];
  /** The list as shown. */
  visibleCatalogues: Catalogue[];
  catalogueTotal: number;
  catalogueState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  catalogueError: string | null;
  selectedCatalogueId: string | null;
  /** The catalogue open on the detail screen, read by id; it may be outside the list. */
  catalogueDetail: Catalogue | null;
  /** Its members as the same answer carried them, in the catalogue's order. */
  catalogueDetailProducts: HeldProduct[];
  /** How the read of the selected catalogue went: `success` with nothing held is not found. */
  catalogueDetailState: LoadState;
}

export interface CataloguesActions {
  loadCatalogues(): Promise<void>;
  setCatalogueSearch(text: string): Promise<void>;
  setCatalogueStatusFilter(status: string): Promise<void>;
  /** Takes several filters at once (the list screen's address) and loads once. */
  applyCatalogueFilters(filters: Partial<CatalogueFilters>): Promise<void>;
  /** Selects the catalogue, shows any held copy at once and reads it whole. */
  selectCatalogue(id: string): Promise<void>;
  /** Creates the catalogue and resolves with it; a refusal is shown and rejects. */
  createCatalogue(values: CatalogueFormValues): Promise<Catalogue>;
  /** Saves the whole form against the version held; a refusal is shown and rejects. */
  updateCatalogue(id: string, values: CatalogueFormValues): Promise<Catalogue>;
  /** These never reject: a refusal is shown and the held catalogue is read again. */
  archiveCatalogue(id: string): Promise<void>;
  restoreCatalogue(id: string): Promise<void>;
  addProductToCatalogue(id: string, productId: string): Promise<void>;
  removeProductFromCatalogue(id: string, productId: string): Promise<void>;
  /** `productIds`: every member, in the new order. */
  reorderCatalogueProducts(id: string, productIds: string[]): Promise<void>;
}

export interface CataloguesSlice extends CataloguesData, CataloguesActions {
  catalogueFilters: CatalogueFilters;
}

export const initialCatalogueFilters = (): CatalogueFilters => ({ search: '', status: 'all' });

export const initialCataloguesData = (): CataloguesData => ({
  catalogues: [],
  visibleCatalogues: [],
  catalogueTotal: 0,
  catalogueState: 'idle',
  catalogueError: null,
  selectedCatalogueId: null,
  catalogueDetail: null,
  catalogueDetailProducts: [],
  catalogueDetailState: 'idle',
});

/** The product list's reload (membership shows on products) and the catalogue screens' own
 * product choices. */
interface ProductsReload {
  loadProducts: () => Promise<void>;
  loadCatalogueProductChoices: () => Promise<void>;
}

type Needs = UiActions & Pick<AuditActions, 'refreshAuditTrail'> & ProductsReload;

/** The catalogue slice as the catalogue screens see the store. */
export type CataloguesStore = CataloguesSlice & Needs;
export const useCataloguesStore = storeView<CataloguesStore>();

const replaceById = (list: Catalogue[], catalogue: Catalogue) =>
  list.map((held) => (held.id === catalogue.id ? catalogue : held));

export const cataloguesSlice = defineSlice<CataloguesSlice, Needs>({
  name: 'catalogues',
  signedOut: initialCataloguesData,
  create: (set, get) => {
    const list = createListLoader('catalogues', get);

    /** Puts the service's copy of a catalogue wherever it is held. */
    const hold = ({ catalogue, products }: CatalogueDetail) =>
      set((state) => {
        const open = state.catalogueDetail?.id === catalogue.id;
        return {
          catalogues: replaceById(state.catalogues, catalogue),
          visibleCatalogues: replaceById(state.visibleCatalogues, catalogue),
          catalogueDetail: open ? catalogue : state.catalogueDetail,
          catalogueDetailProducts: open ? products : state.catalogueDetailProducts,
        };
      });

    const loadCatalogues = () => {
      const filters = get().catalogueFilters;
      return list.load(() => catalogueService.list(filters), {
        started: () => set({ catalogueState: 'loading', catalogueError: null }),
        loaded: (page) =>
          set({
            catalogues: page.items,
            visibleCatalogues: page.items,
            catalogueTotal: page.total,
            catalogueState: 'success',
          }),
        failed: () => set({ catalogueState: 'error', catalogueError: 'Failed to load catalogues' }),
      });
    };

    const applyCatalogueFilters = async (changes: Partial<CatalogueFilters>) => {
      set((state) => ({ catalogueFilters: { ...state.catalogueFilters, ...changes } }));
      await loadCatalogues();
    };

    /** Reads the catalogue again without a word: after a refusal the held copy may be stale. */
    const reread = async (id: string) => {
      try {
        hold(await catalogueService.getById(id));
      } catch {
        // What is held stays; the toast has said why the change failed.
      }
    };

    /**
     * A change that never rejects: the answer is held and announced, then the list (and, when
     * membership changed, the products) and the audit trail are read again.
     */
    const change = async (
      id: string,
      run: () => Promise<CatalogueDetail>,
      failureTitle: string,
      doneTitle: string,
      { products = false } = {},
    ) => {
      let answer: CatalogueDetail;
      try {
        answer = await run();
      } catch (error) {
        get().showToast('error', failureTitle, refusalText(error));
        await reread(id);
        return;
      }
      hold(answer);
      get().showToast('success', doneTitle);
      void get().refreshAuditTrail();
      if (products) {
        void get().loadProducts();
        void get().loadCatalogueProductChoices();
      }
      await loadCatalogues();
    };

    /** A save from the form: the answer is held, or the refusal shown and passed on. */
    const save = async (
      run: () => Promise<CatalogueDetail>,
      doneTitle: string,
    ): Promise<CatalogueDetail> => {
      let answer: CatalogueDetail;
      try {
        answer = await run();
      } catch (error) {
        get().showToast('error', 'Catalogue not saved', refusalText(error));
        throw error;
      }
      hold(answer);
      get().showToast('success', doneTitle);
      void get().refreshAuditTrail();
      void get().loadProducts();
      void get().loadCatalogueProductChoices();
      await loadCatalogues();
      return answer;
    };

    return {
      ...initialCataloguesData(),
      catalogueFilters: initialCatalogueFilters(),

      loadCatalogues,
      setCatalogueSearch: (text) => applyCatalogueFilters({ search: text }),
      setCatalogueStatusFilter: (status) => applyCatalogueFilters({ status }),
      applyCatalogueFilters,

      selectCatalogue: async (id) => {
        const kept = get().catalogueDetail;
        const listed = get().catalogues.find((catalogue) => catalogue.id === id);
        // What is held shows at once; the whole catalogue follows.
        set({
          selectedCatalogueId: id,
          catalogueDetail: kept?.id === id ? kept : (listed ?? null),
          catalogueDetailProducts: kept?.id === id ? get().catalogueDetailProducts : [],
          catalogueDetailState: 'loading',
        });
        try {
          const { catalogue, products } = await catalogueService.getById(id);
          if (get().selectedCatalogueId !== id) return;
          set({
            catalogueDetail: catalogue,
            catalogueDetailProducts: products,
            catalogueDetailState: 'success',
          });
          hold({ catalogue, products });
        } catch (error) {
          if (get().selectedCatalogueId !== id) return;
          if (error instanceof ApiError && error.status === 404) {
            // Gone from the service: no held copy may pose as it.
            set((state) => ({
              catalogues: state.catalogues.filter((held) => held.id !== id),
              visibleCatalogues: state.visibleCatalogues.filter((held) => held.id !== id),
              catalogueDetail: null,
              catalogueDetailProducts: [],
              catalogueDetailState: 'success',
            }));
          } else {
            // Offline or refused: whatever copy is held stays on screen.
            set({ catalogueDetailState: 'error' });
          }
        }
      },

      createCatalogue: async (values) => {
        const { catalogue, products } = await save(
          () => catalogueService.create(catalogueCreateBody(values)),
          'Catalogue created',
        );
        // The detail screen opens next and shows it at once.
        set({
          selectedCatalogueId: catalogue.id,
          catalogueDetail: catalogue,
          catalogueDetailProducts: products,
          catalogueDetailState: 'success',
        });
        return catalogue;
      },

      updateCatalogue: async (id, values) => {
        const held =
          (get().catalogueDetail?.id === id ? get().catalogueDetail : null) ??
          get().catalogues.find((catalogue) => catalogue.id === id);
        const { catalogue } = await save(
          () =>
            catalogueService.update(
              id,
              catalogueChangesBody({ version: held?.version ?? 0 }, values),
            ),
          'Catalogue updated',
        );
        return catalogue;
      },

      archiveCatalogue: (id) =>
        change(id, () => catalogueService.archive(id), 'Archive failed', 'Catalogue archived'),

      restoreCatalogue: (id) =>
        change(id, () => catalogueService.restore(id), 'Restore failed', 'Catalogue restored'),

      addProductToCatalogue: (id, productId) =>
        change(
          id,
          () => catalogueService.addProduct(id, productId),
          'Add product failed',
          'Product added',
          { products: true },
        ),

      removeProductFromCatalogue: (id, productId) =>
        change(
          id,
          () => catalogueService.removeProduct(id, productId),
          'Remove product failed',
          'Product removed',
          { products: true },
        ),

      reorderCatalogueProducts: (id, productIds) =>
        change(
          id,
          () => catalogueService.reorderProducts(id, productIds),
          'Reorder failed',
          'Catalogue order updated',
        ),
    };
  },
});
