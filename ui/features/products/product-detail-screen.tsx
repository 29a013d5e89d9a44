// The product detail at /app/products/:productId: the product read by id, its figures, the
// catalogues holding it, its variants, the orders held whole that name it, and its stock
// history as the service recorded it.
import { ArrowLeft, Package } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { groupDigits } from '@/components/count';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { Money } from '@/components/money';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { AbsoluteTime, RelativeTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import { usePermissions } from '@/core/use-permissions';
import { useHeldWholeOrders, type Order } from '@/features/orders/public';
import { ProductGlyph, ProductPrice } from '@/features/products/columns';
import { BulkVariantEditor } from '@/features/products/bulk-variant-editor';
import { useHeldCatalogues } from '@/features/products/held-catalogues';
import {
  availabilityLabel,
  capitalised,
  deltaText,
  detailAvailabilityKey,
  stockLevel,
} from '@/features/products/mappers';
import { ProductForm } from '@/features/products/product-form';
import { useProductsStore } from '@/features/products/slice';
import { StockDialog } from '@/features/products/stock-dialog';
import type { Product } from '@/features/products/types';

/** How many related orders show before "+{n} more orders". */
const RELATED_ORDERS_SHOWN = 8;

export default function ProductDetailScreen() {
  const { productId = '' } = useParams();
  const { can } = usePermissions();
  const allowed = can('products.view');
  const selectProduct = useProductsStore((state) => state.selectProduct);
  const loadCatalogues = useProductsStore((state) => state.loadCatalogues);
  const product = useProductsStore((state) => state.products.find((held) => held.id === productId));
  const detailState = useProductsStore((state) => state.productDetailState);
  const catalogueCount = useHeldCatalogues().length;

  useEffect(() => {
    if (allowed) void selectProduct(productId);
  }, [allowed, productId, selectProduct]);

  useEffect(() => {
    if (allowed && catalogueCount === 0) void loadCatalogues();
  }, [allowed, catalogueCount, loadCatalogues]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Product">
        <AccessRestrictedState permissionKey="products.view" />
      </PageLayout>
    );
  }

  if (!product) {
    return (
      <PageLayout variant="detail" label="Product">
        <h1 className="sr-only">Product</h1>
        {detailState === 'loading' || detailState === 'idle' ? (
          <div role="status" aria-label="Loading product" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : (
          <EmptyState
            icon={Package}
            title="Product not found"
            description="This product does not exist or is unavailable to your organization."
            action={
              <Button asChild variant="secondary">
                <Link to="/app/products">Back to products</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }

  return <ProductDetail product={product} />;
}

function Section({
  title,
  subheading,
  actions,
  children,
}: {
  title: string;
  subheading?: string;
  actions?: ReactNode;
  children: ReactNode;
}) {
  return (
    <Card>
      <PageSection title={title} subheading={subheading} actions={actions}>
        {children}
      </PageSection>
    </Card>
  );
}

function Nothing({ title, text }: { title: string; text: string }) {
  return <EmptyState compact title={title} description={text} />;
}

function ProductDetail({ product }: { product: Product }) {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const actions = useProductsStore.getState();
  const [editing, setEditing] = useState(false);
  const [stockOpen, setStockOpen] = useState(false);
  const [bulkEditing, setBulkEditing] = useState(false);
  const [confirmingDelete, setConfirmingDelete] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [switching, setSwitching] = useState(false);

  const inactive = product.availability === 'inactive';

  const switchAvailability = async () => {
    setSwitching(true);
    if (inactive) await actions.enableProduct(product.id);
    else await actions.disableProduct(product.id);
    setSwitching(false);
  };

  const remove = async () => {
    setDeleting(true);
    const deleted = await actions.deleteProduct(product.id);
    if (deleted) {
      navigate('/app/products');
      return;
    }
    // Still there: the screen stays, and the toast has said why.
    setDeleting(false);
    setConfirmingDelete(false);
  };

  const headerActions: ReactNode[] = [
    <StatusBadge
      key="availability"
      status={detailAvailabilityKey(product.availability)}
      label={availabilityLabel(product.availability)}
      dot
    />,
  ];
  if (can('products.edit')) {
    headerActions.push(
      <Button key="edit" variant="secondary" onClick={() => setEditing(true)}>
        Edit
      </Button>,
    );
  }
  if (can('products.archive')) {
    headerActions.push(
      <Button
        key="availability-switch"
        variant="secondary"
        disabled={switching}
        onClick={() => void switchAvailability()}
      >
        {inactive ? 'Enable' : 'Disable'}
      </Button>,
    );
  }
  if (can('products.delete')) {
    headerActions.push(
      <Button key="delete" variant="danger" onClick={() => setConfirmingDelete(true)}>
        Delete
      </Button>,
    );
  }

  const subtitle = [product.sku, product.category].filter(Boolean).join(' · ') || 'Product detail';

  return (
    <PageLayout variant="detail" label={product.name}>
      <Link
        to="/app/products"
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Products
      </Link>
      <PageHeader title={product.name} description={subtitle} actions={headerActions} />

      <div className="grid items-start gap-5 lg:grid-cols-[320px_minmax(0,1fr)]">
        <aside aria-label="Product summary">
          <SideCard product={product} onUpdateStock={() => setStockOpen(true)} />
        </aside>
        <div className="flex min-w-0 flex-col gap-5">
          <MembershipSection product={product} />
          <VariantsSection
            product={product}
            onBulkEdit={
              product.variants.length > 1 && can('products.edit')
                ? () => setBulkEditing(true)
                : undefined
            }
          />
          <RelatedOrdersSection product={product} />
          <StockHistorySection product={product} />
        </div>
      </div>

      {editing ? (
        <ProductForm
          product={product}
          onClose={() => setEditing(false)}
          onSave={(values) => actions.updateProduct(product.id, values)}
          onSaved={() => setEditing(false)}
        />
      ) : null}
      {stockOpen ? (
        <StockDialog
          product={product}
          submitLabel="Save stock"
          hint={
            product.variants.length > 0
              ? "Set the chosen variant's new total stock quantity."
              : 'Set the new total stock quantity.'
          }
          onSave={(request) => actions.updateProductStock(product.id, request)}
          onClose={() => setStockOpen(false)}
        />
      ) : null}
      {bulkEditing ? (
        <BulkVariantEditor
          product={product}
          onSave={(changes) => actions.bulkUpdateVariantPrices(product.id, changes)}
          onClose={() => setBulkEditing(false)}
        />
      ) : null}
      <ConfirmDialog
        open={confirmingDelete}
        title="Delete product"
        description={`Delete ${product.name}? Historical order references are preserved, but the product will be removed from active catalogues.`}
        confirmLabel="Delete product"
        cancelLabel="Keep product"
        destructive
        busy={deleting}
        onConfirm={() => void remove()}
        onCancel={() => setConfirmingDelete(false)}
      />
    </PageLayout>
  );
}

function SideCard({ product, onUpdateStock }: { product: Product; onUpdateStock: () => void }) {
  const { can } = usePermissions();
  const level = stockLevel(product);
  const stock =
    level === 'out' ? (
      <StatusBadge status="error" label="Out" size="sm" />
    ) : level === 'low' ? (
      <span className="text-[color:lch(from_var(--status-warning)_min(l,44)_c_h)] dark:text-[color:lch(from_var(--status-warning)_max(l,63)_c_h)]">
        {groupDigits(product.stock)} low
      </span>
    ) : (
      groupDigits(product.stock)
    );
  return (
    <Card className="flex flex-col gap-4">
      <div className="flex items-start gap-3">
        <ProductGlyph text={product.imagePlaceholder} large />
        <div className="min-w-0">
          <p className="font-semibold text-fg-primary">{product.name}</p>
          <p className="whitespace-pre-wrap text-sm text-fg-secondary">
            {product.description || 'No product description recorded.'}
          </p>
        </div>
      </div>
      <dl className="grid grid-cols-3 gap-3 border-y border-line py-3 text-sm">
        <div>
          <dt className="text-xs text-fg-secondary">Price</dt>
          <dd className="font-semibold text-fg-primary">
            <ProductPrice price={product.price} currency={product.currency} />
          </dd>
        </div>
        <div>
          <dt className="text-xs text-fg-secondary">Stock</dt>
          <dd className="font-semibold tabular-nums text-fg-primary">{stock}</dd>
        </div>
        <div>
          <dt className="text-xs text-fg-secondary">SKU</dt>
          <dd className="truncate font-mono text-fg-primary">{product.sku || '—'}</dd>
        </div>
      </dl>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
        <dt className="text-fg-secondary">Currency</dt>
        <dd className="text-right">{product.currency}</dd>
        <dt className="text-fg-secondary">Category</dt>
        <dd className="text-right">{product.category ? capitalised(product.category) : '—'}</dd>
        <dt className="text-fg-secondary">Updated</dt>
        <dd className="text-right">
          <RelativeTime value={product.updatedAt} />
        </dd>
      </dl>
      {can('products.update_stock') ? (
        <Button variant="primary" className="w-full" onClick={onUpdateStock}>
          Update stock
        </Button>
      ) : null}
    </Card>
  );
}

function MembershipSection({ product }: { product: Product }) {
  const catalogues = useHeldCatalogues().filter((catalogue) =>
    product.catalogueIds.includes(catalogue.id),
  );
  return (
    <Section title="Catalogue membership" subheading="Catalogues that include this product.">
      {catalogues.length === 0 ? (
        <Nothing
          title="No catalogue membership"
          text="This product is not currently assigned to a catalogue."
        />
      ) : (
        <ul aria-label="Catalogues" className="grid gap-3 sm:grid-cols-2">
          {catalogues.map((catalogue) => (
            <li key={catalogue.id}>
              <Link
                to={`/app/catalogues/${encodeURIComponent(catalogue.id)}`}
                className="focus-ring flex flex-col gap-1 rounded-lg border border-line p-3 hover:bg-soft"
              >
                <span className="flex items-center justify-between gap-2">
                  <span className="truncate font-medium text-fg-primary">{catalogue.name}</span>
                  <StatusBadge status={catalogue.status} size="sm" />
                </span>
                {catalogue.description ? (
                  <span className="line-clamp-2 text-sm text-fg-secondary">
                    {catalogue.description}
                  </span>
                ) : null}
              </Link>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

function VariantsSection({ product, onBulkEdit }: { product: Product; onBulkEdit?: () => void }) {
  return (
    <Section
      title={`Variants (${product.variants.length})`}
      actions={
        onBulkEdit ? (
          <Button variant="secondary" size="sm" onClick={onBulkEdit}>
            Bulk edit prices
          </Button>
        ) : null
      }
    >
      {product.variants.length === 0 ? (
        <Nothing title="No variants recorded" text="This product has no variant records." />
      ) : (
        <div className="overflow-x-auto">
          <table aria-label="Variants" className="w-full border-collapse text-sm">
            <thead>
              <tr className="border-b border-line text-left text-xs uppercase text-fg-secondary">
                <th scope="col" className="py-2 pr-4 font-semibold">
                  Variant
                </th>
                <th scope="col" className="py-2 pr-4 text-right font-semibold">
                  Price
                </th>
                <th scope="col" className="py-2 text-right font-semibold">
                  Stock
                </th>
              </tr>
            </thead>
            <tbody>
              {product.variants.map((variant) => (
                <tr key={variant.id} className="border-b border-line last:border-b-0">
                  <td className="py-2 pr-4">
                    <p className="font-medium text-fg-primary">{variant.name}</p>
                    {variant.sku ? (
                      <p className="font-mono text-xs text-fg-secondary">{variant.sku}</p>
                    ) : null}
                  </td>
                  <td className="py-2 pr-4 text-right">
                    <ProductPrice price={variant.price} currency={product.currency} />
                  </td>
                  <td className="py-2 text-right tabular-nums">{groupDigits(variant.stock)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Section>
  );
}

function RelatedOrdersSection({ product }: { product: Product }) {
  const orders = useHeldWholeOrders();
  const related = orders.filter((order: Order) =>
    order.items.some((item) => item.productId === product.id),
  );
  const shown = related.slice(0, RELATED_ORDERS_SHOWN);
  const more = related.length - shown.length;
  return (
    <Section title="Related orders" subheading="Orders that reference this product.">
      {related.length === 0 ? (
        <Nothing title="No related orders" text="No orders currently reference this product." />
      ) : (
        <ul aria-label="Related orders" className="flex flex-col divide-y divide-line">
          {shown.map((order) => (
            <li key={order.id}>
              <Link
                to={`/app/orders/${encodeURIComponent(order.id)}`}
                className="focus-ring flex items-center gap-3 rounded-sm py-2 text-sm hover:bg-soft"
              >
                <span className="font-mono font-medium text-fg-primary">{order.orderNumber}</span>
                <RelativeTime value={order.createdAt} className="text-fg-secondary" />
                <span className="ml-auto">
                  <Money amount={minorToDecimal(order.totalMinor)} currency={order.currency} />
                </span>
              </Link>
            </li>
          ))}
          {more > 0 ? (
            <li className="py-2 text-sm text-fg-secondary">+{more} more orders</li>
          ) : null}
        </ul>
      )}
    </Section>
  );
}

function StockHistorySection({ product }: { product: Product }) {
  const loadStockHistory = useProductsStore((state) => state.loadStockHistory);
  const history = useProductsStore((state) =>
    state.stockHistory?.productId === product.id ? state.stockHistory : null,
  );

  useEffect(() => {
    void loadStockHistory(product.id);
  }, [product.id, loadStockHistory]);

  const items = history?.items ?? [];
  return (
    <Section title="Stock history" subheading="Every change of this product's stock, newest first.">
      {items.length === 0 ? (
        history?.state === 'error' ? (
          <p role="alert" className="text-sm text-danger">
            The stock history could not be read.
          </p>
        ) : history?.state === 'success' ? (
          <Nothing title="No stock changes" text="This product's stock has not changed yet." />
        ) : (
          <Skeleton className="h-16 w-full" />
        )
      ) : (
        <div className="overflow-x-auto">
          <table aria-label="Stock history" className="w-full border-collapse text-sm">
            <thead>
              <tr className="border-b border-line text-left text-xs uppercase text-fg-secondary">
                <th scope="col" className="py-2 pr-4 font-semibold">
                  Time
                </th>
                <th scope="col" className="py-2 pr-4 text-right font-semibold">
                  Change
                </th>
                <th scope="col" className="py-2 pr-4 font-semibold">
                  Stock
                </th>
                <th scope="col" className="py-2 pr-4 font-semibold">
                  Reason
                </th>
                <th scope="col" className="py-2 font-semibold">
                  Who
                </th>
              </tr>
            </thead>
            <tbody>
              {items.map((movement) => (
                <tr key={movement.id} className="border-b border-line last:border-b-0">
                  <td className="py-2 pr-4 text-fg-secondary">
                    <AbsoluteTime value={movement.createdAt} />
                  </td>
                  <td
                    className={
                      movement.delta < 0
                        ? 'py-2 pr-4 text-right font-medium tabular-nums text-danger'
                        : 'py-2 pr-4 text-right font-medium tabular-nums text-fg-primary'
                    }
                  >
                    {deltaText(movement.delta)}
                  </td>
                  <td className="whitespace-nowrap py-2 pr-4 tabular-nums">
                    {groupDigits(movement.before)} → {groupDigits(movement.after)}
                    {movement.variantName ? (
                      <span className="block text-xs text-fg-secondary">
                        {movement.variantName}
                      </span>
                    ) : null}
                  </td>
                  <td className="py-2 pr-4">{movement.reason}</td>
                  <td className="py-2">{movement.actorName || '—'}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {history && items.length < history.total ? (
            <Button
              variant="ghost"
              size="sm"
              className="mt-2"
              disabled={history.state === 'loading'}
              onClick={() => void loadStockHistory(product.id, true)}
            >
              Show older changes
            </Button>
          ) : null}
        </div>
      )}
    </Section>
  );
}
