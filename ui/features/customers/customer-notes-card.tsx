// The customer's internal notes, newest as the service orders them, with a field to add one.
import { useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Textarea } from '@/components/input';
import { PageSection } from '@/components/page';
import { RelativeTime } from '@/components/time';
import { useCustomersStore } from '@/features/customers/slice';
import { usePermissions } from '@/core/use-permissions';
import { EmptyLine } from '@/features/customers/empty-line';
import type { Customer } from '@/features/customers/types';

export function CustomerNotesCard({ customer }: { customer: Customer }) {
  const { can } = usePermissions();
  const addCustomerNote = useCustomersStore((state) => state.addCustomerNote);
  const [note, setNote] = useState('');
  const [savingNote, setSavingNote] = useState(false);

  const submitNote = async () => {
    setSavingNote(true);
    try {
      // The text stays in the field unless the note was kept.
      if (await addCustomerNote(customer.id, note)) setNote('');
    } finally {
      setSavingNote(false);
    }
  };

  return (
    <Card>
      <PageSection title="Customer notes">
        {can('customers.edit') ? (
          <form
            className="flex flex-col gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              void submitNote();
            }}
          >
            <Textarea
              aria-label="Add a customer note"
              placeholder="Add an internal note about this customer…"
              value={note}
              onChange={(event) => setNote(event.target.value)}
            />
            <Button
              type="submit"
              variant="primary"
              className="self-end"
              disabled={note.trim() === '' || savingNote}
            >
              Add note
            </Button>
          </form>
        ) : null}
        {customer.notes.length === 0 ? (
          <EmptyLine>No notes yet.</EmptyLine>
        ) : (
          <ul aria-label="Notes" className="flex flex-col divide-y divide-line">
            {customer.notes.map((entry) => (
              <li key={entry.id} className="py-2.5">
                <p className="whitespace-pre-wrap text-sm text-fg-primary">{entry.body}</p>
                <RelativeTime value={entry.createdAt} className="text-xs text-fg-secondary" />
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}
