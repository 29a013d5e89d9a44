// The customer slice: one page of the customer list with its filters, the tags, and the
// actions that change customers. Every change reloads the page, so what the list shows after
// an action is the service's copy.
import type { StateCreator } from 'zustand';
import { ApiError, describeApiFailure, detailText } from '@/core/api-client';
import { cachedRead } from '@/core/cache';
import type { AppStore, LoadState } from '@/core/store';
import { customerValidationError, joinedName, normalisePhone } from '@/features/customers/mappers';
import { customerService } from '@/features/customers/service';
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

type AuditSeverity = NonNullable<Parameters<AppStore['appendAuditEvent']>[0]['severity']>;

const replaceById = (list: Customer[], customer: Customer) =>
  list.map((held) => (held.id === customer.id ? customer : held));

function activity(customerId: string, title: string, body: string, now: string) {
  return {
    id: `activity-${customerId}-${Date.now()}`,
    customerId,
    type: 'customer-updated',
    title,
    body,
    createdAt: now,
  };
}

export const createCustomersSlice: StateCreator<AppStore, [], [], CustomersSlice> = (set, get) => {
  // Loads overlap when filters change quickly (typing, back and forward through the address).
  // Only the latest one may fill the list, so the rows always match the filters on screen.
  let latestLoad = 0;

  const held = (id: string) => {
    const { customers, customerDetail } = get();
    return (
      customers.find((customer) => customer.id === id) ??
      (customerDetail?.id === id ? customerDetail : undefined)
    );
  };

  /** Puts a changed customer wherever it is held: the page and the open detail. */
  const replaceCustomer = (customer: Customer) =>
    set((state) => ({
      customers: replaceById(state.customers, customer),
      visibleCustomers: replaceById(state.visibleCustomers, customer),
      customerDetail: state.customerDetail?.id === customer.id ? customer : state.customerDetail,
    }));

  /** The local audit entry of a change the service confirmed. */
  const audit = (action: string, customer: Customer, verb: string, severity: AuditSeverity) => {
    const name = joinedName(customer.firstName, customer.lastName);
    get().appendAuditEvent({
      action,
      entityType: 'customer',
      entityId: customer.id,
      entityLabel: name,
      summary: `Customer ${name} was ${verb}.`,
      severity,
    });
  };

  const loadCustomers = async () => {
    const load = ++latestLoad;
    set({ customerState: 'loading', error: null });
    const filters = get().customerFilters;
    try {
      const result = await cachedRead('customers', () =>
        customerService.list(filters, filters.page, filters.pageSize),
      );
      if (load !== latestLoad) return;
      set({
        customers: result.data.items,
        visibleCustomers: result.data.items,
        customerTotal: result.data.total,
        customerState: 'success',
      });
      get().markEntityCacheState('customers', result.isOffline);
    } catch {
      if (load !== latestLoad) return;
      set({ customerState: 'error', error: 'Failed to load customers.' });
      get().markEntityCacheState('customers', false);
    }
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

  /** Writes a changed customer to the service; on failure the held record comes back. */
  const persist = async (
    before: Customer,
    after: Customer,
    save: () => Promise<Customer>,
    failureTitle: string,
  ) => {
    replaceCustomer(after);
    try {
      replaceCustomer(await save());
      return true;
    } catch (error) {
      replaceCustomer(before);
      get().showToast('error', failureTitle, describeApiFailure(error));
      return false;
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
    await loadCustomers();
    for (const customer of done) {
      audit(`customer.${verb}`, customer, verb, kind === 'archive' ? 'warning' : 'info');
    }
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
        get().showToast('success', 'Customer created', `${customer.firstName} is now searchable.`);
      }
      await loadCustomers();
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

      const now = new Date().toISOString();
      const email = values.email.trim();
      const updated: Customer = {
        ...before,
        firstName: values.firstName.trim(),
        lastName: values.lastName.trim(),
        phone: normalisePhone(values.phone),
        status: values.status,
        tagIds: values.tagIds,
        lastInteractionAt: now,
        customFields: values.customFields.map((field, index) => ({
          id: before.customFields[index]?.id ?? `field-${id}-${index}`,
          label: field.label,
          value: field.value,
        })),
        activities: [
          activity(id, 'Customer updated', 'Customer profile was edited.', now),
          ...before.activities,
        ],
      };
      if (email) updated.email = email;
      else delete updated.email;
      if (values.assignedAgentId) updated.assignedAgentId = values.assignedAgentId;
      else delete updated.assignedAgentId;

      try {
        // Archiving has operations of its own: leave the archive before editing, enter it after.
        if (before.status === 'archived' && updated.status !== 'archived') {
          await customerService.restore(id);
        }
        await customerService.save(updated);
        if (updated.status === 'archived' && before.status !== 'archived') {
          await customerService.archive(id);
        }
      } catch (error) {
        const message = saveFailureMessage(error);
        get().showToast('error', 'Customer not saved', message);
        await loadCustomers();
        throw new Error(message);
      }

      replaceCustomer(updated);
      get().showToast('success', 'Customer updated');
      await loadCustomers();
      audit('customer.updated', updated, 'updated', 'info');
      return updated;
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
      await loadCustomers();
      return true;
    },

    setCustomerTags: async (id, tagIds) => {
      const before = held(id);
      if (!before) return;
      const now = new Date().toISOString();
      const after: Customer = {
        ...before,
        tagIds,
        activities: [
          activity(id, 'Tags updated', 'Customer tags were updated.', now),
          ...before.activities,
        ],
      };
      const saved = await persist(
        before,
        after,
        () => customerService.update(id, { tag_ids: tagIds }),
        'Tags not updated',
      );
      if (!saved) return;
      get().showToast('success', 'Tags updated');
      await loadCustomers();
    },

    assignCustomerAgent: async (id, membershipId) => {
      const before = held(id);
      if (!before) return;
      const now = new Date().toISOString();
      const after: Customer = {
        ...before,
        activities: [
          activity(id, 'Agent assignment changed', 'Assigned agent was updated.', now),
          ...before.activities,
        ],
      };
      if (membershipId) after.assignedAgentId = membershipId;
      else delete after.assignedAgentId;
      const saved = await persist(
        before,
        after,
        () => customerService.update(id, { assigned_membership_id: membershipId || null }),
        'Agent assignment not updated',
      );
      if (!saved) return;

      // The customer's conversations follow their agent.
      const reassign = get().conversations.map((conversation) =>
        conversation.customerId === id
          ? {
              ...conversation,
              assignment: membershipId ? { agentId: membershipId, assignedAt: now } : {},
            }
          : conversation,
      );
      set({ conversations: reassign, visibleConversations: reassign });
      get().showToast('success', 'Agent assignment updated');
      await loadCustomers();
      await get().loadConversations();
    },
  };
};
