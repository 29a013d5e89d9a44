import { render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { FactList, type FactListLayout } from './fact-list';
import { RelatedRecordsCard } from './related-records-card';

describe('fact list', () => {
  it.each<FactListLayout>(['rows', 'grid'])('pairs each label with its value in %s', (layout) => {
    render(
      <FactList
        layout={layout}
        facts={[
          { key: 'a', label: 'Orders', value: 12 },
          { key: 'b', label: 'Region', value: 'Coast' },
          // Two facts may share a label; they stay two facts.
          { key: 'c', label: 'Region', value: 'Rift Valley' },
        ]}
      />,
    );
    const pairs = screen
      .getAllByRole('term')
      .map((term) => [term.textContent, term.nextElementSibling?.textContent]);
    expect(pairs).toEqual([
      ['Orders', '12'],
      ['Region', 'Coast'],
      ['Region', 'Rift Valley'],
    ]);
    expect(screen.getAllByRole('definition')).toHaveLength(3);
  });
});

describe('related records card', () => {
  const card = (records: { id: string; label: string }[]) =>
    render(
      <MemoryRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        <RelatedRecordsCard
          title="Orders"
          linkTo="/app/orders"
          linkLabel="View all orders"
          emptyTitle="No orders"
          emptyDescription="This customer has not placed any orders."
          records={records}
          renderRow={(record) => <span>{record.label}</span>}
        />
      </MemoryRouter>,
    );

  it('lists the records in the order given, each drawn by the screen', () => {
    card([
      { id: 'o2', label: 'ORD-2' },
      { id: 'o1', label: 'ORD-1' },
    ]);
    expect(screen.getByRole('heading', { name: 'Orders' })).toBeVisible();
    const rows = within(screen.getByRole('list')).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual(['ORD-2', 'ORD-1']);
    expect(screen.queryByText('No orders')).toBeNull();
    expect(screen.getByRole('link', { name: 'View all orders' })).toHaveAttribute(
      'href',
      '/app/orders',
    );
  });

  it('says so when there are none, and still leads to all of them', () => {
    card([]);
    expect(screen.queryByRole('list')).toBeNull();
    expect(screen.getByText('No orders')).toBeVisible();
    expect(screen.getByText('This customer has not placed any orders.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'View all orders' })).toBeVisible();
  });
});
