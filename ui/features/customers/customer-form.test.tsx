import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ApiError } from '@/core/api-client';
import { CustomerForm, placeFailure } from '@/features/customers/customer-form';
import { customerFromWire } from '@/features/customers/mappers';
import type { CustomerFormValues } from '@/features/customers/types';

const amina = customerFromWire({
  id: 'c1',
  display_name: 'Amina Wanjiku',
  primary_phone: '+254712345678',
  primary_email: 'amina@example.co.ke',
  assigned_membership_id: 'm-1',
  lifecycle_status: 'vip',
  tag_ids: ['t-1'],
  created_at: '2026-01-01T00:00:00Z',
});

function renderForm(
  onSave: (values: CustomerFormValues) => Promise<unknown>,
  customer: typeof amina | null = null,
  canAssign = true,
) {
  const onClose = vi.fn();
  render(
    <CustomerForm
      open
      customer={customer}
      tags={[
        { id: 't-1', label: 'VIP', color: '#b7790d' },
        { id: 't-2', label: 'Wholesale', color: '#2563eb' },
      ]}
      agents={[{ value: 'm-1', label: 'Kiprono Kibet' }]}
      canAssign={canAssign}
      onClose={onClose}
      onSave={onSave}
    />,
  );
  return { dialog: screen.getByRole('dialog'), onClose, user: userEvent.setup() };
}

describe('customer form', () => {
  it('edits: starts from the customer, keeps one custom-field row, drops blank ones', async () => {
    const onSave = vi.fn(async () => undefined);
    const { dialog, user } = renderForm(onSave, amina);
    expect(dialog).toHaveAccessibleName('Edit customer');
    expect(within(dialog).getByText('+254712345678')).toBeVisible();
    expect(within(dialog).queryByLabelText('Opening note')).toBeNull();
    expect(within(dialog).getByLabelText('Status')).toHaveValue('vip');
    expect(within(dialog).getByLabelText('Assigned agent')).toHaveValue('m-1');
    expect(within(dialog).getByLabelText('VIP')).toBeChecked();
    expect(within(dialog).getByLabelText('Custom field 1 label')).toHaveValue('City');

    // Removing the only row leaves one empty row.
    await user.click(within(dialog).getByRole('button', { name: 'Remove custom field 1' }));
    expect(within(dialog).getByLabelText('Custom field 1 label')).toHaveValue('');
    await user.click(within(dialog).getByRole('button', { name: 'Add field' }));
    await user.type(within(dialog).getByLabelText('Custom field 2 label'), 'Size');
    await user.type(within(dialog).getByLabelText('Custom field 2 value'), 'L');
    await user.click(within(dialog).getByLabelText('Wholesale'));
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));

    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({
        firstName: 'Amina Wanjiku',
        tagIds: ['t-1', 't-2'],
        customFields: [{ label: 'Size', value: 'L' }],
      }),
    );
  });

  it('shows "Saving" while the owner saves, then the reason it failed', async () => {
    let fail: (error: unknown) => void = () => undefined;
    const { dialog, user } = renderForm(() => new Promise((_, reject) => (fail = reject)), amina);
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));
    expect(within(dialog).getByRole('button', { name: 'Saving' })).toBeDisabled();

    fail(new ApiError(409, 'This record changed elsewhere.'));
    expect(await within(dialog).findByText('This record changed elsewhere.')).toBeVisible();
    expect(within(dialog).getByRole('button', { name: 'Save customer' })).toBeEnabled();
  });

  it.each([
    [
      new ApiError(0, 'backend_unavailable'),
      'Could not reach the service. Check your connection and try again.',
    ],
    [
      new ApiError(503, 'Service Unavailable'),
      'The service is temporarily unavailable. Please try again.',
    ],
    ['not an error', 'Customer could not be saved.'],
  ])('explains a failure of %s', async (failure, message) => {
    const { dialog, user } = renderForm(() => Promise.reject(failure), amina);
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(message);
  });

  it('puts a phone refusal under the phone field', async () => {
    const { dialog, user } = renderForm(
      () => Promise.reject(new Error('A customer with this phone number already exists.')),
      amina,
    );
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));
    expect(await within(dialog).findByLabelText(/^Phone/)).toHaveAttribute('aria-invalid', 'true');
    expect(within(dialog).getByLabelText(/^Phone/)).toHaveAccessibleDescription(
      'A customer with this phone number already exists.',
    );
  });

  it('asks for a label for a custom field that has a value, and saves nothing', async () => {
    const onSave = vi.fn(async () => undefined);
    const { dialog, user } = renderForm(onSave);
    await user.type(within(dialog).getByLabelText(/^First name/), 'Baraka');
    await user.type(within(dialog).getByLabelText(/^Phone/), '712 000 333');
    await user.clear(within(dialog).getByLabelText('Custom field 1 label'));
    await user.type(within(dialog).getByLabelText('Custom field 1 value'), 'Kisumu');
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));

    const label = within(dialog).getByLabelText('Custom field 1 label');
    expect(label).toHaveAttribute('aria-invalid', 'true');
    expect(label).toHaveAccessibleDescription('Custom field 1 needs a label.');
    expect(onSave).not.toHaveBeenCalled();

    await user.type(label, 'Town');
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({ customFields: [{ label: 'Town', value: 'Kisumu' }] }),
    );
  });

  it('without the right to assign, keeps the agent as it was', async () => {
    const onSave = vi.fn(async () => undefined);
    const { dialog, user } = renderForm(onSave, amina, false);
    expect(within(dialog).getByLabelText('Assigned agent')).toBeDisabled();
    await user.click(within(dialog).getByRole('button', { name: 'Save customer' }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ assignedAgentId: 'm-1' }));
  });

  it.each([
    [
      'primary_phone: must be a phone number with 8 to 15 digits, such as +254712345678',
      'phone',
      'Phone must be a phone number with 8 to 15 digits, such as +254712345678',
    ],
    ['display_name: is required', 'firstName', 'Name is required'],
    [
      'assigned_membership_id: is not an active member of this organization',
      'assignedAgentId',
      'Assigned agent is not an active member of this organization',
    ],
    ['tag_ids: holds an unknown tag: t-9', null, 'Tags holds an unknown tag: t-9'],
    ['Enter a valid email address.', 'email', 'Enter a valid email address.'],
    [
      'custom_fields[1].value: must be at most 500 characters',
      null,
      'Custom field 2 value must be at most 500 characters',
    ],
    ['Customer not found', null, 'Customer not found'],
  ])('places %j', (detail, field, message) => {
    expect(placeFailure(detail)).toEqual({ field, message });
  });

  it('closes with Escape and with its close button', async () => {
    const { onClose, user } = renderForm(async () => undefined);
    await user.keyboard('{Escape}');
    await user.click(screen.getByRole('button', { name: 'Close customer form' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
