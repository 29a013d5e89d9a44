// The customer slice: one page of the customer list with its filters, the tags, and the
// actions that change customers. Every change reloads the page, so what the list shows after
// an action is the service's copy.
import { ApiError, describeApiFailure, detailText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import type { SessionState } from '@/core/session-slice';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { customerValidationError } from '@/features/customers/mappers';
import { customerService } from '@/features/customers/service';
import type { ConversationsActions, ConversationsData } from '@/features/inbox/public';
import type { TeamActions, TeamDirectoryState } from '@/features/team/public';
import type {
  Customer,
  CustomerFilters,
  CustomerFormValues,
  Tag,
} from '@/features/customers/types';

/** Everything of the user's customers; sign-out puts it back to these values. */
export interface CustomersData {
  tags: Tag[];
  customers: Customer[];
  visibleCustomers: Customer[];
  customerTotal: number;
  selectedCustomerId: string | null;
  customerState: LoadState;
  /**
   * The customer open on the detail screen, as last read or changed. The list holds one page
   * only, so a customer that drops off it (archived, say, or opened from a link) stays here.
   */
  customerDetail: Customer | null;
  customerDetailState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  customerError: string | null;
}

export interface CustomersActions {
  loadCustomers(): Promise<void>;
  /** Loads the workspace's tags; a failure keeps the ones held and shows nothing. */
  loadTags(): Promise<void>;
  setCustomerSearch(text: string): Promise<void>;
  setCustomerStatusFilter(status: string): Promise<void>;
  setCustomerTagFilter(tagId: string): Promise<void>;
  setCustomerAgentFilter(membershipId: string): Promise<void>;
  setCustomerPage(page: number): Promise<void>;
  toggleArchivedCustomers(): Promise<void>;
  /**
   * Takes several filters at once (the list screen's address) and loads once. The page goes
   * back to 1 when anything but the page changes, unless a page is given.
   */
  applyCustomerFilters(filters: Partial<CustomerFilters>): Promise<void>;
  selectCustomer(id: string): void;
  /** Selects the customer and reads it from the service for the detail screen. */
  loadCustomer(id: string): Promise<void>;
  createCustomer(values: CustomerFormValues): Promise<Customer>;
  updateCustomer(id: string, values: CustomerFormValues): Promise<Customer>;
  archiveCustomer(id: string): Promise<void>;
  restoreCustomer(id: string): Promise<void>;
  /** Archives several customers (the list's bulk action) with one toast and one reload. */
  archiveCustomers(ids: readonly string[]): Promise<void>;
  restoreCustomers(ids: readonly string[]): Promise<void>;
  /** Resolves true once the note is saved, so the screen keeps the text until then. */
  addCustomerNote(id: string, text: string): Promise<boolean>;
  setCustomerTags(id: string, tagIds: string[]): Promise<void>;
  assignCustomerAgent(id: string, membershipId?: string | null): Promise<void>;
}

export interface CustomersSlice extends CustomersData, CustomersActions {
  customerFilters: CustomerFilters;
}

export const initialCustomerFilters = (): CustomerFilters => ({
  search: '',
  status: 'all',
  tagId: 'all',
  assignedAgentId: 'all',
  includeArchived: false,
  sort: 'last-interaction',
  page: 1,
  pageSize: 8,
});

export const initialCustomersData = (): CustomersData => ({
  tags: [],
  customers: [],
  visibleCustomers: [],
  customerTotal: 0,
  selectedCustomerId: null,
  customerState: 'idle',
  customerDetail: null,
  customerDetailState: 'idle',
  customerError: null,
});

/** The message a failed save shows under the form's fields. */
export function saveFailureMessage(error: unknown): string {
  if (error instanceof ApiError) {
    if (error.status === 0)
      return 'Could not reach the service. Check your connection and try again.';
    const detail = detailText(error.detail).trim();
    return detail && error.status < 500 ? detail : describeApiFailure(error);
  }
  if (error instanceof Error && error.message.trim()) return error.message;
  return 'Customer could not be saved.';
}

/** What the slice calls outside itself: the toast, the session, other domains' reloads. */
type Needs = UiActions &
  SessionState &
  Pick<ConversationsActions, 'loadConversations'> &
  Pick<AuditActions, 'refreshAuditTrail'>;

/** The customer slice as the customer screens see the store. */
export type CustomersStore = CustomersSlice &
  Needs &
  TeamDirectoryState &
  Pick<TeamActions, 'loadMembers'> &
  Pick<ConversationsData, 'conversations' | 'messages'>;
export const useCustomersStore = storeView<CustomersStore>();

const replaceById = (list: Customer[], customer: Customer) =>
  list.map((held) => (held.id === customer.id ? customer : held));

export const customersSlice = defineSlice<CustomersSlice, Needs>({
  name: 'customers',
  signedOut: initialCustomersData,
  create: (set, get) => {
    const list = createListLoader('customers', get);

    const held = (id: string) => {
      const { customers, customerDetail } = get();
      return (
        customers.find((customer) => customer.id === id) ??
        (customerDetail?.id === id ? customerDetail : undefined)
      );
    };

    /** Puts the service's copy of a customer wherever it is held: the page and the detail. */
    const replaceCustomer = (customer: Customer) =>
      set((state) => ({
        customers: replaceById(state.customers, customer),
        visibleCustomers: replaceById(state.visibleCustomers, customer),
        customerDetail: state.customerDetail?.id === customer.id ? customer : state.customerDetail,
      }));

    /** After a change: the list shows the service's page, the audit trail its new event. */
    const afterChange = async () => {
      await loadCustomers();
      void get().refreshAuditTrail();
    };

    const loadCustomers = () => {
      const filters = get().customerFilters;
      return list.load(() => customerService.list(filters, filters.page, filters.pageSize), {
        started: () => set({ customerState: 'loading', customerError: null }),
        loaded: (page) =>
          set({
            customers: page.items,
            visibleCustomers: page.items,
            customerTotal: page.total,
            customerState: 'success',
          }),
        failed: () => set({ customerState: 'error', customerError: 'Failed to load customers.' }),
      });
    };

    const applyCustomerFilters = async (changes: Partial<CustomerFilters>) => {
      const current = get().customerFilters;
      const next = { ...current, ...changes };
      const movedOffPage = (Object.keys(changes) as (keyof CustomerFilters)[]).some(
        (key) => key !== 'page' && changes[key] !== current[key],
      );
      if (movedOffPage && changes.page === undefined) next.page = 1;
      set({ customerFilters: next });
      await loadCustomers();
    };

    /** Saves one change; on failure the user is told and nothing held changes. */
    const save = async (change: () => Promise<Customer>, failureTitle: string) => {
      try {
        const customer = await change();
        replaceCustomer(customer);
        return customer;
      } catch (error) {
        get().showToast('error', failureTitle, describeApiFailure(error));
        return null;
      }
    };

    // Failures end quietly: the confirmation closes and the list shows the service's state.
    const archiveOrRestore = async (kind: 'archive' | 'restore', ids: readonly string[]) => {
      const done: Customer[] = [];
      for (const id of ids) {
        if (!held(id)) continue;
        try {
          const customer = await customerService[kind](id);
          replaceCustomer(customer);
          done.push(customer);
        } catch {
          // The others still go ahead.
        }
      }
      if (done.length === 0) return;
      const verb = kind === 'archive' ? 'archived' : 'restored';
      if (done.length === 1) {
        get().showToast('success', `Customer ${verb}`);
      } else {
        get().showToast('success', `Customers ${verb}`, `${done.length} customers were ${verb}.`);
      }
      await afterChange();
    };

    return {
      ...initialCustomersData(),
      customerFilters: initialCustomerFilters(),

      loadCustomers,

      loadTags: async () => {
        try {
          set({ tags: await customerService.listTags() });
        } catch {
          // The pickers keep what they had; the list itself does not depend on tags.
        }
      },

      setCustomerSearch: (text) => applyCustomerFilters({ search: text }),
      setCustomerStatusFilter: (status) => applyCustomerFilters({ status }),
      setCustomerTagFilter: (tagId) => applyCustomerFilters({ tagId }),
      setCustomerAgentFilter: (membershipId) =>
        applyCustomerFilters({ assignedAgentId: membershipId }),
      setCustomerPage: (page) => applyCustomerFilters({ page }),
      toggleArchivedCustomers: () =>
        applyCustomerFilters({ includeArchived: !get().customerFilters.includeArchived }),
      applyCustomerFilters,

      selectCustomer: (id) => set({ selectedCustomerId: id }),

      loadCustomer: async (id) => {
        const listed = get().customers.find((customer) => customer.id === id);
        const kept = get().customerDetail;
        // Show what is held at once; the service's copy follows.
        set({
          selectedCustomerId: id,
          customerDetail: listed ?? (kept?.id === id ? kept : null),
          customerDetailState: 'loading',
        });
        try {
          const customer = await customerService.getById(id);
          if (get().selectedCustomerId !== id) return;
          set({ customerDetail: customer, customerDetailState: 'success' });
        } catch (error) {
          if (get().selectedCustomerId !== id) return;
          if (error instanceof ApiError && error.status === 404) {
            set({ customerDetail: null, customerDetailState: 'success' });
          } else {
            // Offline or refused: whatever copy is held stays on screen.
            set({ customerDetailState: 'error' });
          }
        }
      },

      createCustomer: async (values) => {
        // Failures reach the form, which shows them under the fields.
        let customer = await customerService.create(values);
        let archiveFailed = false;
        if (values.status === 'archived') {
          try {
            customer = await customerService.archive(customer.id);
          } catch {
            // The customer exists; only the archiving is left to do, from the profile.
            archiveFailed = true;
          }
        }

        set((state) => ({
          customers: [customer, ...state.customers.filter((c) => c.id !== customer.id)],
          selectedCustomerId: customer.id,
          customerDetail: customer,
          customerDetailState: 'success',
        }));
        if (archiveFailed) {
          get().showToast(
            'error',
            'Customer created',
            `${customer.firstName} was created, but could not be archived.`,
          );
        } else {
          get().showToast(
            'success',
            'Customer created',
            `${customer.firstName} is now searchable.`,
          );
        }
        await afterChange();
        return customer;
      },

      updateCustomer: async (id, values) => {
        const before = held(id);
        if (!before) throw new Error('Customer not found.');

        const others = get().customers.filter((customer) => customer.id !== id);
        const problem = customerValidationError(values, others);
        if (problem) {
          get().showToast('error', 'Customer not saved', problem);
          throw new Error(problem);
        }

        let customer: Customer;
        try {
          // Archiving has operations of its own: leave the archive before editing, enter it
          // after. Each answer is the service's copy; the last one is what the screen shows.
          if (before.status === 'archived' && values.status !== 'archived') {
            replaceCustomer(await customerService.restore(id));
          }
          customer = await customerService.saveEdit(id, values);
          replaceCustomer(customer);
          if (values.status === 'archived' && before.status !== 'archived') {
            customer = await customerService.archive(id);
            replaceCustomer(customer);
          }
        } catch (error) {
          const message = saveFailureMessage(error);
          get().showToast('error', 'Customer not saved', message);
          await loadCustomers();
          throw new Error(message);
        }

        get().showToast('success', 'Customer updated');
        await afterChange();
        return customer;
      },

      archiveCustomer: (id) => archiveOrRestore('archive', [id]),
      restoreCustomer: (id) => archiveOrRestore('restore', [id]),
      archiveCustomers: (ids) => archiveOrRestore('archive', ids),
      restoreCustomers: (ids) => archiveOrRestore('restore', ids),

      addCustomerNote: async (id, text) => {
        const body = text.trim();
        if (!held(id) || body === '') return false;
        let customer: Customer;
        try {
          customer = await customerService.addNote(id, body);
        } catch {
          return false;
        }
        replaceCustomer(customer);
        get().showToast('success', 'Note added');
        await afterChange();
        return true;
      },

      setCustomerTags: async (id, tagIds) => {
        if (!held(id)) return;
        const saved = await save(
          () => customerService.update(id, { tag_ids: tagIds }),
          'Tags not updated',
        );
        if (!saved) return;
        get().showToast('success', 'Tags updated');
        await afterChange();
      },

      assignCustomerAgent: async (id, membershipId) => {
        if (!held(id)) return;
        const saved = await save(
          () => customerService.update(id, { assigned_membership_id: membershipId || null }),
          'Agent assignment not updated',
        );
        if (!saved) return;
        get().showToast('success', 'Agent assignment updated');
        await afterChange();
        // The customer's conversations follow their agent; the inbox reads them again.
        await get().loadConversations();
      },
    };
  },
});
