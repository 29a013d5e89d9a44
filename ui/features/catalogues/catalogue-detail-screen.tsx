// The catalogue detail at /app/catalogues/:catalogueId: the catalogue read by id (any held copy
// shows at once), its member products in order with Up/Down, adding and removing members, and
// archive or restore. Every change answers with the whole catalogue, which the screen then shows.
import { ArrowDown, ArrowLeft, ArrowUp, BookX, Trash2 } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { FactList, type Fact } from '@/components/fact-list';
import { Select } from '@/components/input';
import { Money } from '@/components/money';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { CatalogueForm } from '@/features/catalogues/catalogue-form';
import { useHeldProducts } from '@/features/catalogues/held-products';
import { memberRows, moveProduct, stockText } from '@/features/catalogues/mappers';
import { useCataloguesStore } from '@/features/catalogues/slice';
import type { Catalogue, HeldProduct } from '@/features/catalogues/types';

export default function CatalogueDetailScreen() {
  const { catalogueId = '' } = useParams();
  const { can } = usePermissions();
  const allowed = can('catalogues.view');
  const selectCatalogue = useCataloguesStore((state) => state.selectCatalogue);
  const loadCatalogues = useCataloguesStore((state) => state.loadCatalogues);
  const loadProducts = useCataloguesStore((state) => state.loadCatalogueProductChoices);
  const catalogue = useCataloguesStore((state) =>
    state.catalogueDetail?.id === catalogueId
      ? state.catalogueDetail
      : state.catalogues.find((held) => held.id === catalogueId),
  );
  const detailState = useCataloguesStore((state) => state.catalogueDetailState);

  useEffect(() => {
    if (!allowed) return;
    void selectCatalogue(catalogueId);
    const held = useCataloguesStore.getState();
    if (held.catalogues.length === 0) void loadCatalogues();
  }, [allowed, catalogueId, selectCatalogue, loadCatalogues]);
  // The add select offers the organization's products.
  useEffect(() => {
    if (allowed) void loadProducts();
  }, [allowed, loadProducts]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Catalogue">
        <AccessRestrictedState permissionKey="catalogues.view" />
      </PageLayout>
    );
  }

  if (!catalogue) {
    return (
      <PageLayout variant="detail" label="Catalogue">
        <h1 className="sr-only">Catalogue</h1>
        {detailState === 'loading' || detailState === 'idle' ? (
          <div role="status" aria-label="Loading catalogue" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : (
          <EmptyState
            icon={BookX}
            title="Catalogue not found"
            description="This catalogue does not exist or is unavailable to your organization."
            action={
              <Button asChild variant="secondary">
                <Link to="/app/catalogues">Back to catalogues</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }

  return <CatalogueDetail catalogue={catalogue} />;
}

function Pill({ children }: { children: ReactNode }) {
  return (
    <span className="inline-flex min-w-6 justify-center rounded-full bg-soft px-2 py-0.5 text-xs font-semibold tabular-nums text-fg-primary">
      {children}
    </span>
  );
}

function CatalogueDetail({ catalogue }: { catalogue: Catalogue }) {
  const { can } = usePermissions();
  const actions = useCataloguesStore.getState();
  const products = useHeldProducts();
  const rows = memberRows(catalogue.productIds, products);
  const archived = catalogue.status === 'archived';
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [statusBusy, setStatusBusy] = useState(false);
  const [removing, setRemoving] = useState<HeldProduct | null>(null);
  const [removeBusy, setRemoveBusy] = useState(false);

  const changeStatus = async () => {
    setStatusBusy(true);
    await (archived
      ? actions.restoreCatalogue(catalogue.id)
      : actions.archiveCatalogue(catalogue.id));
    setStatusBusy(false);
    setConfirming(false);
  };

  const remove = async () => {
    if (!removing) return;
    setRemoveBusy(true);
    await actions.removeProductFromCatalogue(catalogue.id, removing.id);
    setRemoveBusy(false);
    setRemoving(null);
  };

  const headerActions: ReactNode[] = [<StatusBadge key="status" status={catalogue.status} dot />];
  if (can('catalogues.edit')) {
    headerActions.push(
      <Button key="edit" variant="secondary" onClick={() => setEditing(true)}>
        Edit
      </Button>,
    );
  }
  if (can('catalogues.archive')) {
    headerActions.push(
      <Button
        key="archive"
        variant={archived ? 'secondary' : 'danger-outline'}
        onClick={() => setConfirming(true)}
      >
        {archived ? 'Restore' : 'Archive'}
      </Button>,
    );
  }

  const facts: Fact[] = [
    { key: 'products', label: 'Products', value: <Pill>{rows.length}</Pill> },
    {
      key: 'status',
      label: 'Status',
      value: <StatusBadge status={catalogue.status} size="sm" dot />,
    },
    { key: 'created', label: 'Created', value: <RelativeTime value={catalogue.createdAt} /> },
    { key: 'updated', label: 'Updated', value: <RelativeTime value={catalogue.updatedAt} /> },
  ];

  return (
    <PageLayout variant="detail" label={catalogue.name}>
      <Link
        to="/app/catalogues"
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Catalogues
      </Link>
      <PageHeader
        title={catalogue.name}
        description={catalogue.description || 'Catalogue detail workspace'}
        actions={headerActions}
      />

      <div className="grid items-start gap-5 lg:grid-cols-[minmax(0,1fr)_320px]">
        <div className="flex min-w-0 flex-col gap-5">
          <Card>
            <MembersSection
              catalogue={catalogue}
              rows={rows}
              products={products}
              onRemove={setRemoving}
            />
          </Card>
          <Card>
            <PageSection title="Activity">
              <EmptyState
                compact
                title="No catalogue activity feed"
                description="Catalogue-specific activity events are not exposed by the current desktop state."
              />
            </PageSection>
          </Card>
        </div>
        <aside aria-label="Catalogue summary" className="flex flex-col gap-5">
          <Card>
            <PageSection title="Overview">
              <FactList facts={facts} />
            </PageSection>
          </Card>
          <Card>
            <PageSection title="Publication state">
              <EmptyState
                compact
                title="No provider publication state"
                description="This catalogue page does not claim Meta publication without provider confirmation."
              />
            </PageSection>
          </Card>
        </aside>
      </div>

      {editing ? (
        <CatalogueForm
          catalogue={catalogue}
          onClose={() => setEditing(false)}
          onSave={(values) => actions.updateCatalogue(catalogue.id, values)}
          onSaved={() => setEditing(false)}
        />
      ) : null}
      <ConfirmDialog
        open={confirming}
        title={archived ? 'Restore catalogue' : 'Archive catalogue'}
        description={
          archived
            ? 'Restore this catalogue to active use?'
            : 'Archive this catalogue? Product records and historical references are preserved.'
        }
        confirmLabel={archived ? 'Restore catalogue' : 'Archive catalogue'}
        destructive={!archived}
        busy={statusBusy}
        onConfirm={() => void changeStatus()}
        onCancel={() => setConfirming(false)}
      />
      <ConfirmDialog
        open={removing !== null}
        title="Remove product from catalogue"
        description={`Remove ${removing?.name ?? ''} from this catalogue? The product record is preserved and can be added back.`}
        confirmLabel="Remove product"
        destructive
        busy={removeBusy}
        onConfirm={() => void remove()}
        onCancel={() => setRemoving(null)}
      />
    </PageLayout>
  );
}

function MembersSection({
  catalogue,
  rows,
  products,
  onRemove,
}: {
  catalogue: Catalogue;
  rows: HeldProduct[];
  products: HeldProduct[];
  onRemove: (product: HeldProduct) => void;
}) {
  const { can } = usePermissions();
  const canEdit = can('catalogues.edit');
  const actions = useCataloguesStore.getState();
  // One membership change at a time: the next move is worked out from the answer to this one.
  const [busy, setBusy] = useState(false);
  const run = async (change: Promise<void>) => {
    setBusy(true);
    await change;
    setBusy(false);
  };

  const move = (product: HeldProduct, step: -1 | 1) => {
    const order = moveProduct(catalogue.productIds, product.id, step);
    if (order) void run(actions.reorderCatalogueProducts(catalogue.id, order));
  };

  return (
    <PageSection
      title={`Products (${rows.length})`}
      subheading="Product membership and ordering use persisted catalogue actions."
      actions={
        canEdit ? (
          <AddProduct
            catalogue={catalogue}
            products={products}
            busy={busy}
            onAdd={(productId) => void run(actions.addProductToCatalogue(catalogue.id, productId))}
          />
        ) : null
      }
    >
      {rows.length === 0 ? (
        <EmptyState
          compact
          title="No products assigned"
          description="No products are assigned to this catalogue. Use the selector above to add products."
        />
      ) : (
        <ol aria-label="Catalogue products" className="flex flex-col divide-y divide-line">
          {rows.map((product, index) => (
            <li key={product.id} className="flex items-center gap-3 py-2.5">
              <Link
                to={`/app/products/${encodeURIComponent(product.id)}`}
                className="focus-ring flex min-w-0 flex-1 items-center gap-3 rounded-md"
              >
                <span
                  aria-hidden
                  className="grid size-10 shrink-0 place-items-center rounded-md bg-soft text-lg"
                >
                  {product.imagePlaceholder || '📦'}
                </span>
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium text-fg-primary hover:underline">
                    {product.name}
                  </span>
                  <span className="truncate text-xs text-fg-secondary">
                    {product.sku ? `${product.sku} · ` : ''}
                    <Money amount={product.price} currency={product.currency} />
                    {` · ${stockText(product.stock)}`}
                  </span>
                </span>
              </Link>
              {canEdit ? (
                <span className="flex shrink-0 items-center gap-1">
                  <Button
                    variant="ghost"
                    size="icon-sm"
                    aria-label={`Move ${product.name} up`}
                    disabled={busy || index === 0}
                    onClick={() => move(product, -1)}
                  >
                    <ArrowUp aria-hidden />
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon-sm"
                    aria-label={`Move ${product.name} down`}
                    disabled={busy || index === rows.length - 1}
                    onClick={() => move(product, 1)}
                  >
                    <ArrowDown aria-hidden />
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon-sm"
                    className="text-danger"
                    aria-label={`Remove ${product.name} from catalogue`}
                    disabled={busy}
                    onClick={() => onRemove(product)}
                  >
                    <Trash2 aria-hidden />
                  </Button>
                </span>
              ) : null}
            </li>
          ))}
        </ol>
      )}
    </PageSection>
  );
}

function AddProduct({
  catalogue,
  products,
  busy,
  onAdd,
}: {
  catalogue: Catalogue;
  products: HeldProduct[];
  busy: boolean;
  onAdd: (productId: string) => void;
}) {
  const available = products.filter((product) => !catalogue.productIds.includes(product.id));
  const [picked, setPicked] = useState('');
  // The first available product is preselected; a pick stays while it is still available.
  const chosen = available.some((product) => product.id === picked)
    ? picked
    : (available[0]?.id ?? '');
  return (
    <div className="flex items-center gap-2">
      <Select
        aria-label="Add product"
        className="w-56"
        value={chosen}
        disabled={available.length === 0}
        onChange={(event) => setPicked(event.target.value)}
      >
        {available.length === 0 ? (
          <option value="">All products are already included</option>
        ) : (
          available.map((product) => (
            <option key={product.id} value={product.id}>
              {product.name}
            </option>
          ))
        )}
      </Select>
      <Button variant="secondary" disabled={busy || chosen === ''} onClick={() => onAdd(chosen)}>
        Add
      </Button>
    </div>
  );
}
