// The stock dialog of the list and of the detail: a new total, saved against the stock it
// shows. For a product with variants it sets one variant's stock (the product's is their sum).
// A refusal (somebody changed the stock meanwhile, a fraction, a total below zero) keeps the
// dialog open with the service's reason and the entry as typed.
import { useId, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select } from '@/components/input';
import { groupDigits } from '@/components/count';
import { readStockEntry } from '@/features/products/mappers';
import type { Product, StockOutcome, StockRequest } from '@/features/products/types';

export interface StockDialogProps {
  /** The held product; its stock is read afresh on every render, so a re-read shows at once. */
  product: Product;
  submitLabel: string;
  hint?: string;
  onSave: (request: StockRequest) => Promise<StockOutcome>;
  onClose: () => void;
}

export function StockDialog({ product, submitLabel, hint, onSave, onClose }: StockDialogProps) {
  const hasVariants = product.variants.length > 0;
  const [variantId, setVariantId] = useState('');
  const variant = product.variants.find((held) => held.id === variantId);
  const [entry, setEntry] = useState(hasVariants ? '' : String(product.stock));
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const descriptionId = useId();

  // What the person sees as the current stock, and what the service must still hold.
  const shown = hasVariants ? variant?.stock : product.stock;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (hasVariants && !variant) {
      setMessage('Choose a variant.');
      return;
    }
    const stock = readStockEntry(entry);
    if (typeof stock === 'string') {
      setMessage(stock);
      return;
    }
    setMessage(null);
    setSaving(true);
    const outcome = await onSave({
      stock,
      shown: shown ?? 0,
      ...(variant ? { variantId: variant.id } : {}),
    });
    setSaving(false);
    if (outcome.ok) onClose();
    else setMessage(outcome.message);
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open && !saving) onClose();
      }}
    >
      <DialogContent aria-describedby={descriptionId}>
        <DialogTitle>Update stock — {product.name}</DialogTitle>
        <DialogDescription id={descriptionId} className="mt-1">
          {shown === undefined
            ? 'Choose the variant whose stock you are setting.'
            : `Current stock: ${groupDigits(shown)} ${shown === 1 ? 'unit' : 'units'}.`}
        </DialogDescription>
        <form
          noValidate
          aria-label={`Update stock — ${product.name}`}
          onSubmit={(event) => void submit(event)}
          className="mt-4 flex flex-col gap-4"
        >
          <InlineErrorBanner message={message} onDismiss={() => setMessage(null)} />
          {hasVariants ? (
            <FormField label="Variant" required>
              <Select
                value={variantId}
                onChange={(event) => {
                  setVariantId(event.target.value);
                  const chosen = product.variants.find((held) => held.id === event.target.value);
                  setEntry(chosen ? String(chosen.stock) : '');
                }}
              >
                <option value="">Choose a variant</option>
                {product.variants.map((held) => (
                  <option key={held.id} value={held.id}>
                    {held.name}
                  </option>
                ))}
              </Select>
            </FormField>
          ) : null}
          <FormField label="Stock quantity" required hint={hint}>
            <Input
              type="number"
              min={0}
              step={1}
              inputMode="numeric"
              autoFocus={!hasVariants}
              value={entry}
              onChange={(event) => setEntry(event.target.value)}
            />
          </FormField>
          <div className="flex justify-end gap-2">
            <Button type="button" variant="secondary" onClick={onClose} disabled={saving}>
              Cancel
            </Button>
            <Button type="submit" variant="primary" disabled={saving}>
              {saving ? 'Saving…' : submitLabel}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
