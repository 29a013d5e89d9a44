// The inline New ticket form above the ticket list. The customer is found by typing: the
// organization may have far more customers than any one list page holds.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { SearchField } from '@/components/search-field';
import type { CustomerChoice } from '@/features/customers/public';
import { TICKET_CATEGORIES, TICKET_PRIORITIES } from '@/features/tickets/mappers';
import { useTicketsStore } from '@/features/tickets/slice';
import type { Ticket, TicketCategory, TicketPriority } from '@/features/tickets/types';

export interface NewTicketFormProps {
  onCancel: () => void;
  onCreated: (ticket: Ticket) => void;
}

const choiceLabel = (customer: CustomerChoice) =>
  customer.phone ? `${customer.name} — ${customer.phone}` : customer.name;

export function NewTicketForm({ onCancel, onCreated }: NewTicketFormProps) {
  const createTicket = useTicketsStore((state) => state.createTicket);
  const findTicketCustomers = useTicketsStore((state) => state.findTicketCustomers);

  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [customerId, setCustomerId] = useState('');
  const [priority, setPriority] = useState<TicketPriority>('normal');
  const [category, setCategory] = useState<TicketCategory>('general');
  const [titleError, setTitleError] = useState<string | null>(null);
  const [customerError, setCustomerError] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);

  const [search, setSearch] = useState('');
  const [matches, setMatches] = useState<CustomerChoice[]>([]);
  const [chosen, setChosen] = useState<CustomerChoice | null>(null);
  const [searchFailed, setSearchFailed] = useState(false);

  useEffect(() => {
    titleRef.current?.focus();
  }, []);

  useEffect(() => {
    let current = true;
    findTicketCustomers(search).then(
      (found) => {
        if (!current) return;
        setMatches(found);
        setSearchFailed(false);
      },
      () => {
        if (current) setSearchFailed(true);
      },
    );
    // Only the answer to the latest text may fill the list.
    return () => {
      current = false;
    };
  }, [search, findTicketCustomers]);

  // The chosen customer stays choosable while the search shows others.
  const options =
    chosen && !matches.some((match) => match.id === chosen.id) ? [chosen, ...matches] : matches;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmedTitle = title.trim();
    if (!trimmedTitle) {
      setTitleError('Title is required.');
      titleRef.current?.focus();
      return;
    }
    if (!customerId) {
      setCustomerError('A customer must be selected.');
      return;
    }
    setCreating(true);
    setFailure(null);
    try {
      const ticket = await createTicket({
        title: trimmedTitle,
        description: description.trim(),
        customerId,
        source: 'manual',
        status: 'open',
        priority,
        category,
        tags: [],
      });
      onCreated(ticket);
    } catch {
      setFailure('Failed to create ticket. Please try again.');
      setCreating(false);
    }
  };

  return (
    <Card>
      <form
        onSubmit={(event) => void submit(event)}
        aria-labelledby="new-ticket-heading"
        noValidate
      >
        <h2 id="new-ticket-heading" className="mb-4 text-base font-semibold text-fg-primary">
          New ticket
        </h2>
        <InlineErrorBanner message={failure} onDismiss={() => setFailure(null)} className="mb-4" />
        <div className="grid gap-4 md:grid-cols-2">
          <FormField label="Title" required error={titleError} className="md:col-span-2">
            <Input
              ref={titleRef}
              value={title}
              placeholder="Brief summary of the issue"
              maxLength={200}
              onChange={(event) => {
                setTitle(event.target.value);
                setTitleError(null);
              }}
            />
          </FormField>
          <FormField label="Description" className="md:col-span-2">
            <Textarea
              rows={3}
              value={description}
              placeholder="Describe the issue in detail"
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <div
            className="flex flex-col gap-2 md:col-span-2"
            // Enter in the search narrows the list; it does not create the ticket.
            onKeyDown={(event) => {
              if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
                event.preventDefault();
              }
            }}
          >
            <SearchField
              value={search}
              onChange={setSearch}
              label="Find a customer"
              placeholder="Type a name, phone or email…"
            />
            {searchFailed ? (
              <p role="alert" className="text-[0.8125rem] text-danger">
                Customers could not be searched. Check your connection and try again.
              </p>
            ) : null}
            <FormField
              label="Customer"
              required
              error={customerError}
              hint={
                search && !searchFailed && matches.length === 0
                  ? 'No customer matches this search.'
                  : null
              }
            >
              <Select
                value={customerId}
                onChange={(event) => {
                  const id = event.target.value;
                  setCustomerId(id);
                  setChosen(options.find((option) => option.id === id) ?? null);
                  setCustomerError(null);
                }}
              >
                <option value="">Select a customer</option>
                {options.map((customer) => (
                  <option key={customer.id} value={customer.id}>
                    {choiceLabel(customer)}
                  </option>
                ))}
              </Select>
            </FormField>
          </div>
          <FormField label="Priority">
            <Select
              value={priority}
              onChange={(event) => setPriority(event.target.value as TicketPriority)}
            >
              {TICKET_PRIORITIES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </Select>
          </FormField>
          <FormField label="Category">
            <Select
              value={category}
              onChange={(event) => setCategory(event.target.value as TicketCategory)}
            >
              {TICKET_CATEGORIES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </Select>
          </FormField>
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onCancel}>
            Cancel
          </Button>
          <Button
            type="submit"
            variant="primary"
            disabled={creating || title.trim() === '' || customerId === ''}
          >
            {creating ? 'Creating…' : 'Create ticket'}
          </Button>
        </div>
      </form>
    </Card>
  );
}
