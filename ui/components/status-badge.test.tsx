import { render, screen } from '@testing-library/react';
import { StatusBadge, statusTone } from './status-badge';

describe('status badge', () => {
  it.each([
    ['success', ['active', 'enabled', 'success', 'delivered', 'resolved', 'completed']],
    ['info', ['open', 'in_progress', 'scheduled', 'queued']],
    ['warning', ['pending', 'waiting', 'paused']],
    ['error', ['failed', 'error', 'overdue']],
    ['neutral', ['draft', 'archived', 'disabled', 'closed', 'cancelled', 'neutral']],
    // Keys nobody listed, including ones that only look like object members.
    ['neutral', ['awaiting_payment', 'constructor', 'toString', 'ACTIVE', '']],
  ])('reads %s for %j', (tone, keys) => {
    for (const key of keys) expect(statusTone(key), key).toBe(tone);
  });

  it('shows the key as capitalised words in its tone', () => {
    render(<StatusBadge status="in_progress" />);
    const badge = screen.getByText('In progress').parentElement;
    expect(badge).toHaveAttribute('data-tone', 'info');
    expect(badge?.className).toContain('from_var(--status-info)');
  });

  it('reads an unknown key as its words in the neutral tone', () => {
    render(<StatusBadge status="awaiting_payment" />);
    expect(screen.getByText('Awaiting payment').parentElement).toHaveAttribute(
      'data-tone',
      'neutral',
    );
  });

  it('prefers a given label, capitalised, and keeps the tone of the key', () => {
    render(<StatusBadge status="failed" label="send failed" dot />);
    expect(screen.getByText('Send failed').parentElement).toHaveAttribute('data-tone', 'error');
  });
});
