// What other features may use of the customer domain: a lookup that reaches any customer of
// the organization (not only the page the customer list holds), the reload of the customer list
// (a customer's order figures change with their orders), and the record's type.
export type { Customer } from '@/features/customers/types';
export type { CustomersActions } from '@/features/customers/slice';
export { customerLookup, type CustomerChoice } from '@/features/customers/lookup';
