import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { BulkVariantEditor, type BulkVariantEditorProps } from './bulk-variant-editor';

const product: BulkVariantEditorProps['product'] = {
  name: 'Linen Sofa',
  currency: 'KES',
  variants: [
    { id: 'blue', name: 'Blue', sku: 'SOFA-BL', price: 250, stock: 4 },
    { id: 'green', name: 'Green', sku: '', price: 300, stock: 0 },
    { id: 'red', name: 'Red', sku: 'SOFA-RD', price: 0, stock: 7 },
  ],
};

function renderEditor(onSave = vi.fn<BulkVariantEditorProps['onSave']>().mockResolvedValue()) {
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(<BulkVariantEditor product={product} onSave={onSave} onClose={onClose} />);
  return { user, onSave, onClose };
}

const cell = (name: string) => screen.getByRole('gridcell', { name: new RegExp(`^${name}:`) });
/** What a cell shows, read from its name ("Price of Blue: 250"). */
const valueOf = (name: string) => {
  const shown = cell(name)
    .getAttribute('aria-label')!
    .slice(name.length + 2);
  return shown === 'empty' ? '' : shown;
};
const prices = () => ['Blue', 'Green', 'Red'].map((v) => valueOf(`Price of ${v}`));

async function select(user: UserEvent, from: string, to: string) {
  await user.click(cell(from));
  await user.keyboard('{Shift>}');
  await user.click(cell(to));
  await user.keyboard('{/Shift}');
}

/** Types into a cell as a user would: double-click, replace the text, Enter (unless left open). */
async function enter(user: UserEvent, name: string, text: string, { open = false } = {}) {
  await user.dblClick(cell(name));
  const input = within(cell(name)).getByRole('textbox', { name });
  await user.clear(input);
  await user.type(input, open ? text : `${text}{Enter}`);
}

const save = (user: UserEvent) => user.click(screen.getByRole('button', { name: 'Save changes' }));

