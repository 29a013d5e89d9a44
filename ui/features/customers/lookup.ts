// Finding customers for another domain's pickers and summaries, straight from the service:
// the customer list holds one page, so a picker fed from it would miss everyone else.
import { fullName, listName } from '@/features/customers/mappers';
import { customerService } from '@/features/customers/service';
import type { Customer, CustomerFilters } from '@/features/customers/types';

/** One entry of a customer picker. */
export interface CustomerChoice {
  id: string;
  name: string;
  phone: string;
  email?: string;
}

/** How many matches a picker shows; typing narrows them. */
export const LOOKUP_SIZE = 50;

const activeMatching = (search: string): CustomerFilters => ({
  search,
  status: 'all',
  tagId: 'all',
  assignedAgentId: 'all',
  // Nobody raises new work for an archived customer.
  includeArchived: false,
  sort: 'name-asc',
  page: 1,
  pageSize: LOOKUP_SIZE,
});

function choiceOf(customer: Customer): CustomerChoice {
  const choice: CustomerChoice = {
    id: customer.id,
    name: fullName(customer).trim() || listName(customer),
    phone: customer.phone,
  };
  if (customer.email) choice.email = customer.email;
  return choice;
}

export const customerLookup = {
  /** Non-archived customers whose name, phone or e-mail contains the text, by name. */
  async search(text: string): Promise<CustomerChoice[]> {
    const page = await customerService.list(activeMatching(text.trim()), 1, LOOKUP_SIZE);
    return page.items.map(choiceOf);
  },

  /** One customer by id, archived or not. */
  async byId(id: string): Promise<CustomerChoice> {
    return choiceOf(await customerService.getById(id));
  },
};
