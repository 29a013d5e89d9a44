// What other features may use of the order domain: a customer's orders for the profile, one
// order by id (a ticket's related order), the orders held whole (a product's related orders),
// and the record's types.
export type { CustomerOrders } from '@/features/orders/slice';
export type { Order, OrderStatus } from '@/features/orders/types';
export { useCustomerOrders, useHeldWholeOrders, useOrderById } from '@/features/orders/held-orders';
