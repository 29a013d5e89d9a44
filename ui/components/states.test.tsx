import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { InlineErrorBanner } from './inline-error-banner';
import { Inbox } from 'lucide-react';
import { AccessRestrictedState, ConfigurationState, EmptyState, ErrorState } from './states';

describe('states', () => {
  it('names the missing permission in the access-restricted sentence', () => {
    const { rerender } = render(<AccessRestrictedState permissionKey="orders.view" />);
    expect(screen.getByRole('heading', { name: 'Access restricted' })).toBeInTheDocument();
    expect(
      screen.getByText('You need the "orders.view" permission to view this section.'),
    ).toBeInTheDocument();
    rerender(<AccessRestrictedState />);
    expect(screen.getByText("You don't have permission to view this section.")).toBeInTheDocument();
  });

  it('gives error and configuration states their default titles', () => {
    render(
      <>
        <ErrorState />
        <ConfigurationState description="Connect WhatsApp first." />
      </>,
    );
    expect(screen.getByRole('alert')).toHaveTextContent('Corvel CRM could not load this data');
    expect(screen.getByRole('heading', { name: 'Configuration required' })).toBeInTheDocument();
  });
});

describe('empty state', () => {
  it.each([
    ['an element', <Inbox key="icon" data-testid="icon" />],
    ['a component', Inbox],
  ])('draws an icon given as %s', (_kind, icon) => {
    const { container } = render(<EmptyState icon={icon} title="No conversations yet" />);
    expect(container.querySelector('svg.lucide-inbox')).toBeInTheDocument();
  });
});

describe('inline error banner', () => {
  it('shows nothing without a message or field error', () => {
    const { container } = render(<InlineErrorBanner message="" fieldErrors={{}} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('lists field errors politely and can be dismissed', async () => {
    const onDismiss = vi.fn();
    render(
      <InlineErrorBanner
        message="Corvel CRM could not save this customer."
        fieldErrors={{ email: 'Enter a valid email address.' }}
        onDismiss={onDismiss}
      />,
    );
    const banner = screen.getByRole('alert');
    expect(banner).toHaveAttribute('aria-live', 'polite');
    expect(screen.getByRole('listitem')).toHaveTextContent('email: Enter a valid email address.');
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss error' }));
    expect(onDismiss).toHaveBeenCalledOnce();
  });
});
