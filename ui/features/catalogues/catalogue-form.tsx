// The Catalogue form, a dialog over the list (create, edit) or the detail (edit). Everything it
// shows is saved: name, status, description, and the checked products as the whole membership
// (members kept keep their order; newly checked ones join at the end, in checking order).
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useEffect, useId, useMemo, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { Input, Select, Textarea } from '@/components/input';
import { refusalText } from '@/core/api-client';
import { useHeldProducts } from '@/features/catalogues/held-products';
import {
  CATALOGUE_STATUSES,
  catalogueFormValuesOf,
  newCatalogueFormValues,
  toggleProduct,
} from '@/features/catalogues/mappers';
import { useCataloguesStore } from '@/features/catalogues/slice';
import type {
  Catalogue,
  CatalogueFormValues,
  CatalogueStatus,
  HeldProduct,
} from '@/features/catalogues/types';

export interface CatalogueFormProps {
  /** The catalogue being edited; absent to create one. */
  catalogue?: Catalogue | undefined;
  onClose: () => void;
  /** Saves the values; resolves with the service's catalogue, rejects with why it did not. */
  onSave: (values: CatalogueFormValues) => Promise<Catalogue>;
  onSaved: (catalogue: Catalogue) => void;
}

export function CatalogueForm({ catalogue, onClose, onSave, onSaved }: CatalogueFormProps) {
  const start = useMemo(
    () => (catalogue ? catalogueFormValuesOf(catalogue) : newCatalogueFormValues()),
    [catalogue],
  );
  const products = useHeldProducts();
  const loadProducts = useCataloguesStore((state) => state.loadCatalogueProductChoices);
  const [name, setName] = useState(start.name);
  const [status, setStatus] = useState<CatalogueStatus>(start.status);
  const [description, setDescription] = useState(start.description);
  const [productIds, setProductIds] = useState(start.productIds);
  const [nameError, setNameError] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // The choices are the organization's products as they are now.
  useEffect(() => {
    void loadProducts();
  }, [loadProducts]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '') {
      setNameError('Name is required.');
      return;
    }
    setFailure(null);
    setSaving(true);
    try {
      onSaved(await onSave({ name, description, status, productIds }));
    } catch (error) {
      setFailure(refusalText(error) || 'Catalogue could not be saved.');
      setSaving(false);
    }
  };

  const title = catalogue ? `Edit ${catalogue.name}` : 'Create catalogue';
  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open && !saving) onClose();
      }}
    >
      <DialogContent className="max-h-[calc(100vh-2rem)] max-w-xl overflow-y-auto">
        <div className="mb-4 flex items-start justify-between gap-4">
          <div>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription className="mt-1">Catalogue membership</DialogDescription>
          </div>
          <DialogPrimitive.Close asChild>
            <Button variant="ghost" size="icon-sm" aria-label="Close catalogue form">
              <X aria-hidden />
            </Button>
          </DialogPrimitive.Close>
        </div>
        <form
          aria-label={title}
          onSubmit={(event) => void submit(event)}
          noValidate
          className="flex flex-col gap-4"
        >
          <FormField label="Name" required error={nameError}>
            <Input
              value={name}
              maxLength={120}
              onChange={(event) => {
                setName(event.target.value);
                setNameError(null);
              }}
            />
          </FormField>
          <FormField label="Status">
            <Select
              value={status}
              onChange={(event) => setStatus(event.target.value as CatalogueStatus)}
            >
              {CATALOGUE_STATUSES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.value}
                </option>
              ))}
            </Select>
          </FormField>
          <FormField label="Description">
            <Textarea
              rows={3}
              maxLength={1000}
              value={description}
              onChange={(event) => setDescription(event.target.value)}
            />
          </FormField>
          <ProductChoices
            products={products}
            chosen={productIds}
            onToggle={(id, checked) => setProductIds((held) => toggleProduct(held, id, checked))}
          />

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
              {saving ? 'Saving' : 'Save catalogue'}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function ProductChoices({
  products,
  chosen,
  onToggle,
}: {
  products: HeldProduct[];
  chosen: string[];
  onToggle: (id: string, checked: boolean) => void;
}) {
  const prefix = useId();
  return (
    <fieldset className="flex min-w-0 flex-col gap-2 border-0 p-0">
      <legend className="mb-2 p-0 text-sm font-medium text-fg-primary">Products</legend>
      {products.length === 0 ? (
        <p className="text-sm text-fg-secondary">No products to choose from.</p>
      ) : (
        <ul className="grid max-h-56 gap-2 overflow-y-auto rounded-md border border-line p-3 sm:grid-cols-2">
          {products.map((product) => {
            const id = `${prefix}-${product.id}`;
            return (
              <li key={product.id} className="flex items-center gap-2 text-sm">
                <Checkbox
                  id={id}
                  checked={chosen.includes(product.id)}
                  onCheckedChange={(value) => onToggle(product.id, value === true)}
                />
                <label htmlFor={id} className="min-w-0 truncate text-fg">
                  {product.name}
                </label>
              </li>
            );
          })}
        </ul>
      )}
    </fieldset>
  );
}
