// The customer form: a modal used to create a customer and to edit one, from the list, the
// detail screen and the inbox. It collects values and hands them to its owner's save.
import { Plus, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { useFieldArray, useForm } from 'react-hook-form';
import { Button } from '@/components/button';
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogTitle,
} from '@/components/dialog';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import type { AgentOption } from '@/features/customers/agent-directory';
import { customerValidationError } from '@/features/customers/mappers';
import { saveFailureMessage } from '@/features/customers/slice';
import { tagTint } from '@/features/customers/tag-chip';
import {
  CUSTOMER_STATUSES,
  type Customer,
  type CustomerFormValues,
  type Tag,
} from '@/features/customers/types';

const EMPTY_ROW = () => ({ label: '', value: '' });
const CITY_ROW = () => ({ label: 'City', value: '' });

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

/** Which field a validation message belongs to, so it shows beside that field. */
function fieldOf(message: string): keyof CustomerFormValues | null {
  if (message.startsWith('First name')) return 'firstName';
  if (message.startsWith('Phone') || message.includes('phone number')) return 'phone';
  if (message.includes('email')) return 'email';
  return null;
}

export interface CustomerFormProps {
  open: boolean;
  /** The customer being edited; absent to create one. */
  customer?: Customer | null;
  tags: readonly Tag[];
  agents: readonly AgentOption[];
  onClose: () => void;
  /** Resolves when saved; a rejection's message is shown in the form. */
  onSave: (values: CustomerFormValues) => Promise<unknown>;
}

export function CustomerForm({ open, ...props }: CustomerFormProps) {
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : props.onClose())}>
      {/* Mounted per opening, so every opening starts from the customer's current values. */}
      {open ? <CustomerFormContent {...props} /> : null}
    </Dialog>
  );
}

function CustomerFormContent({
  customer,
  tags,
  agents,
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
  const rows = useFieldArray({ control, name: 'customFields' });

  const submit = handleSubmit(async (values) => {
    setFailure(null);
    const cleaned: CustomerFormValues = {
      ...values,
      customFields: values.customFields.filter(
        (row) => row.label.trim() !== '' || row.value.trim() !== '',
      ),
    };
    if (!editing) {
      // The service checks duplicates; the obvious mistakes are caught before sending.
      const problem = customerValidationError(cleaned, []);
      const field = problem ? fieldOf(problem) : null;
      if (problem && field) {
        setError(field, { message: problem }, { shouldFocus: true });
        return;
      }
    }
    try {
      await onSave(cleaned);
    } catch (error) {
      const message = saveFailureMessage(error);
      const field = fieldOf(message);
      if (field) setError(field, { message }, { shouldFocus: true });
      else setFailure(message);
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
            <FormField label="Status">
              <Select {...register('status')}>
                {CUSTOMER_STATUSES.map((status) => (
                  <option key={status} value={status}>
                    {status}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField label="Assigned agent">
              <Select {...register('assignedAgentId')}>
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
                    className="inline-flex cursor-pointer items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-medium has-[:focus-visible]:ring-2 has-[:focus-visible]:ring-focus"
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
            <FormField label="Opening note">
              <Textarea rows={3} {...register('note')} />
            </FormField>
          )}

          <fieldset className="min-w-0">
            <legend className="text-sm font-medium text-fg-primary">Custom fields</legend>
            <div className="mt-2 flex flex-col gap-2">
              {rows.fields.map((row, index) => (
                <div key={row.id} className="flex items-center gap-2">
                  <Input
                    placeholder="Label"
                    aria-label={`Custom field ${index + 1} label`}
                    {...register(`customFields.${index}.label`)}
                  />
                  <Input
                    placeholder="Value"
                    aria-label={`Custom field ${index + 1} value`}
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
              ))}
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
