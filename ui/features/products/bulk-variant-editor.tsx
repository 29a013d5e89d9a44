import { useMemo, useState } from 'react';
import { useForm } from 'react-hook-form';
import { Button } from '@/components/button';
import { DataGrid } from '@/components/data-grid/data-grid';
import type { GridColumn } from '@/components/data-grid/types';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { parseMinor } from '@/core/money';

interface EditedVariant {
  id: string;
  name: string;
  sku: string;
  price: number;
  stock: number;
}

export interface BulkVariantEditorProps {
  product: { name: string; currency: string; variants: EditedVariant[] };
  /** Receives only the variants that changed, each with only what changed; rejects on failure. */
  onSave: (changes: { variantId: string; price?: number; stock?: number }[]) => Promise<void>;
  onClose: () => void;
}

/** A cell holds a number as opened, typed text after editing, and empty text after clearing. */
type CellValue = number | string;

interface EditorValues {
  variants: Record<string, { price: CellValue; stock: CellValue }>;
}

type Checked = { ok: true; price: number; stock: number } | { ok: false; message: string };

const SAVE_FAILED = 'Failed to update variants. Please try again.';

/** Empty text reads as 0; anything else must read as a number, else NaN. */
function numberOf(value: CellValue | undefined): number {
  if (value === undefined) return Number.NaN;
  if (typeof value === 'number') return value;
  const text = value.trim();
  return text === '' ? 0 : Number(text);
}

function checked(
  variant: EditedVariant,
  entry: EditorValues['variants'][string] | undefined,
): Checked {
  const quoted = `"${variant.name}"`;
  const price = numberOf(entry?.price);
  // Prices are exact to the cent: a third decimal is refused like a negative price.
  const cents = Number.isFinite(price) && price >= 0 ? parseMinor(price) : null;
  if (cents === null) {
    return { ok: false, message: `Enter a valid non-negative price for ${quoted}.` };
  }
  const stock = numberOf(entry?.stock);
  if (!Number.isFinite(stock) || stock < 0) {
    return { ok: false, message: `Enter a valid non-negative stock quantity for ${quoted}.` };
  }
  // Stock is counted in whole units.
  if (!Number.isInteger(stock)) {
    return { ok: false, message: `Enter a whole-number stock quantity for ${quoted}.` };
  }
  return { ok: true, price: cents / 100, stock };
}

/**
 * Prices and stock of every variant of one product in a grid, saved together: only what
 * changed is sent, and nothing is sent while an entry is not valid.
 */
export function BulkVariantEditor({ product, onSave, onClose }: BulkVariantEditorProps) {
  const form = useForm<EditorValues>({
    defaultValues: {
      variants: Object.fromEntries(
        product.variants.map((variant) => [
          variant.id,
          { price: variant.price, stock: variant.stock },
        ]),
      ),
    },
  });
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const columns = useMemo(
    (): GridColumn<EditedVariant>[] => [
      {
        id: 'variant',
        header: 'Variant',
        width: 220,
        render: (variant) => (
          <div className="flex min-w-0 flex-col leading-tight">
            <span className="truncate font-medium text-fg-primary">{variant.name}</span>
            {variant.sku ? (
              <span className="truncate font-mono text-xs text-fg-secondary">{variant.sku}</span>
            ) : null}
          </div>
        ),
      },
      {
        id: 'price',
        header: `Price (${product.currency})`,
        width: 160,
        editor: {
          name: 'Price',
          type: 'number',
          field: (variant) => `variants.${variant.id}.price`,
          placeholder: '0.00',
        },
      },
      {
        id: 'stock',
        header: 'Stock',
        width: 140,
        editor: {
          name: 'Stock',
          type: 'number',
          field: (variant) => `variants.${variant.id}.stock`,
          placeholder: '0',
        },
      },
    ],
    [product.currency],
  );

  const save = async () => {
    const entries = form.getValues('variants');
    const changes: { variantId: string; price?: number; stock?: number }[] = [];
    for (const variant of product.variants) {
      const result = checked(variant, entries[variant.id]);
      if (!result.ok) {
        setMessage(result.message);
        return;
      }
      const change: (typeof changes)[number] = { variantId: variant.id };
      if (result.price !== variant.price) change.price = result.price;
      if (result.stock !== variant.stock) change.stock = result.stock;
      if (change.price !== undefined || change.stock !== undefined) changes.push(change);
    }
    if (changes.length === 0) {
      setMessage('No changes to save.');
      return;
    }
    setSaving(true);
    setMessage(null);
    try {
      await onSave(changes);
    } catch {
      setMessage(SAVE_FAILED);
      setSaving(false);
      return;
    }
    onClose();
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        // One save at a time runs to its end; the dialog closes itself when it succeeds.
        if (!open && !saving) onClose();
      }}
    >
      <DialogContent className="flex max-h-[calc(100vh-2rem)] max-w-2xl flex-col">
        <DialogTitle>Bulk edit variants — {product.name}</DialogTitle>
        <DialogDescription>
          Click a cell to select it, drag to select a range, and use copy/paste (Ctrl+C / Ctrl+V),
          drag-to-fill, or Ctrl+Z to undo.
        </DialogDescription>
        <InlineErrorBanner className="mt-4" message={message} onDismiss={() => setMessage(null)} />
        <div className="mt-4 flex min-h-0 flex-col overflow-hidden rounded-lg border border-line">
          <div className="h-2 shrink-0 border-b border-line bg-subtle" />
          <DataGrid
            label={`Variants of ${product.name}`}
            rows={product.variants}
            columns={columns}
            rowKey={(variant) => variant.id}
            rowLabel={(variant) => variant.name}
            form={form}
            multiColumnSelection
            captureWindowKeys
            className="max-h-[360px]"
          />
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <Button disabled={saving} onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save changes'}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
