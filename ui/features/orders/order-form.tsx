// The order form, a dialog over the list (create) or the detail (edit). Everything it shows the
// person may change is saved: the lines as the whole new set, the money, the statuses the
// person may set, the agent, the address and an internal note. Money is typed as decimal text
// and kept in minor units, so the totals here are the service's to the cent.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { Plus, Trash2, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { Input, Select, Textarea } from '@/components/input';
import { SearchField } from '@/components/search-field';
import { formatWholeMoney, minorToDecimal, parseMinor, type Minor } from '@/core/money';
import { usePermissions } from '@/core/use-permissions';
import type { CustomerChoice } from '@/features/customers/public';
import {
  addProductLine,
  FULFILLMENT_STATUSES,
  formTotals,
  lineTotalMinor,
  newOrderFormValues,
  orderFormValuesOf,
  orderStatusChoices,
  PAYMENT_STATUSES,
} from '@/features/orders/mappers';
import { refusalText } from '@/core/api-client';
import { useOrdersStore } from '@/features/orders/slice';
import type {
  FulfillmentStatus,
  Order,
  OrderFormGrants,
  OrderFormLine,
  OrderFormValues,
  OrderStatus,
  PaymentStatus,
  ProductChoice,
} from '@/features/orders/types';
import { useAgentDirectory } from '@/features/team/public';

export interface OrderFormProps {
  /** The order being edited; absent to create one. */
  order?: Order;
  onClose: () => void;
  /** Saves the values; resolves with the service's order, rejects with why it did not. */
  onSave: (values: OrderFormValues, grants: OrderFormGrants) => Promise<Order>;
  onSaved: (order: Order) => void;
}

/** A line as the form edits it: the price as typed, beside the line. */
interface DraftLine extends OrderFormLine {
  priceText: string;
  quantityText: string;
}

const draftOf = (line: OrderFormLine): DraftLine => ({
  ...line,
  priceText: minorToDecimal(line.unitPriceMinor),
  quantityText: String(line.quantity),
});

const moneyText = (minor: Minor) => (minor === 0 ? '0' : minorToDecimal(minor));

/** Whole quantities of one or more. */
const quantityOf = (text: string): number | null =>
  /^\d+$/.test(text.trim()) && Number(text) >= 1 ? Number(text) : null;

/** Money typed into a field: exact, two decimals at most, never negative. */
const amountOf = (text: string): Minor | null => {
  if (text.trim() === '') return 0;
  const minor = parseMinor(text);
  return minor !== null && minor >= 0 ? minor : null;
};

const INVALID_MONEY = 'Enter an amount of 0 or more with at most two decimals.';

