// The order slice: one page of the order list with its filters, the whole orders read one by one
// for the detail screen, a customer's orders for the profile, and the actions that change orders.
// After a change the store holds the service's answer and the list is read again.
import { ApiError, refusalText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import {
  customerLookup,
  type CustomerChoice,
  type CustomersActions,
} from '@/features/customers/public';
import { ORDER_PAGE_SIZE, orderChangesBody, orderCreateBody } from '@/features/orders/mappers';
import { productLookup } from '@/features/orders/product-lookup';
import { orderService } from '@/features/orders/service';
import type {
  FulfillmentStatus,
  Order,
  OrderFilters,
  OrderFormGrants,
  OrderFormValues,
  OrderNote,
  OrderStatus,
  PaymentStatus,
  ProductChoice,
} from '@/features/orders/types';
import type { TeamDirectoryState } from '@/features/team/public';
import type { TicketsActions } from '@/features/tickets/public';

/** A customer's orders, newest first, as the customer profile shows them. */
export interface CustomerOrders {
  customerId: string;
  items: Order[];
  total: number;
  state: LoadState;
}

/** Everything of the user's orders; sign-out puts it back to these values. */
export interface OrdersData {
  /** Whole orders read one by one (the detail screen, a ticket's related order). */
  orders: Order[];
  /** The current list page; its lines are placeholders. */
  visibleOrders: Order[];
  orderTotal: number;
  orderState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  orderError: string | null;
  selectedOrderId: string | null;
  /** How the read of the selected order went: `success` with nothing held means not found. */
  orderDetailState: LoadState;
  /** The selected order's customer, read by id; null when it could not be read. */
  orderCustomer: CustomerChoice | null;
  customerOrders: CustomerOrders | null;
}

export interface OrdersActions {
  loadOrders(): Promise<void>;
  setOrderSearch(text: string): Promise<void>;
  setOrderStatusFilter(status: string): Promise<void>;
  setOrderPaymentFilter(status: string): Promise<void>;
  setOrderDateFilter(range: string): Promise<void>;
  setOrderPage(page: number): Promise<void>;
  /**
   * Takes several filters at once (the list screen's address, "Clear filters") and loads once.
   * The page goes back to 1 when anything but the page changes, unless a page is given.
   */
  applyOrderFilters(filters: Partial<OrderFilters>): Promise<void>;
  /** Selects the order and reads it whole; a held copy shows meanwhile. */
  selectOrder(id: string): Promise<void>;
  /** Reads one order and holds it; rejects when it cannot be read. */
  fetchOrder(id: string): Promise<Order>;
  loadCustomerOrders(customerId: string): Promise<void>;
  findOrderCustomers(text: string): Promise<CustomerChoice[]>;
  findOrderProducts(text: string): Promise<ProductChoice[]>;
  /** Creates the order and resolves with it; a refusal is shown and rejects. */
  createOrder(values: OrderFormValues, grants: OrderFormGrants): Promise<Order>;
  /** Saves the whole form against the version held; a refusal is shown and rejects. */
  updateOrder(id: string, values: OrderFormValues, grants: OrderFormGrants): Promise<Order>;
  /** Never rejects: a refusal is shown and the held order stays as it was. */
  changeOrderStatus(id: string, status: OrderStatus): Promise<void>;
  changePaymentStatus(id: string, status: PaymentStatus): Promise<void>;
  changeFulfillmentStatus(id: string, status: FulfillmentStatus): Promise<void>;
  /** Resolves once the service has saved the note, so the screen keeps the text until then. */
  addOrderNote(id: string, text: string): Promise<OrderNote>;
  cancelOrder(id: string): Promise<void>;
}

export interface OrdersSlice extends OrdersData, OrdersActions {
  orderFilters: OrderFilters;
}

export const initialOrderFilters = (): OrderFilters => ({
  search: '',
  customerId: 'all',
  status: 'all',
  paymentStatus: 'all',
  fulfillmentStatus: 'all',
  date: 'all',
  sort: 'newest',
  page: 1,
  pageSize: ORDER_PAGE_SIZE,
});

export const initialOrdersData = (): OrdersData => ({
  orders: [],
  visibleOrders: [],
  orderTotal: 0,
  orderState: 'idle',
  orderError: null,
  selectedOrderId: null,
  orderDetailState: 'idle',
  orderCustomer: null,
  customerOrders: null,
});

/** How many of a customer's orders the profile shows. */
const CUSTOMER_ORDERS_SIZE = 20;

type Needs = UiActions &
  Pick<AuditActions, 'refreshAuditTrail'> &
  Pick<CustomersActions, 'loadCustomers'> &
  Pick<TicketsActions, 'createTicket'>;

/** The order slice as the order screens see the store. */
export type OrdersStore = OrdersSlice & Needs & TeamDirectoryState;
export const useOrdersStore = storeView<OrdersStore>();

const replaceById = (list: Order[], order: Order) =>
  list.map((held) => (held.id === order.id ? order : held));

export const ordersSlice = defineSlice<OrdersSlice, Needs>({
  name: 'orders',
  signedOut: initialOrdersData,
  create: (set, get) => {
    const list = createListLoader('orders', get);

    /** Puts the service's copy of an order wherever it is held. */
    const hold = (order: Order) =>
      set((state) => ({
        orders: state.orders.some((held) => held.id === order.id)
          ? replaceById(state.orders, order)
          : [...state.orders, order],
        visibleOrders: replaceById(state.visibleOrders, order),
        customerOrders: state.customerOrders && {
          ...state.customerOrders,
          items: replaceById(state.customerOrders.items, order),
        },
      }));

    const loadOrders = () => {
      const filters = get().orderFilters;
      return list.load(() => orderService.list(filters), {
        started: () => set({ orderState: 'loading', orderError: null }),
        loaded: (page) =>
          set({ visibleOrders: page.items, orderTotal: page.total, orderState: 'success' }),
        failed: () => set({ orderState: 'error', orderError: 'Failed to load orders' }),
      });
    };

    const applyOrderFilters = async (changes: Partial<OrderFilters>) => {
      const current = get().orderFilters;
      const next = { ...current, ...changes };
      const movedOffPage = (Object.keys(changes) as (keyof OrderFilters)[]).some(
        (key) => key !== 'page' && changes[key] !== current[key],
      );
      if (movedOffPage && changes.page === undefined) next.page = 1;
      set({ orderFilters: next });
      await loadOrders();
    };

    /** After any change: the list and the audit trail read again. */
    const afterChange = async () => {
      void get().refreshAuditTrail();
      await loadOrders();
    };

    /**
     * A status change: the answer is held and announced; a refusal is shown with the service's
     * reason and nothing held changes, so the controls keep showing the held value.
     */
    const statusChange = async (
      run: () => Promise<Order>,
      failureTitle: string,
      doneTitle: string,
      reloadCustomers = false,
    ) => {
      let order: Order;
      try {
        order = await run();
      } catch (error) {
        get().showToast('error', failureTitle, refusalText(error));
        return;
      }
      hold(order);
      get().showToast('success', doneTitle);
      // A customer's total spent and order count follow the order status.
      if (reloadCustomers) void get().loadCustomers();
      await afterChange();
    };

    const loadOrderCustomer = async (order: Order) => {
      if (get().orderCustomer?.id === order.customerId) return;
      try {
        const customer = await customerLookup.byId(order.customerId);
        if (get().selectedOrderId === order.id) set({ orderCustomer: customer });
      } catch {
        if (get().selectedOrderId === order.id) set({ orderCustomer: null });
      }
    };

    const fetchOrder = async (id: string) => {
      const order = await orderService.getById(id);
      hold(order);
      return order;
    };

    return {
      ...initialOrdersData(),
      orderFilters: initialOrderFilters(),

      loadOrders,
      setOrderSearch: (text) => applyOrderFilters({ search: text }),
      setOrderStatusFilter: (status) => applyOrderFilters({ status }),
      setOrderPaymentFilter: (paymentStatus) => applyOrderFilters({ paymentStatus }),
      setOrderDateFilter: (date) => applyOrderFilters({ date }),
      setOrderPage: (page) => applyOrderFilters({ page }),
      applyOrderFilters,

      selectOrder: async (id) => {
        set({ selectedOrderId: id, orderDetailState: 'loading' });
        try {
          const order = await fetchOrder(id);
          if (get().selectedOrderId !== id) return;
          set({ orderDetailState: 'success' });
          await loadOrderCustomer(order);
        } catch (error) {
          if (get().selectedOrderId !== id) return;
          if (error instanceof ApiError && error.status === 404) {
            // Gone from the service: no held copy may pose as it.
            set((state) => ({
              orders: state.orders.filter((held) => held.id !== id),
              orderDetailState: 'success',
            }));
          } else {
            // Offline or refused: whatever copy is held stays on screen.
            set({ orderDetailState: 'error' });
          }
        }
      },

      fetchOrder,

      loadCustomerOrders: async (customerId) => {
        const held = get().customerOrders;
        const same = held?.customerId === customerId;
        set({
          customerOrders: {
            customerId,
            items: same ? held.items : [],
            total: same ? held.total : 0,
            state: 'loading',
          },
        });
        const stillWanted = () => get().customerOrders?.customerId === customerId;
        try {
          const page = await orderService.list({
            ...initialOrderFilters(),
            customerId,
            pageSize: CUSTOMER_ORDERS_SIZE,
          });
          if (stillWanted()) {
            set({
              customerOrders: {
                customerId,
                items: page.items,
                total: page.total,
                state: 'success',
              },
            });
          }
        } catch {
          const current = get().customerOrders;
          if (stillWanted() && current) set({ customerOrders: { ...current, state: 'error' } });
        }
      },

      findOrderCustomers: (text) => customerLookup.search(text),
      findOrderProducts: (text) => productLookup.search(text),

      createOrder: async (values, grants) => {
        let order: Order;
        try {
          order = await orderService.create(orderCreateBody(values, grants));
        } catch (error) {
          get().showToast('error', 'Order not saved', refusalText(error));
          throw error;
        }
        hold(order);
        set({ selectedOrderId: order.id });
        get().showToast('success', 'Order created', `${order.orderNumber} is ready.`);
        void get().loadCustomers();
        await afterChange();
        return order;
      },

      updateOrder: async (id, values, grants) => {
        const held = get().orders.find((order) => order.id === id);
        let order: Order;
        try {
          order = await orderService.update(
            id,
            orderChangesBody({ version: held?.version ?? 0 }, values, grants),
          );
        } catch (error) {
          get().showToast('error', 'Order not saved', refusalText(error));
          throw error;
        }
        hold(order);
        get().showToast('success', 'Order updated');
        void get().loadCustomers();
        await afterChange();
        return order;
      },

      changeOrderStatus: (id, status) =>
        statusChange(
          () => orderService.setStatus(id, status),
          'Status change failed',
          `Order ${status}`,
          true,
        ),

      changePaymentStatus: (id, status) =>
        statusChange(
          () => orderService.setPaymentStatus(id, status),
          'Payment status change failed',
          `Payment ${status}`,
        ),

      changeFulfillmentStatus: (id, status) =>
        statusChange(
          () => orderService.setFulfillmentStatus(id, status),
          'Fulfillment status change failed',
          `Fulfillment ${status}`,
        ),

      addOrderNote: async (id, text) => {
        const body = text.trim();
        // Nothing to say is nothing to save (the screen's button waits for text).
        if (!body) throw new Error('A note needs some text.');
        let note: OrderNote;
        try {
          note = await orderService.addNote(id, body);
        } catch (error) {
          get().showToast('error', 'Note not added', refusalText(error));
          throw error;
        }
        try {
          // The order as the service now has it: the note, and its timeline entry.
          await fetchOrder(id);
        } catch {
          const held = get().orders.find((order) => order.id === id);
          if (held) hold({ ...held, notes: [note, ...held.notes] });
        }
        get().showToast('success', 'Order note added');
        void get().refreshAuditTrail();
        return note;
      },

      cancelOrder: (id) =>
        statusChange(
          () => orderService.setStatus(id, 'cancelled'),
          'Status change failed',
          'Order cancelled',
          true,
        ),
    };
  },
});
