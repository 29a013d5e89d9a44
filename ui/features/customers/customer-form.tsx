// The customer form: a modal used to create a customer and to edit one, from the list, the
// detail screen and the inbox. It collects values and hands them to its owner's save.
import { Plus, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { useFieldArray, useForm } from 'react-hook-form';
import { Button } from '@/components/button';
import {
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogPerOpening,
  DialogTitle,
} from '@/components/dialog';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { cn } from '@/components/lib/cn';
import type { AgentOption } from '@/features/team/public';
import { customerValidationError } from '@/features/customers/mappers';
import { saveFailureMessage } from '@/features/customers/slice';
import { tagInk, tagTint } from '@/features/customers/tag-chip';
import {
  CUSTOMER_STATUSES,
  type Customer,
  type CustomerFormValues,
  type Tag,
} from '@/features/customers/types';

const EMPTY_ROW = () => ({ label: '', value: '' });
const CITY_ROW = () => ({ label: 'City', value: '' });
// The longest label and value the service keeps.
const CUSTOM_FIELD_LABEL_MAX = 60;
const CUSTOM_FIELD_VALUE_MAX = 500;

export function initialFormValues(customer?: Customer | null): CustomerFormValues {
  if (!customer) {
    return {
      firstName: '',
      lastName: '',
      phone: '+254 ',
      email: '',
      status: 'lead',
      assignedAgentId: '',
      tagIds: [],
      note: '',
      customFields: [CITY_ROW()],
    };
  }
  return {
    firstName: customer.firstName,
    lastName: customer.lastName,
    phone: customer.phone,
    email: customer.email ?? '',
    status: customer.status,
    assignedAgentId: customer.assignedAgentId ?? '',
    tagIds: [...customer.tagIds],
    note: '',
    customFields:
      customer.customFields.length > 0
        ? customer.customFields.map(({ label, value }) => ({ label, value }))
        : [CITY_ROW()],
  };
}

type FieldName = keyof CustomerFormValues;

// The service names the field it refuses ("primary_phone: must be …"); the form says it in
// the words of its own labels, beside that field.
const wireFields: Record<string, { field: FieldName | null; label: string }> = {
  display_name: { field: 'firstName', label: 'Name' },
  primary_phone: { field: 'phone', label: 'Phone' },
  primary_email: { field: 'email', label: 'Email' },
  lifecycle_status: { field: 'status', label: 'Status' },
  assigned_membership_id: { field: 'assignedAgentId', label: 'Assigned agent' },
  note: { field: 'note', label: 'Opening note' },
  tag_ids: { field: null, label: 'Tags' },
  custom_fields: { field: null, label: 'Custom fields' },
};

/** Where a refusal belongs and how to word it; no field for a message about the whole form. */
export function placeFailure(message: string): { field: FieldName | null; message: string } {
  const row = /^custom_fields\[(\d+)\]\.(label|value): (.+)$/.exec(message);
  if (row?.[1] && row[2] && row[3]) {
    return { field: null, message: `Custom field ${Number(row[1]) + 1} ${row[2]} ${row[3]}` };
  }
  const named = /^([a-z_]+): (.+)$/.exec(message);
  const known = named?.[1] && Object.hasOwn(wireFields, named[1]) ? wireFields[named[1]] : null;
  if (named?.[2] && known) return { field: known.field, message: `${known.label} ${named[2]}` };
  if (message.startsWith('First name')) return { field: 'firstName', message };
  if (/phone/i.test(message)) return { field: 'phone', message };
  if (/e-?mail/i.test(message)) return { field: 'email', message };
  return { field: null, message };
}

export interface CustomerFormProps {
  open: boolean;
  /** The customer being edited; absent to create one. */
  customer?: Customer | null;
  tags: readonly Tag[];
  agents: readonly AgentOption[];
  /** Whether the user may change the assigned agent; the picker is disabled otherwise. */
  canAssign?: boolean;
  onClose: () => void;
  /** Resolves when saved; a rejection's message is shown in the form. */
  onSave: (values: CustomerFormValues) => Promise<unknown>;
}

export function CustomerForm({ open, ...props }: CustomerFormProps) {
  return (
    <DialogPerOpening open={open} onClose={props.onClose}>
      <CustomerFormContent {...props} />
    </DialogPerOpening>
  );
}

function CustomerFormContent({
  customer,
  tags,
  agents,
  canAssign = true,
  onClose,
  onSave,
}: Omit<CustomerFormProps, 'open'>) {
  const editing = Boolean(customer);
  const [failure, setFailure] = useState<string | null>(null);
  const {
    register,
    control,
    handleSubmit,
    setError,
    formState: { errors, isSubmitting },
  } = useForm<CustomerFormValues>({ defaultValues: initialFormValues(customer) });
  const startingAgent = customer?.assignedAgentId ?? '';
  const rows = useFieldArray({ control, name: 'customFields' });

  const submit = handleSubmit(async (values) => {
    setFailure(null);
    const cleaned: CustomerFormValues = {
      ...values,
      // A disabled picker reports no value; the assignment stays as it was.
      assignedAgentId: canAssign ? (values.assignedAgentId ?? '') : startingAgent,
      customFields: values.customFields.filter(
        (row) => row.label.trim() !== '' || row.value.trim() !== '',
      ),
    };
    if (!editing) {
      // The service checks duplicates; the obvious mistakes are caught before sending.
      const problem = customerValidationError(cleaned, []);
      const placed = problem ? placeFailure(problem) : null;
      if (placed?.field) {
        setError(placed.field, { message: placed.message }, { shouldFocus: true });
        return;
      }
    }
    try {
      await onSave(cleaned);
    } catch (error) {
      const placed = placeFailure(saveFailureMessage(error));
      // Only fields the form shows can carry the message; the rest goes under the fields.
      if (placed.field && (placed.field !== 'note' || !editing)) {
        setError(placed.field, { message: placed.message }, { shouldFocus: true });
      } else {
        setFailure(placed.message);
      }
    }
  });

  const removeRow = (index: number) => {
    if (rows.fields.length === 1) rows.update(0, EMPTY_ROW());
    else rows.remove(index);
  };

  return (
    <DialogContent
      className="flex max-h-[calc(100vh-4rem)] max-w-2xl flex-col p-0"
      onInteractOutside={(event) => {
        if (isSubmitting) event.preventDefault();
      }}
    >
      <div className="flex items-start justify-between gap-4 border-b border-line px-6 py-4">
        <div className="min-w-0">
          <DialogTitle>{editing ? 'Edit customer' : 'Create customer'}</DialogTitle>
          <DialogDescription className="mt-0.5">
            {editing ? customer?.phone : 'New customer profile'}
          </DialogDescription>
        </div>
        <DialogClose asChild>
          <Button variant="ghost" size="icon-sm" aria-label="Close customer form">
            <X aria-hidden />
          </Button>
        </DialogClose>
      </div>

      <form
        noValidate
        onSubmit={(event) => void submit(event)}
        className="flex min-h-0 flex-1 flex-col"
      >
        <div className="scrollbar-thin flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-6 py-5">
          <div className="grid gap-4 sm:grid-cols-2">
            <FormField label="First name" required error={errors.firstName?.message}>
              <Input autoFocus autoComplete="off" {...register('firstName')} />
            </FormField>
            <FormField label="Last name">
              <Input autoComplete="off" {...register('lastName')} />
            </FormField>
            <FormField label="Phone" required error={errors.phone?.message}>
              <Input type="tel" autoComplete="off" {...register('phone')} />
            </FormField>
            <FormField label="Email" error={errors.email?.message}>
              <Input type="email" autoComplete="off" {...register('email')} />
            </FormField>
            <FormField label="Status" error={errors.status?.message}>
              <Select {...register('status')}>
                {CUSTOMER_STATUSES.map((status) => (
                  <option key={status} value={status}>
                    {status}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField
              label="Assigned agent"
              error={errors.assignedAgentId?.message}
              hint={canAssign ? undefined : 'You cannot change who is assigned.'}
            >
              <Select disabled={!canAssign} {...register('assignedAgentId')}>
                <option value="">Unassigned</option>
                {agents.map((agent) => (
                  <option key={agent.value} value={agent.value}>
                    {agent.label}
                  </option>
                ))}
              </Select>
            </FormField>
          </div>

          <fieldset className="min-w-0">
            <legend className="text-sm font-medium text-fg-primary">Tags</legend>
            {tags.length === 0 ? (
              <p className="mt-1.5 text-sm text-fg-secondary">No tags defined.</p>
            ) : (
              <div className="mt-2 flex flex-wrap gap-2">
                {tags.map((tag) => (
                  <label
                    key={tag.id}
                    style={tagTint(tag.color)}
                    className={cn(
                      'inline-flex cursor-pointer items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-medium has-[:focus-visible]:ring-2 has-[:focus-visible]:ring-focus',
                      tagInk,
                    )}
                  >
                    <input
                      type="checkbox"
                      value={tag.id}
                      className="size-3.5 accent-current"
                      {...register('tagIds')}
                    />
                    {tag.label}
                  </label>
                ))}
              </div>
            )}
          </fieldset>

          {editing ? null : (
            <FormField label="Opening note" error={errors.note?.message}>
              <Textarea rows={3} {...register('note')} />
            </FormField>
          )}

          <fieldset className="min-w-0">
            <legend className="text-sm font-medium text-fg-primary">Custom fields</legend>
            <div className="mt-2 flex flex-col gap-2">
              {rows.fields.map((row, index) => {
                const labelError = errors.customFields?.[index]?.label?.message;
                const errorId = `custom-field-${row.id}-error`;
                return (
                  <div key={row.id}>
                    <div className="flex items-center gap-2">
                      <Input
                        placeholder="Label"
                        aria-label={`Custom field ${index + 1} label`}
                        maxLength={CUSTOM_FIELD_LABEL_MAX}
                        aria-invalid={labelError ? true : undefined}
                        aria-describedby={labelError ? errorId : undefined}
                        {...register(`customFields.${index}.label`, {
                          // A value nobody can name later is no use: it needs a label.
                          validate: (label, all) =>
                            label.trim() !== '' ||
                            (all.customFields[index]?.value ?? '').trim() === '' ||
                            `Custom field ${index + 1} needs a label.`,
                        })}
                      />
                      <Input
                        placeholder="Value"
                        aria-label={`Custom field ${index + 1} value`}
                        maxLength={CUSTOM_FIELD_VALUE_MAX}
                        {...register(`customFields.${index}.value`)}
                      />
                      <Button
                        variant="ghost"
                        size="icon-sm"
                        aria-label={`Remove custom field ${index + 1}`}
                        onClick={() => removeRow(index)}
                      >
                        <Trash2 aria-hidden />
                      </Button>
                    </div>
                    {labelError ? (
                      <p id={errorId} role="alert" className="mt-1 text-[0.8125rem] text-danger">
                        {labelError}
                      </p>
                    ) : null}
                  </div>
                );
              })}
            </div>
            <Button
              variant="ghost"
              size="sm"
              className="mt-2"
              onClick={() => rows.append(EMPTY_ROW())}
            >
              <Plus aria-hidden />
              Add field
            </Button>
          </fieldset>

          <InlineErrorBanner message={failure} />
        </div>

        <FormActions className="px-6 pb-5">
          <Button variant="secondary" onClick={onClose} disabled={isSubmitting}>
            Cancel
          </Button>
          <Button type="submit" variant="primary" disabled={isSubmitting}>
            {isSubmitting ? 'Saving' : 'Save customer'}
          </Button>
        </FormActions>
      </form>
    </DialogContent>
  );
}