export function OrderForm({ order, onClose, onSave, onSaved }: OrderFormProps) {
  const { can } = usePermissions();
  const grants: OrderFormGrants = {
    assign: can('orders.assign'),
    payment: can('orders.update_payment'),
    fulfillment: can('orders.update_fulfillment'),
  };
  const start = useMemo(() => (order ? orderFormValuesOf(order) : newOrderFormValues()), [order]);
  const agents = useAgentDirectory();
  const findOrderCustomers = useOrdersStore((state) => state.findOrderCustomers);
  const findOrderProducts = useOrdersStore((state) => state.findOrderProducts);

  const [customerId, setCustomerId] = useState(start.customerId);
  const [status, setStatus] = useState<OrderStatus>(start.status);
  const [paymentStatus, setPaymentStatus] = useState<PaymentStatus>(start.paymentStatus);
  const [fulfillmentStatus, setFulfillmentStatus] = useState<FulfillmentStatus>(
    start.fulfillmentStatus,
  );
  const [assignedAgentId, setAssignedAgentId] = useState(start.assignedAgentId);
  const [deliveryAddress, setDeliveryAddress] = useState(start.deliveryAddress);
  const [lines, setLines] = useState<DraftLine[]>(() => start.items.map(draftOf));
  const [discountText, setDiscountText] = useState(moneyText(start.discountMinor));
  const [feeText, setFeeText] = useState(moneyText(start.deliveryFeeMinor));
  const [note, setNote] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const [customerError, setCustomerError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // The customer is found by typing: the organization may have far more than a page holds.
  const [customerSearch, setCustomerSearch] = useState('');
  const [customers, setCustomers] = useState<CustomerChoice[]>([]);
  const [chosenCustomer, setChosenCustomer] = useState<CustomerChoice | null>(
    order
      ? { id: order.customerId, name: order.customerName || 'Current customer', phone: '' }
      : null,
  );
  useEffect(() => {
    let current = true;
    findOrderCustomers(customerSearch).then(
      (found) => {
        if (current) setCustomers(found);
      },
      () => {
        if (current) setCustomers([]);
      },
    );
    // Only the answer to the latest text may fill the list.
    return () => {
      current = false;
    };
  }, [customerSearch, findOrderCustomers]);
  const customerOptions =
    chosenCustomer && !customers.some((choice) => choice.id === chosenCustomer.id)
      ? [chosenCustomer, ...customers]
      : customers;

  const [productSearch, setProductSearch] = useState('');
  const [products, setProducts] = useState<ProductChoice[]>([]);
  const [pickedId, setPickedId] = useState('');
  useEffect(() => {
    let current = true;
    findOrderProducts(productSearch).then(
      (found) => {
        if (!current) return;
        setProducts(found);
        // The first match is preselected; a pick still listed stays.
        setPickedId((picked) =>
          found.some((product) => product.id === picked) ? picked : (found[0]?.id ?? ''),
        );
      },
      () => {
        if (current) setProducts([]);
      },
    );
    return () => {
      current = false;
    };
  }, [productSearch, findOrderProducts]);
  const picked = products.find((product) => product.id === pickedId);

  const discountMinor = amountOf(discountText);
  const feeMinor = amountOf(feeText);
  const parsedLines = lines.map((line) => ({
    ...line,
    quantity: quantityOf(line.quantityText),
    unitPriceMinor: amountOf(line.priceText),
  }));
  const totals = formTotals({
    items: parsedLines.map((line) => ({
      ...line,
      quantity: line.quantity ?? 0,
      unitPriceMinor: line.unitPriceMinor ?? 0,
    })),
    discountMinor: discountMinor ?? 0,
    deliveryFeeMinor: feeMinor ?? 0,
  });

  const editLine = (id: string, change: Partial<DraftLine>) =>
    setLines((current) => current.map((line) => (line.id === id ? { ...line, ...change } : line)));

  const addProduct = () => {
    if (!picked) return;
    setLines((current) => {
      // The quantities as typed count; one that cannot be read counts as none.
      const settled = current.map((line) => ({
        ...line,
        quantity: quantityOf(line.quantityText) ?? 0,
      }));
      return addProductLine(settled, picked).map((line) => {
        const before = current.find((held) => held.id === line.id);
        if (!before) return draftOf(line);
        return line.productId === picked.id
          ? { ...before, quantityText: String(line.quantity) }
          : before;
      });
    });
  };

  const formRef = useRef<HTMLFormElement>(null);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!customerId) setCustomerError('Select a customer.');
    if (formRef.current && !formRef.current.checkValidity()) {
      formRef.current.reportValidity();
      return;
    }
    if (!customerId) return;
    const items: OrderFormLine[] = [];
    for (const line of parsedLines) {
      if (line.quantity === null || line.unitPriceMinor === null) return;
      const { priceText: _price, quantityText: _quantity, ...rest } = line;
      void _price;
      void _quantity;
      items.push({ ...rest, quantity: line.quantity, unitPriceMinor: line.unitPriceMinor });
    }
    if (discountMinor === null || feeMinor === null) return;
    setFailure(null);
    setSaving(true);
    try {
      const saved = await onSave(
        {
          customerId,
          items,
          discountMinor,
          deliveryFeeMinor: feeMinor,
          status,
          paymentStatus,
          fulfillmentStatus,
          deliveryAddress,
          assignedAgentId,
          note,
        },
        grants,
      );
      onSaved(saved);
    } catch (error) {
      setFailure(refusalText(error) || 'Order could not be saved.');
      setSaving(false);
    }
  };

  const statusChoices = orderStatusChoices(can('orders.cancel'), order?.status);

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open && !saving) onClose();
      }}
    >
      <DialogContent className="max-h-[calc(100vh-2rem)] max-w-3xl overflow-y-auto">
        <div className="mb-4 flex items-start justify-between gap-4">
          <div>
            <DialogTitle>{order ? `Edit ${order.orderNumber}` : 'Create order'}</DialogTitle>
            <DialogDescription className="mt-1">Commerce order</DialogDescription>
          </div>
          <DialogPrimitive.Close asChild>
            <Button variant="ghost" size="icon-sm" aria-label="Close order form">
              <X aria-hidden />
            </Button>
          </DialogPrimitive.Close>
        </div>
        <form
          ref={formRef}
          aria-label={order ? `Edit ${order.orderNumber}` : 'Create order'}
          onSubmit={(event) => void submit(event)}
          noValidate
          className="flex flex-col gap-5"
        >
          <div className="grid gap-4 md:grid-cols-2">
            <div
              className="flex flex-col gap-2 md:col-span-2"
              // Enter in a search narrows its list; it does not save the order.
              onKeyDown={(event) => {
                if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
                  event.preventDefault();
                }
              }}
            >
              <SearchField
                value={customerSearch}
                onChange={setCustomerSearch}
                label="Find a customer"
                placeholder="Type a name, phone or email…"
              />
              <FormField label="Customer" required error={customerError}>
                <Select
                  required
                  value={customerId}
                  onChange={(event) => {
                    const id = event.target.value;
                    setCustomerId(id);
                    setChosenCustomer(customerOptions.find((choice) => choice.id === id) ?? null);
                    setCustomerError(null);
                  }}
                >
                  <option value="">Select customer</option>
                  {customerOptions.map((choice) => (
                    <option key={choice.id} value={choice.id}>
                      {choice.name}
                    </option>
                  ))}
                </Select>
              </FormField>
            </div>
            {grants.assign ? (
              <FormField label="Assigned agent">
                <Select
                  value={assignedAgentId}
                  onChange={(event) => setAssignedAgentId(event.target.value)}
                >
                  <option value="">Unassigned</option>
                  {agents.map((agent) => (
                    <option key={agent.value} value={agent.value}>
                      {agent.label}
                    </option>
                  ))}
                </Select>
              </FormField>
            ) : null}
            <FormField label="Order status">
              <Select
                value={status}
                onChange={(event) => setStatus(event.target.value as OrderStatus)}
              >
                {statusChoices.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.value}
                  </option>
                ))}
              </Select>
            </FormField>
            {grants.payment ? (
              <FormField label="Payment">
                <Select
                  value={paymentStatus}
                  onChange={(event) => setPaymentStatus(event.target.value as PaymentStatus)}
                >
                  {PAYMENT_STATUSES.map((choice) => (
                    <option key={choice.value} value={choice.value}>
                      {choice.value}
                    </option>
                  ))}
                </Select>
              </FormField>
            ) : null}
            {grants.fulfillment ? (
              <FormField label="Fulfillment">
                <Select
                  value={fulfillmentStatus}
                  onChange={(event) =>
                    setFulfillmentStatus(event.target.value as FulfillmentStatus)
                  }
                >
                  {FULFILLMENT_STATUSES.map((choice) => (
                    <option key={choice.value} value={choice.value}>
                      {choice.value}
                    </option>
                  ))}
                </Select>
              </FormField>
            ) : null}
            <FormField label="Delivery address" className="md:col-span-2">
              <Input
                value={deliveryAddress}
                maxLength={500}
                onChange={(event) => setDeliveryAddress(event.target.value)}
              />
            </FormField>
          </div>

          <fieldset className="flex min-w-0 flex-col gap-3 border-0 p-0">
            <legend className="mb-2 p-0 text-sm font-semibold text-heading">Line items</legend>
            <div
              className="flex flex-wrap items-end gap-2"
              onKeyDown={(event) => {
                if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
                  event.preventDefault();
                }
              }}
            >
              <SearchField
                value={productSearch}
                onChange={setProductSearch}
                label="Find a product"
                placeholder="Type a name or SKU…"
                className="sm:w-56"
              />
              <FormField label="Product" className="min-w-56 flex-1">
                <Select value={pickedId} onChange={(event) => setPickedId(event.target.value)}>
                  {products.length === 0 ? <option value="">No products found</option> : null}
                  {products.map((product) => (
                    <option key={product.id} value={product.id}>
                      {`${product.name} - ${formatWholeMoney(product.unitPriceMinor)}`}
                    </option>
                  ))}
                </Select>
              </FormField>
              <Button type="button" variant="secondary" onClick={addProduct} disabled={!picked}>
                <Plus aria-hidden />
                Add product
              </Button>
            </div>
            {lines.length === 0 ? (
              <p className="text-sm text-fg-secondary">No line items yet.</p>
            ) : (
              <ul className="flex flex-col divide-y divide-line rounded-md border border-line">
                {parsedLines.map((line) => (
                  <li key={line.id} className="flex flex-wrap items-center gap-3 px-3 py-2 text-sm">
                    <span className="min-w-40 flex-1 font-medium text-fg-primary">
                      {line.productName}
                    </span>
                    <Input
                      type="number"
                      min={1}
                      step={1}
                      required
                      aria-label={`${line.productName} quantity`}
                      aria-invalid={line.quantity === null || undefined}
                      value={line.quantityText}
                      onChange={(event) => editLine(line.id, { quantityText: event.target.value })}
                      className="w-20"
                    />
                    <Input
                      type="number"
                      min={0}
                      step={0.01}
                      required
                      aria-label={`${line.productName} unit price`}
                      aria-invalid={line.unitPriceMinor === null || undefined}
                      value={line.priceText}
                      onChange={(event) => editLine(line.id, { priceText: event.target.value })}
                      className="w-32"
                    />
                    <span className="w-28 text-right tabular-nums">
                      {formatWholeMoney(
                        lineTotalMinor({
                          quantity: line.quantity ?? 0,
                          unitPriceMinor: line.unitPriceMinor ?? 0,
                        }),
                      )}
                    </span>
                    <Button
                      type="button"
                      variant="ghost"
                      size="icon-sm"
                      aria-label={`Remove ${line.productName}`}
                      onClick={() =>
                        setLines((current) => current.filter((held) => held.id !== line.id))
                      }
                    >
                      <Trash2 aria-hidden />
                    </Button>
                  </li>
                ))}
              </ul>
            )}
          </fieldset>

          <div className="grid gap-4 md:grid-cols-[1fr_1fr_minmax(0,16rem)]">
            <FormField label="Discount" error={discountMinor === null ? INVALID_MONEY : null}>
              <Input
                type="number"
                min={0}
                step={0.01}
                value={discountText}
                onChange={(event) => setDiscountText(event.target.value)}
              />
            </FormField>
            <FormField label="Delivery fee" error={feeMinor === null ? INVALID_MONEY : null}>
              <Input
                type="number"
                min={0}
                step={0.01}
                value={feeText}
                onChange={(event) => setFeeText(event.target.value)}
              />
            </FormField>
            <div role="group" aria-label="Order totals">
              <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 rounded-md bg-soft p-3 text-sm">
                <dt className="text-fg-secondary">Subtotal</dt>
                <dd className="text-right tabular-nums">
                  {formatWholeMoney(totals.subtotalMinor)}
                </dd>
                <dt className="text-fg-secondary">Discount</dt>
                <dd className="text-right tabular-nums">
                  {formatWholeMoney(totals.discountMinor)}
                </dd>
                <dt className="text-fg-secondary">Delivery</dt>
                <dd className="text-right tabular-nums">
                  {formatWholeMoney(totals.deliveryFeeMinor)}
                </dd>
                <dt className="font-semibold text-fg-primary">Total</dt>
                <dd className="text-right font-semibold tabular-nums text-fg-primary">
                  {formatWholeMoney(totals.totalMinor)}
                </dd>
              </dl>
            </div>
          </div>

          <FormField label="Internal note">
            <Textarea rows={3} value={note} onChange={(event) => setNote(event.target.value)} />
          </FormField>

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
              {saving ? 'Saving' : 'Save order'}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
