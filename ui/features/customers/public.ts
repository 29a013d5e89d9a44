// What other features may use of the customer domain: a lookup that reaches any customer of
// the organization (not only the page the customer list holds), the reload of the customer list
// (a customer's order figures change with their orders), and the record's type.
export type { Customer } from '@/features/customers/types';
export type { CustomersActions } from '@/features/customers/slice';
export { customerLookup, type CustomerChoice } from '@/features/customers/lookup';
export type { CustomersData } from '@/features/customers/slice';
export type { Tag } from '@/features/customers/types';
export { CustomerForm } from '@/features/customers/customer-form';
export { TagChip } from '@/features/customers/tag-chip';
