import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useForm } from 'react-hook-form';
import { DataGrid } from './data-grid';
import type { GridColumn } from './types';

interface Item {
  id: string;
  name: string;
}

type Values = { items: Record<string, { price: number | string; stock: number | string }> };

const columns: GridColumn<Item>[] = [
  { id: 'name', header: 'Item', width: 200, render: (item) => item.name },
  {
    id: 'price',
    header: 'Price',
    editor: { name: 'Price', type: 'number', field: (item) => `items.${item.id}.price` },
  },
  {
    id: 'stock',
    header: 'Stock',
    editor: { name: 'Stock', type: 'number', field: (item) => `items.${item.id}.stock` },
  },
];

const itemsOf = (count: number): Item[] =>
  Array.from({ length: count }, (_, i) => ({ id: `i${i + 1}`, name: `Row ${i + 1}` }));

function Harness({ items, multiColumn }: { items: Item[]; multiColumn?: boolean }) {
  const form = useForm<Values>({
    defaultValues: {
      items: Object.fromEntries(items.map((item, i) => [item.id, { price: i * 10, stock: i }])),
    },
  });
  return (
    <div>
      <button type="button">Before</button>
      <DataGrid
        label="Items"
        rows={items}
        columns={columns}
        rowKey={(item) => item.id}
        rowLabel={(item) => item.name}
        form={form}
        multiColumnSelection={multiColumn}
      />
      <button type="button">After</button>
    </div>
  );
}

const cell = (name: string) => screen.getByRole('gridcell', { name: new RegExp(`^${name}:`) });
const selectedNames = () =>
  screen
    .getAllByRole('gridcell', { selected: true })
    .map((element) => element.getAttribute('aria-label')!.split(':')[0]);

describe('data grid', () => {
  it('names its cells, marks what may not be edited and starts at the first editable cell', () => {
    render(<Harness items={itemsOf(2)} />);
    const grid = screen.getByRole('grid', { name: 'Items' });
    expect(
      within(grid)
        .getAllByRole('columnheader')
        .map((h) => h.textContent),
    ).toEqual(['Item', 'Price', 'Stock']);
    expect(screen.getByRole('gridcell', { name: 'Price of Row 2: 10' })).toBeInTheDocument();
    expect(screen.getByText('Row 1').closest('[role="gridcell"]')).toHaveAttribute(
      'aria-readonly',
      'true',
    );
    // Only the anchor takes the Tab stop.
    expect(cell('Price of Row 1')).toHaveAttribute('tabindex', '0');
    expect(cell('Stock of Row 1')).toHaveAttribute('tabindex', '-1');
    expect(selectedNames()).toEqual(['Price of Row 1']);
  });

  it.each([
    ['down', '{ArrowDown}', 'Price of Row 2'],
    ['left into a column without cells', '{ArrowLeft}', 'Price of Row 1'],
    ['up at the top', '{ArrowUp}', 'Price of Row 1'],
    ['to the last row with Ctrl', '{Control>}{ArrowDown}{/Control}', 'Price of Row 4'],
    ['right by Tab', '{Tab}', 'Stock of Row 1'],
    ['not past the last column', '{Tab}{ArrowRight}', 'Stock of Row 1'],
    ['back by Shift+Tab', '{Tab}{Shift>}{Tab}{/Shift}', 'Price of Row 1'],
    ['down after an edit by Enter', '{Enter}{Enter}', 'Price of Row 2'],
    [
      'up after an edit by Shift+Enter',
      '{ArrowDown}{Enter}{Shift>}{Enter}{/Shift}',
      'Price of Row 1',
    ],
  ])('moves the anchor %s', async (_, keys, expected) => {
    const user = userEvent.setup();
    render(<Harness items={itemsOf(4)} />);
    await user.click(cell('Price of Row 1'));
    await user.keyboard(keys);
    expect(cell(expected)).toHaveFocus();
    expect(selectedNames()).toEqual([expected]);
  });

  it.each([
    [false, ['Price of Row 1', 'Price of Row 2', 'Price of Row 3']],
    [true, ['Price of Row 1', 'Stock of Row 1', 'Price of Row 2', 'Stock of Row 2']],
  ])('grows a selection by Shift and the mouse (across columns: %s)', async (multi, expected) => {
    const user = userEvent.setup();
    render(<Harness items={itemsOf(4)} multiColumn={multi} />);
    await user.click(cell('Price of Row 1'));
    // Dragging to the stock of the second row stays in the price column unless columns may mix.
    await user.pointer([
      { keys: '[MouseLeft>]', target: cell('Price of Row 1') },
      { target: cell('Stock of Row 2') },
      { keys: '[/MouseLeft]' },
    ]);
    if (!multi) await user.keyboard('{Shift>}{ArrowDown}{/Shift}');
    expect(selectedNames()).toEqual(expected);
    expect(cell('Price of Row 1')).toHaveFocus();
  });

  it('hands the focus on by Ctrl+Alt+. and Ctrl+Alt+, and then leaves the keys alone', async () => {
    const user = userEvent.setup();
    render(<Harness items={itemsOf(3)} />);
    await user.click(cell('Price of Row 1'));
    await user.keyboard('{Control>}{Alt>}.{/Alt}{/Control}');
    expect(screen.getByRole('button', { name: 'After' })).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(selectedNames()).toEqual(['Price of Row 1']);
    await user.click(cell('Stock of Row 2'));
    await user.keyboard('{Control>}{Alt>},{/Alt}{/Control}');
    expect(screen.getByRole('button', { name: 'Before' })).toHaveFocus();
    // Tab enters at the anchor and, with no cell further on, leaves: the grid is no trap.
    await user.keyboard('{Tab}');
    expect(cell('Stock of Row 2')).toHaveFocus();
    await user.keyboard('{Tab}');
    expect(screen.getByRole('button', { name: 'After' })).toHaveFocus();
  });

  it('draws only rows near the view, and always the anchor’s', async () => {
    // jsdom lays nothing out: the scroll area is said to be 200 px tall and 800 px wide.
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(200);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
    const user = userEvent.setup();
    render(<Harness items={itemsOf(500)} />);
    const drawnRows = () => screen.getAllByRole('row').length - 1;
    expect(drawnRows()).toBeGreaterThan(4);
    expect(drawnRows()).toBeLessThan(20);
    expect(screen.getByRole('grid')).toHaveAttribute('aria-rowcount', '501');

    await user.click(cell('Price of Row 1'));
    await user.keyboard('{Control>}{ArrowDown}{/Control}');
    expect(cell('Price of Row 500')).toHaveFocus();
    expect(screen.getByText('Row 500')).toBeInTheDocument();
    expect(drawnRows()).toBeLessThan(21);
  });
});
