// The product form, a dialog over the list (create, edit) or the detail (edit). Everything it
// shows reaches the service: on an edit the variants go as the whole new list (with their ids)
// and the membership as the whole set, against the version shown. With variants the stock is
// their sum, shown here but set through each variant.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { Trash2, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { groupDigits } from '@/components/count';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { Input, Select, Textarea } from '@/components/input';
import { refusalText } from '@/core/api-client';
import { useHeldCatalogues } from '@/features/products/held-catalogues';
import {
  AVAILABILITIES,
  newProductFormValues,
  parseVariantEntry,
  priceFromText,
  priceText,
  productFormValuesOf,
  readStockEntry,
  variantStockSum,
} from '@/features/products/mappers';
import type {
  Availability,
  Product,
  ProductFormValues,
  ProductFormVariant,
} from '@/features/products/types';

export interface ProductFormProps {
  /** The product being edited; absent to create one. */
  product?: Product;
  onClose: () => void;
  /** Saves the values; resolves with the service's product, rejects with why it did not. */
  onSave: (values: ProductFormValues) => Promise<Product>;
  onSaved: (product: Product) => void;
}

export function ProductForm({ product, onClose, onSave, onSaved }: ProductFormProps) {
  const catalogues = useHeldCatalogues();
  const [initial] = useState(() =>
    product ? productFormValuesOf(product) : newProductFormValues(),
  );
  const [name, setName] = useState(initial.name);
  const [sku, setSku] = useState(initial.sku);
  const [category, setCategory] = useState(initial.category);
  const [availability, setAvailability] = useState<Availability>(initial.availability);
  const [priceEntry, setPriceEntry] = useState(priceText(initial.price));
  const [stockEntry, setStockEntry] = useState(String(initial.stock));
  const [description, setDescription] = useState(initial.description);
  const [catalogueIds, setCatalogueIds] = useState(initial.catalogueIds);
  const [variants, setVariants] = useState<ProductFormVariant[]>(initial.variants);
  const [variantEntry, setVariantEntry] = useState('');
  const [submitted, setSubmitted] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const price = priceFromText(priceEntry.trim());
  const priceError =
    price === null || price < 0 ? 'Enter a price of at least 0 with at most two decimals.' : null;
  const stock = readStockEntry(stockEntry);
  const hasVariants = variants.length > 0;
  const stockError = !hasVariants && typeof stock === 'string' ? stock : null;
  const nameError = name.trim() === '' ? 'Enter the product name.' : null;
  const skuError = sku.trim() === '' ? 'Enter the SKU.' : null;

  const addVariant = () => {
    const variant = parseVariantEntry(variantEntry, {
      sku,
      price: price ?? 0,
      count: variants.length,
    });
    if (!variant) return;
    setVariants([...variants, variant]);
    setVariantEntry('');
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setSubmitted(true);
    if (nameError || skuError || priceError || stockError || price === null) return;
    setFailure(null);
    setSaving(true);
    try {
      const saved = await onSave({
        name: name.trim(),
        sku: sku.trim(),
        description,
        category: category.trim(),
        price,
        stock: hasVariants ? variantStockSum(variants) : (stock as number),
        availability,
        variants,
        catalogueIds,
      });
      onSaved(saved);
    } catch (error) {
      setFailure(refusalText(error) || 'Product could not be saved.');
      setSaving(false);
    }
  };

  const title = product ? `Edit ${product.name}` : 'Create product';
  const shownError = (error: string | null) => (submitted ? error : null);

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open && !saving) onClose();
      }}
    >
      <DialogContent className="max-h-[calc(100vh-2rem)] max-w-2xl overflow-y-auto">
        <div className="mb-4 flex items-start justify-between gap-4">
          <div>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription className="mt-1">
              Neutral local product placeholder
            </DialogDescription>
          </div>
          <DialogPrimitive.Close asChild>
            <Button variant="ghost" size="icon-sm" aria-label="Close product form">
              <X aria-hidden />
            </Button>
          </DialogPrimitive.Close>
        </div>
        <form
          aria-label={title}
          noValidate
          onSubmit={(event) => void submit(event)}
          className="flex flex-col gap-5"
        >
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Name" required error={shownError(nameError)}>
              <Input value={name} onChange={(event) => setName(event.target.value)} />
            </FormField>
            <FormField label="SKU" required error={shownError(skuError)}>
              <Input
                className="font-mono"
                value={sku}
                onChange={(event) => setSku(event.target.value)}
              />
            </FormField>
            <FormField label="Category">
              <Input value={category} onChange={(event) => setCategory(event.target.value)} />
            </FormField>
            <FormField label="Availability">
              <Select
                value={availability}
                onChange={(event) => setAvailability(event.target.value as Availability)}
              >
                {AVAILABILITIES.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.value}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField label="Price" error={shownError(priceError)}>
              <Input
                type="number"
                min={0}
                step="0.01"
                inputMode="decimal"
                value={priceEntry}
                onChange={(event) => setPriceEntry(event.target.value)}
              />
            </FormField>
            <FormField
              label="Stock"
              error={shownError(stockError)}
              hint={
                hasVariants
                  ? "The sum of the variants' stock; each variant's stock is set with Update stock."
                  : undefined
              }
            >
              <Input
                type="number"
                min={0}
                step={1}
                inputMode="numeric"
                readOnly={hasVariants}
                value={hasVariants ? String(variantStockSum(variants)) : stockEntry}
                onChange={(event) => setStockEntry(event.target.value)}
              />
            </FormField>
            <FormField label="Description" className="md:col-span-2">
              <Textarea
                rows={3}
                value={description}
                onChange={(event) => setDescription(event.target.value)}
              />
            </FormField>
          </div>

          <fieldset className="flex flex-col gap-2">
            <legend className="mb-2 text-sm font-medium text-fg-primary">
              Catalogue membership
            </legend>
            {catalogues.length === 0 ? (
              <p className="text-sm text-fg-secondary">No catalogues yet.</p>
            ) : (
              catalogues.map((catalogue) => (
                <label key={catalogue.id} className="flex items-center gap-2 text-sm">
                  <Checkbox
                    checked={catalogueIds.includes(catalogue.id)}
                    onCheckedChange={(checked) =>
                      setCatalogueIds((ids) =>
                        checked === true
                          ? [...ids.filter((id) => id !== catalogue.id), catalogue.id]
                          : ids.filter((id) => id !== catalogue.id),
                      )
                    }
                  />
                  {catalogue.name}
                </label>
              ))
            )}
          </fieldset>

          <fieldset className="flex flex-col gap-2">
            <legend className="mb-2 text-sm font-medium text-fg-primary">Variants</legend>
            <div
              className="flex gap-2"
              // Enter here adds the variant; it does not save the product.
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  addVariant();
                }
              }}
            >
              <Input
                aria-label="Variant entry"
                placeholder="Variant as name|sku|price|stock"
                value={variantEntry}
                onChange={(event) => setVariantEntry(event.target.value)}
              />
              <Button type="button" variant="secondary" onClick={addVariant}>
                Add variant
              </Button>
            </div>
            {variants.length > 0 ? (
              <ul aria-label="Variants" className="flex flex-col divide-y divide-line text-sm">
                {variants.map((variant, index) => (
                  <li key={variant.id ?? `new-${index}`} className="flex items-center gap-3 py-2">
                    <span className="min-w-0 flex-1 truncate font-medium text-fg-primary">
                      {variant.name}
                    </span>
                    <span className="font-mono text-xs text-fg-secondary">{variant.sku}</span>
                    <span className="tabular-nums text-fg-secondary">
                      {groupDigits(variant.stock)} units
                    </span>
                    <Button
                      type="button"
                      variant="ghost"
                      size="icon-sm"
                      aria-label={`Remove variant ${variant.name}`}
                      onClick={() => setVariants(variants.filter((_, at) => at !== index))}
                    >
                      <Trash2 aria-hidden />
                    </Button>
                  </li>
                ))}
              </ul>
            ) : null}
          </fieldset>

          {failure ? (
            <p role="alert" className="text-sm text-danger">
              {failure}
            </p>
          ) : null}

          <div className="flex justify-end gap-2 border-t border-line pt-4">
            <Button type="button" variant="secondary" onClick={onClose} disabled={saving}>
              Cancel
            </Button>
            <Button type="submit" variant="primary" disabled={saving}>
              {saving ? 'Saving' : 'Save product'}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