describe('bulk variant editor', () => {
  it('opens on the first variant’s price, each variant with its SKU', () => {
    renderEditor();
    const dialog = screen.getByRole('dialog', { name: 'Bulk edit variants — Linen Sofa' });
    expect(dialog).toHaveTextContent(
      'Click a cell to select it, drag to select a range, and use copy/paste (Ctrl+C / Ctrl+V), drag-to-fill, or Ctrl+Z to undo.',
    );
    expect(
      within(dialog)
        .getAllByRole('columnheader')
        .map((h) => h.textContent),
    ).toEqual(['Variant', 'Price (KES)', 'Stock']);
    expect(cell('Price of Blue')).toHaveFocus();
    expect(screen.getAllByRole('gridcell', { selected: true })).toEqual([cell('Price of Blue')]);
    expect(screen.getByText('SOFA-RD')).toBeInTheDocument();
  });

  it('copies a 2×2 selection row by row as tab-separated text', async () => {
    const { user } = renderEditor();
    await select(user, 'Price of Blue', 'Stock of Green');
    // The platform's copy with nothing selected on the page; user-event only copies selections.
    const setData = vi.fn();
    const taken = !fireEvent.copy(document.activeElement!, { clipboardData: { setData } });
    expect(taken).toBe(true);
    expect(setData).toHaveBeenCalledWith('text/plain', '250\t4\t300\t0');
  });

  it.each([
    ['one value into every cell', '5', ['5', '5', '5']],
    ['values repeated from the first', '1\t2', ['1', '2', '1']],
    ['nothing when a value is not a number', '7\t1x', ['250', '300', '0']],
  ])('pastes %s, as one step', async (_, text, expected) => {
    const { user } = renderEditor();
    await select(user, 'Price of Blue', 'Price of Red');
    await user.paste(text);
    expect(prices()).toEqual(expected);
    await user.keyboard('{Control>}z{/Control}');
    expect(prices()).toEqual(['250', '300', '0']);
  });

  it('fills down from the anchor by its handle and takes the fill back in one undo', async () => {
    const { user } = renderEditor();
    const handle = cell('Price of Blue').querySelector('[data-fill-handle]')!;
    await user.pointer([
      { keys: '[MouseLeft>]', target: handle },
      { target: cell('Price of Green') },
      { target: cell('Price of Red') },
      { keys: '[/MouseLeft]' },
    ]);
    expect(prices()).toEqual(['250', '250', '250']);
    expect(screen.getAllByRole('gridcell', { selected: true })).toHaveLength(3);
    await user.keyboard('{Control>}z{/Control}');
    expect(prices()).toEqual(['250', '300', '0']);
    await user.keyboard('{Control>}{Shift>}Z{/Shift}{/Control}');
    expect(prices()).toEqual(['250', '250', '250']);
  });

  it('empties a cell by Delete and saves it as 0', async () => {
    const { user, onSave, onClose } = renderEditor();
    await user.keyboard('{Delete}');
    expect(valueOf('Price of Blue')).toBe('');
    await save(user);
    expect(onSave).toHaveBeenCalledWith([{ variantId: 'blue', price: 0 }]);
    expect(onClose).toHaveBeenCalled();
  });

  it('puts a cell back by Escape without closing the dialog, and Space clears it', async () => {
    const { user, onClose } = renderEditor();
    await user.keyboard('9{Escape}');
    expect(valueOf('Price of Blue')).toBe('250');
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard('{ArrowDown} {Escape}');
    expect(valueOf('Price of Green')).toBe('');
    await user.keyboard('{Control>}z{/Control}');
    expect(valueOf('Price of Green')).toBe('300');
  });

  it.each([
    ['nothing changed', [], 'No changes to save.'],
    [
      'a negative price',
      [['Price of Green', '-1']],
      'Enter a valid non-negative price for "Green".',
    ],
    [
      'a third decimal',
      [['Price of Red', '12.345']],
      'Enter a valid non-negative price for "Red".',
    ],
    [
      'a price that is not a number',
      [['Price of Red', '12a']],
      'Enter a valid non-negative price for "Red".',
    ],
    [
      'a negative stock',
      [['Stock of Red', '-3']],
      'Enter a valid non-negative stock quantity for "Red".',
    ],
    [
      'part of a unit',
      [['Stock of Blue', '2.5']],
      'Enter a whole-number stock quantity for "Blue".',
    ],
    [
      'two faults: the first variant’s',
      [
        ['Price of Red', '-1'],
        ['Stock of Green', '1.5'],
      ],
      'Enter a whole-number stock quantity for "Green".',
    ],
  ])('sends nothing for %s', async (_, edits, message) => {
    const { user, onSave } = renderEditor();
    for (const [name, text] of edits) await enter(user, name!, text!);
    await save(user);
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(onSave).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Dismiss error' }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('sends only the changed variants, each with only what changed, and closes', async () => {
    let finish = () => {};
    const onSave = vi.fn<BulkVariantEditorProps['onSave']>(
      () => new Promise<void>((resolve) => (finish = resolve)),
    );
    const { user, onClose } = renderEditor(onSave);
    await enter(user, 'Stock of Green', '9');
    await enter(user, 'Price of Blue', '250.00');
    // Still typing when Save is pressed: leaving the cell keeps the text.
    await enter(user, 'Price of Red', '1499.50', { open: true });
    await save(user);
    expect(onSave).toHaveBeenCalledWith([
      { variantId: 'green', stock: 9 },
      { variantId: 'red', price: 1499.5 },
    ]);
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    finish();
    await vi.waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
  });

  it('keeps the entries when the save fails, ready to try again', async () => {
    const onSave = vi
      .fn<BulkVariantEditorProps['onSave']>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce();
    const { user, onClose } = renderEditor(onSave);
    await enter(user, 'Stock of Red', '3');
    await save(user);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Failed to update variants. Please try again.',
    );
    expect(valueOf('Stock of Red')).toBe('3');
    expect(onClose).not.toHaveBeenCalled();
    await save(user);
    expect(onSave).toHaveBeenLastCalledWith([{ variantId: 'red', stock: 3 }]);
    await vi.waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
  });

  it('undoes the 19 most recent of 25 edits, then redoes', async () => {
    const { user } = renderEditor();
    for (let n = 1; n <= 25; n++) {
      // A digit starts editing the anchor; Tab keeps it and Shift+Tab comes back.
      await user.keyboard(`${n}{Tab}{Shift>}{Tab}{/Shift}`);
    }
    expect(valueOf('Price of Blue')).toBe('25');
    for (let n = 0; n < 25; n++) await user.keyboard('{Control>}z{/Control}');
    expect(valueOf('Price of Blue')).toBe('6');
    await user.keyboard('{Control>}{Shift>}z{/Shift}{/Control}');
    expect(valueOf('Price of Blue')).toBe('7');
  });

  it('hands the keys back by Ctrl+Alt+. and takes them again on a click', async () => {
    const { user } = renderEditor();
    await user.keyboard('{Control>}{Alt>}.{/Alt}{/Control}');
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(cell('Price of Blue')).toHaveAttribute('aria-selected', 'true');
    await user.click(cell('Stock of Blue'));
    // Holding the keys, the grid keeps Tab at its last column.
    await user.keyboard('{Tab}');
    expect(cell('Stock of Blue')).toHaveFocus();
    // Keys reach the grid wherever the focus is while it holds them.
    screen.getByRole('button', { name: 'Cancel' }).focus();
    await user.keyboard('{ArrowDown}');
    expect(cell('Stock of Green')).toHaveAttribute('aria-selected', 'true');
  });
});
