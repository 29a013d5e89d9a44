// The ticket slice: one page of the ticket list with its filters, the ticket open on the detail
// screen, a customer's tickets for the profile, and the actions that change tickets. After a
// change the store holds the service's answer and the list is read again.
import { ApiError, refusalText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import type { SessionState } from '@/core/session-slice';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { ToastTone, UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { customerLookup, type Customer, type CustomerChoice } from '@/features/customers/public';
import type { ConversationsActions, ConversationsData } from '@/features/inbox/public';
import type { TeamDirectoryState } from '@/features/team/public';
import { TICKET_PAGE_SIZE } from '@/features/tickets/mappers';
import { ticketService } from '@/features/tickets/service';
import type {
  Ticket,
  TicketCreateValues,
  TicketFilters,
  TicketNote,
  TicketPriority,
  TicketStatus,
} from '@/features/tickets/types';

/** A customer's tickets, newest first, as the customer profile shows them. */
export interface CustomerTickets {
  customerId: string;
  items: Ticket[];
  total: number;
  state: LoadState;
}

/** Everything of the user's tickets; sign-out puts it back to these values. */
export interface TicketsData {
  tickets: Ticket[];
  visibleTickets: Ticket[];
  ticketTotal: number;
  selectedTicketId: string | null;
  ticketState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  ticketError: string | null;
  /**
   * The ticket open on the detail screen as the service last sent it whole: list rows carry
   * no description, notes or timeline, and a ticket may not be on the page held.
   */
  ticketDetail: Ticket | null;
  ticketDetailState: LoadState;
  /** The detail's customer, read by id; null when there is none or it could not be read. */
  ticketCustomer: CustomerChoice | null;
  customerTickets: CustomerTickets | null;
}

export interface TicketsActions {
  loadTickets(): Promise<void>;
  setTicketSearch(text: string): Promise<void>;
  setTicketStatusFilter(status: string): Promise<void>;
  setTicketPriorityFilter(priority: string): Promise<void>;
  setTicketCategoryFilter(category: string): Promise<void>;
  setTicketPage(page: number): Promise<void>;
  /**
   * Takes several filters at once (the list screen's address) and loads once. The page goes
   * back to 1 when anything but the page changes, unless a page is given.
   */
  applyTicketFilters(filters: Partial<TicketFilters>): Promise<void>;
  selectTicket(id: string): void;
  /** Selects the ticket, shows any held copy at once and reads the whole ticket. */
  loadTicket(id: string): Promise<void>;
  loadCustomerTickets(customerId: string): Promise<void>;
  /** Customers a new ticket may be raised for, matching the text. */
  findTicketCustomers(text: string): Promise<CustomerChoice[]>;
  /** Creates the ticket and resolves with it; a refusal is shown and rejects. */
  createTicket(values: TicketCreateValues): Promise<Ticket>;
  /** `membershipId` empty or null unassigns. */
  assignTicket(id: string, membershipId: string | null): Promise<Ticket>;
  /** Assigns the signed-in person's membership. */
  assignTicketToMe(id: string): Promise<Ticket>;
  changeTicketStatus(id: string, status: TicketStatus): Promise<Ticket>;
  changeTicketPriority(id: string, priority: TicketPriority): Promise<Ticket>;
  /** Resolves once the note is saved, so the screen keeps the text until then. */
  addTicketNote(id: string, text: string): Promise<TicketNote>;
  resolveTicket(id: string): Promise<Ticket>;
  closeTicket(id: string): Promise<Ticket>;
  reopenTicket(id: string): Promise<Ticket>;
}

export interface TicketsSlice extends TicketsData, TicketsActions {
  ticketFilters: TicketFilters;
}

/** The action type other features call to raise a ticket (the inbox, an order). */
export type CreateTicket = TicketsActions['createTicket'];

export const initialTicketFilters = (): TicketFilters => ({
  search: '',
  status: 'all',
  priority: 'all',
  category: 'all',
  assignedAgentId: 'all',
  customerId: 'all',
  page: 1,
  pageSize: TICKET_PAGE_SIZE,
});

export const initialTicketsData = (): TicketsData => ({
  tickets: [],
  visibleTickets: [],
  ticketTotal: 0,
  selectedTicketId: null,
  ticketState: 'idle',
  ticketError: null,
  ticketDetail: null,
  ticketDetailState: 'idle',
  ticketCustomer: null,
  customerTickets: null,
});

/** How many of a customer's tickets the profile shows. */
const CUSTOMER_TICKETS_SIZE = 50;

type Needs = UiActions & SessionState & Pick<AuditActions, 'refreshAuditTrail'>;

/**
 * The ticket slice as the ticket screens see the store. Customers are read by field name for the
 * list's names, and only once that domain holds them.
 */
export type TicketsStore = TicketsSlice &
  Needs &
  TeamDirectoryState &
  Pick<ConversationsData, 'conversations'> &
  Pick<ConversationsActions, 'loadConversations'> &
  Partial<{ customers: readonly Customer[] }>;
export const useTicketsStore = storeView<TicketsStore>();

const replaceById = (list: Ticket[], ticket: Ticket) =>
  list.map((held) => (held.id === ticket.id ? ticket : held));

export const ticketsSlice = defineSlice<TicketsSlice, Needs>({
  name: 'tickets',
  signedOut: initialTicketsData,
  create: (set, get) => {
    const list = createListLoader('tickets', get);

    /** Puts the service's copy of a ticket wherever it is held. */
    const hold = (ticket: Ticket) =>
      set((state) => ({
        tickets: replaceById(state.tickets, ticket),
        visibleTickets: replaceById(state.visibleTickets, ticket),
        ticketDetail: state.ticketDetail?.id === ticket.id ? ticket : state.ticketDetail,
        customerTickets: state.customerTickets && {
          ...state.customerTickets,
          items: replaceById(state.customerTickets.items, ticket),
        },
      }));

    const loadTickets = () => {
      const filters = get().ticketFilters;
      return list.load(() => ticketService.list(filters), {
        started: () => set({ ticketState: 'loading', ticketError: null }),
        loaded: (page) =>
          set({
            tickets: page.items,
            visibleTickets: page.items,
            ticketTotal: page.total,
            ticketState: 'success',
          }),
        failed: () => set({ ticketState: 'error', ticketError: 'Failed to load tickets' }),
      });
    };

    const applyTicketFilters = async (changes: Partial<TicketFilters>) => {
      const current = get().ticketFilters;
      const next = { ...current, ...changes };
      const movedOffPage = (Object.keys(changes) as (keyof TicketFilters)[]).some(
        (key) => key !== 'page' && changes[key] !== current[key],
      );
      if (movedOffPage && changes.page === undefined) next.page = 1;
      set({ ticketFilters: next });
      await loadTickets();
    };

    /**
     * One change: the service's answer is held everywhere, the list and the audit trail read
     * again. A refusal is shown with the service's reason, nothing held changes, and the
     * caller still hears of it.
     */
    const change = async (
      run: () => Promise<Ticket>,
      failureTitle: string,
      done: [ToastTone, string],
    ): Promise<Ticket> => {
      let ticket: Ticket;
      try {
        ticket = await run();
      } catch (error) {
        get().showToast('error', failureTitle, refusalText(error));
        throw error;
      }
      hold(ticket);
      get().showToast(...done);
      await loadTickets();
      void get().refreshAuditTrail();
      return ticket;
    };

    const setStatus = (
      id: string,
      status: TicketStatus,
      failureTitle: string,
      done: [ToastTone, string],
    ) => change(() => ticketService.setStatus(id, status), failureTitle, done);

    const loadTicketCustomer = async (ticket: Ticket) => {
      if (!ticket.customerId) {
        set({ ticketCustomer: null });
        return;
      }
      if (get().ticketCustomer?.id === ticket.customerId) return;
      try {
        const customer = await customerLookup.byId(ticket.customerId);
        if (get().ticketDetail?.customerId === customer.id) set({ ticketCustomer: customer });
      } catch {
        // The section says the customer is unavailable.
        if (get().ticketDetail?.id === ticket.id) set({ ticketCustomer: null });
      }
    };

    const loadCustomerTickets = async (customerId: string) => {
      const held = get().customerTickets;
      const same = held?.customerId === customerId;
      set({
        customerTickets: {
          customerId,
          items: same ? held.items : [],
          total: same ? held.total : 0,
          state: 'loading',
        },
      });
      const stillWanted = () => get().customerTickets?.customerId === customerId;
      try {
        const page = await ticketService.list({
          ...initialTicketFilters(),
          customerId,
          pageSize: CUSTOMER_TICKETS_SIZE,
        });
        if (stillWanted()) {
          set({
            customerTickets: {
              customerId,
              items: page.items,
              total: page.total,
              state: 'success',
            },
          });
        }
      } catch {
        const current = get().customerTickets;
        if (stillWanted() && current) set({ customerTickets: { ...current, state: 'error' } });
      }
    };

    return {
      ...initialTicketsData(),
      ticketFilters: initialTicketFilters(),

      loadTickets,
      setTicketSearch: (text) => applyTicketFilters({ search: text }),
      setTicketStatusFilter: (status) => applyTicketFilters({ status }),
      setTicketPriorityFilter: (priority) => applyTicketFilters({ priority }),
      setTicketCategoryFilter: (category) => applyTicketFilters({ category }),
      setTicketPage: (page) => applyTicketFilters({ page }),
      applyTicketFilters,

      selectTicket: (id) => set({ selectedTicketId: id }),

      loadTicket: async (id) => {
        const listed = get().tickets.find((ticket) => ticket.id === id);
        const kept = get().ticketDetail;
        // What is held shows at once; the whole ticket follows.
        set({
          selectedTicketId: id,
          ticketDetail: kept?.id === id ? kept : (listed ?? null),
          ticketDetailState: 'loading',
        });
        try {
          const ticket = await ticketService.getById(id);
          if (get().selectedTicketId !== id) return;
          set({ ticketDetail: ticket, ticketDetailState: 'success' });
          await loadTicketCustomer(ticket);
        } catch (error) {
          if (get().selectedTicketId !== id) return;
          if (error instanceof ApiError && error.status === 404) {
            set({ ticketDetail: null, ticketDetailState: 'success' });
          } else {
            // Offline or refused: whatever copy is held stays on screen.
            set({ ticketDetailState: 'error' });
          }
        }
      },

      loadCustomerTickets,

      findTicketCustomers: (text) => customerLookup.search(text),

      createTicket: async (values) => {
        let ticket: Ticket;
        try {
          ticket = await ticketService.create(values);
        } catch (error) {
          get().showToast('error', 'Ticket not created', refusalText(error));
          throw error;
        }
        set((state) => ({
          tickets: [ticket, ...state.tickets.filter((held) => held.id !== ticket.id)],
          visibleTickets: [ticket, ...state.visibleTickets.filter((held) => held.id !== ticket.id)],
          selectedTicketId: ticket.id,
          ticketDetail: ticket,
          ticketDetailState: 'success',
          customerTickets:
            state.customerTickets?.customerId === ticket.customerId
              ? {
                  ...state.customerTickets,
                  items: [ticket, ...state.customerTickets.items],
                  total: state.customerTickets.total + 1,
                }
              : state.customerTickets,
        }));
        get().showToast('success', `Ticket ${ticket.ticketNumber} created`);
        await loadTickets();
        void get().refreshAuditTrail();
        return ticket;
      },

      assignTicket: (id, membershipId) =>
        change(() => ticketService.assign(id, membershipId || null), 'Ticket not assigned', [
          'success',
          'Ticket assigned',
        ]),

      assignTicketToMe: (id) => {
        const membershipId = get().session?.membershipId ?? '';
        if (!membershipId) {
          const problem = 'Your membership of this organization is not known; sign in again.';
          get().showToast('error', 'Ticket not assigned', problem);
          return Promise.reject(new Error(problem));
        }
        return get().assignTicket(id, membershipId);
      },

      changeTicketStatus: (id, status) =>
        setStatus(id, status, 'Status not changed', ['success', 'Status updated']),

      changeTicketPriority: (id, priority) =>
        change(() => ticketService.update(id, { priority }), 'Priority not changed', [
          'success',
          'Priority updated',
        ]),

      addTicketNote: async (id, text) => {
        const body = text.trim();
        let note: TicketNote;
        try {
          note = await ticketService.addNote(id, body);
        } catch (error) {
          get().showToast('error', 'Note not added', refusalText(error));
          throw error;
        }
        try {
          hold(await ticketService.getById(id));
        } catch {
          // The note is saved; the screen shows it beside what it held until the next read.
          const held = get().ticketDetail;
          if (held?.id === id) hold({ ...held, internalNotes: [note, ...held.internalNotes] });
        }
        get().showToast('success', 'Note added');
        void get().refreshAuditTrail();
        return note;
      },

      resolveTicket: (id) =>
        setStatus(id, 'resolved', 'Ticket not resolved', ['success', 'Ticket resolved']),
      closeTicket: (id) => setStatus(id, 'closed', 'Ticket not closed', ['info', 'Ticket closed']),
      reopenTicket: (id) =>
        setStatus(id, 'reopened', 'Ticket not reopened', ['info', 'Ticket reopened']),
    };
  },
});
