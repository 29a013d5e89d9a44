// Orders other screens show: a customer's orders for the profile, one order by id for a
// ticket's related order. Both are read from the service: the list holds one page of every
// customer's orders, which says nothing about this one's.
import { useEffect, useState } from 'react';
import { useOrdersStore, type CustomerOrders } from '@/features/orders/slice';
import type { Order } from '@/features/orders/types';

/** The customer's orders, newest first; read again whenever the customer changes. */
export function useCustomerOrders(customerId: string): CustomerOrders | null {
  const loadCustomerOrders = useOrdersStore((state) => state.loadCustomerOrders);
  const held = useOrdersStore((state) => state.customerOrders);
  useEffect(() => {
    if (customerId) void loadCustomerOrders(customerId);
  }, [customerId, loadCustomerOrders]);
  return held?.customerId === customerId ? held : null;
}

/**
 * The orders held whole (each read by id since sign-in), for screens that look into their
 * lines; the list's rows carry no lines.
 */
export function useHeldWholeOrders(): Order[] {
  return useOrdersStore((state) => state.orders);
}

export interface OrderById {
  order: Order | null;
  /** `error` when it could not be read (gone, refused or offline with nothing held). */
  state: 'loading' | 'success' | 'error';
}

/** One order, read by id (any held copy shows at once). An empty id reads nothing. */
export function useOrderById(orderId: string): OrderById {
  const fetchOrder = useOrdersStore((state) => state.fetchOrder);
  const held = useOrdersStore((state) =>
    orderId ? (state.orders.find((order) => order.id === orderId) ?? null) : null,
  );
  const [failedId, setFailedId] = useState<string | null>(null);
  useEffect(() => {
    if (!orderId) return;
    let current = true;
    fetchOrder(orderId).then(
      () => {
        if (current) setFailedId(null);
      },
      () => {
        if (current) setFailedId(orderId);
      },
    );
    return () => {
      current = false;
    };
  }, [orderId, fetchOrder]);
  if (held) return { order: held, state: 'success' };
  return { order: null, state: failedId === orderId ? 'error' : 'loading' };
}
