// What other features may use of the customer domain: a lookup that reaches any customer of
// the organization (not only the page the customer list holds), and the record's type.
export type { Customer } from '@/features/customers/types';
export { customerLookup, type CustomerChoice } from '@/features/customers/lookup';
