import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ConfirmDialog } from './confirm-dialog';
import { FormField } from './form';
import { Input } from './input';

describe('form field', () => {
  it('labels the control and links it to its hint', () => {
    render(
      <FormField label="WhatsApp number" hint="International format." required>
        <Input />
      </FormField>,
    );
    const input = screen.getByRole('textbox', { name: 'WhatsApp number (required)' });
    expect(input).not.toHaveAttribute('aria-invalid');
    expect(input).toHaveAccessibleDescription('International format.');
  });

  it('shows the error instead of the hint and marks the control invalid', () => {
    render(
      <FormField label="Email" hint="Work address." error="Enter a valid email address.">
        <Input />
      </FormField>,
    );
    const input = screen.getByRole('textbox', { name: 'Email' });
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input).toHaveAccessibleDescription('Enter a valid email address.');
    expect(screen.getByRole('alert')).toHaveTextContent('Enter a valid email address.');
    expect(screen.queryByText('Work address.')).not.toBeInTheDocument();
  });
});

describe('confirmation dialog', () => {
  const base = {
    open: true,
    title: 'Archive Njeri Mwangi?',
    description: 'You can restore the customer later.',
    confirmLabel: 'Archive',
  };

  it('asks the owner to close and never closes itself', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ConfirmDialog {...base} destructive onConfirm={onConfirm} onCancel={onCancel} />);
    const dialog = screen.getByRole('dialog', { name: 'Archive Njeri Mwangi?' });
    expect(dialog).toHaveAccessibleDescription('You can restore the customer later.');

    await user.click(screen.getByRole('button', { name: 'Archive' }));
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(dialog).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it('holds both buttons and Escape while busy', async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    render(
      <ConfirmDialog {...base} cancelLabel="Keep" busy onConfirm={vi.fn()} onCancel={onCancel} />,
    );
    expect(screen.getByRole('button', { name: 'Keep' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Archive' })).toBeDisabled();
    await user.keyboard('{Escape}');
    expect(onCancel).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });
});
