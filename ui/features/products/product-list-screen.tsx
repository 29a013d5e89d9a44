// The product list at /app/products. Search, availability and page live in the address, so
// back and forward (and a copied link) bring the same view back; the store loads whatever it
// says, once per change of the address.
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { countText } from '@/components/count';
import { choiceFilter, useAddressFilters } from '@/components/address-filters';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable, type BulkAction, type RowAction } from '@/components/data-table';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { productColumns } from '@/features/products/columns';
import { useHeldCatalogues } from '@/features/products/held-catalogues';
import { AVAILABILITIES } from '@/features/products/mappers';
import { ProductForm } from '@/features/products/product-form';
import { useProductsStore } from '@/features/products/slice';
import { StockDialog } from '@/features/products/stock-dialog';
import type { Product } from '@/features/products/types';

/** Address parameters of this list beside the table's own `q` and `page`. */
const FILTERS = {
  availability: choiceFilter(AVAILABILITIES.map((choice) => choice.value)),
};

export default function ProductListScreen() {
  const { can } = usePermissions();
  if (!can('products.view')) {
    return (
      <PageLayout variant="table" label="Products">
        <AccessRestrictedState permissionKey="products.view" />
      </PageLayout>
    );
  }
  return <ProductList />;
}

/** The dialog open over the list, and the product it is about. */
type Open = { kind: 'create' } | { kind: 'edit' | 'stock' | 'delete'; productId: string } | null;

function ProductList() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const table = useTableState();
  const address = useAddressFilters(FILTERS);
  const { availability } = address.values;

  const rows = useProductsStore((state) => state.visibleProducts);
  const held = useProductsStore((state) => state.products);
  const total = useProductsStore((state) => state.productTotal);
  const loadState = useProductsStore((state) => state.productState);
  const filters = useProductsStore((state) => state.productFilters);
  const catalogueCount = useHeldCatalogues().length;
  const applyProductFilters = useProductsStore((state) => state.applyProductFilters);
  const loadCatalogues = useProductsStore((state) => state.loadCatalogues);
  const actions = useProductsStore.getState();
  const [open, setOpen] = useState<Open>(null);
  const [deleting, setDeleting] = useState(false);

  useEffect(() => {
    void applyProductFilters({
      search: table.search.trim(),
      availability: availability || 'all',
      page: table.pageIndex + 1,
    });
  }, [applyProductFilters, table.search, availability, table.pageIndex]);

  useEffect(() => {
    // The form's membership check boxes need the catalogues.
    if (catalogueCount === 0) void loadCatalogues();
  }, [loadCatalogues, catalogueCount]);

  const openProduct = useCallback(
    (product: Product) => navigate(`/app/products/${encodeURIComponent(product.id)}`),
    [navigate],
  );
  const columns = useMemo(() => productColumns(openProduct), [openProduct]);

  // The dialogs read the held copy, so a stock re-read after a refusal shows at once.
  const target =
    open && open.kind !== 'create'
      ? (held.find((product) => product.id === open.productId) ??
        rows.find((product) => product.id === open.productId))
      : undefined;

  const rowActions: RowAction<Product>[] = [{ label: 'View product', onSelect: openProduct }];
  if (can('products.edit')) {
    rowActions.push({
      label: 'Edit',
      onSelect: (product) => setOpen({ kind: 'edit', productId: product.id }),
    });
  }
  const canStock = can('products.update_stock');
  if (canStock) {
    rowActions.push(
      {
        label: 'Update stock',
        onSelect: (product) => setOpen({ kind: 'stock', productId: product.id }),
      },
      {
        label: 'Enable',
        disabled: (product) => product.availability !== 'inactive',
        onSelect: (product) => void actions.enableProduct(product.id),
      },
      {
        label: 'Disable',
        disabled: (product) => product.availability === 'inactive',
        onSelect: (product) => void actions.disableProduct(product.id),
      },
    );
  }
  if (can('products.delete')) {
    rowActions.push({
      label: 'Delete',
      destructive: true,
      onSelect: (product) => setOpen({ kind: 'delete', productId: product.id }),
    });
  }
  const bulkActions: BulkAction<Product>[] = canStock
    ? [
        {
          label: 'Enable',
          onAction: (selected) => {
            for (const product of selected) {
              if (product.availability === 'inactive') void actions.enableProduct(product.id);
            }
          },
        },
        {
          label: 'Disable',
          onAction: (selected) => {
            for (const product of selected) {
              if (product.availability !== 'inactive') void actions.disableProduct(product.id);
            }
          },
        },
      ]
    : [];

  const searching = table.search.trim() !== '';
  const filtering = availability !== '';
  // One change of the address, so one reload.
  const clearFilters = () => address.clear(['q']);

  const createButton = can('products.create') ? (
    <Button variant="primary" onClick={() => setOpen({ kind: 'create' })}>
      <Plus aria-hidden />
      Create product
    </Button>
  ) : null;

  const loading = loadState === 'loading' || loadState === 'idle';
  // The skeleton is for the first load only; later loads keep the last answer on screen.
  const [settled, setSettled] = useState(loadState === 'success' || loadState === 'error');
  useEffect(() => {
    if (loadState === 'success' || loadState === 'error') setSettled(true);
  }, [loadState]);

  const emptyState = searching
    ? ({
        emptyReason: 'no_search_match',
        emptyTitle: 'No search results',
        emptyDescription: 'No products matched your search. Try a different term.',
        emptyAction: <ClearFiltersButton onClick={clearFilters} />,
      } as const)
    : filtering
      ? ({
          emptyReason: 'no_filter_match',
          emptyTitle: 'No matches',
          emptyDescription: 'No products match the active filters. Clear filters to see all.',
          emptyAction: <ClearFiltersButton onClick={clearFilters} />,
        } as const)
      : ({
          emptyReason: 'no_records',
          emptyTitle: 'No products yet',
          emptyDescription: 'Add your first product to start building your catalogue.',
          emptyAction: createButton,
        } as const);

  const remove = async (product: Product) => {
    setDeleting(true);
    await actions.deleteProduct(product.id);
    setDeleting(false);
    setOpen(null);
  };

  return (
    <PageLayout variant="table" label="Products">
      <PageHeader
        title="Products"
        description="Manage your product catalogue, stock levels, and availability."
        actions={createButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search products"
          placeholder="Search by name or SKU…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Availability"
            value={availability}
            options={AVAILABILITIES}
            onChange={(value) => address.set('availability', value)}
          />
          {searching || filtering ? (
            <ClearFiltersButton onClick={clearFilters} className="self-end" />
          ) : null}
        </FilterBar>
        <ToolbarCount loading={loading} text={countText(total, 'product', 'products')} />
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Products table"
          rows={rows}
          columns={columns}
          totalRows={total}
          pageIndex={filters.page - 1}
          pageSize={filters.pageSize}
          isLoading={!settled}
          error={loadState === 'error' ? 'Failed to load products' : null}
          onRetry={() => void actions.loadProducts()}
          onPageChange={table.setPage}
          rowActions={rowActions}
          bulkActions={bulkActions}
          {...emptyState}
        />
      </PageContent>
      {open?.kind === 'create' ? (
        <ProductForm
          onClose={() => setOpen(null)}
          onSave={actions.createProduct}
          onSaved={(product) => {
            setOpen(null);
            openProduct(product);
          }}
        />
      ) : null}
      {open?.kind === 'edit' && target ? (
        <ProductForm
          product={target}
          onClose={() => setOpen(null)}
          onSave={(values) => actions.updateProduct(target.id, values)}
          onSaved={() => setOpen(null)}
        />
      ) : null}
      {open?.kind === 'stock' && target ? (
        <StockDialog
          product={target}
          submitLabel="Update stock"
          onSave={(request) => actions.updateProductStock(target.id, request)}
          onClose={() => setOpen(null)}
        />
      ) : null}
      <ConfirmDialog
        open={open?.kind === 'delete' && target !== undefined}
        title="Delete product"
        description={`Delete ${target?.name ?? ''}? This will remove the product from all catalogues. This action cannot be undone.`}
        confirmLabel="Delete product"
        destructive
        busy={deleting}
        onConfirm={() => {
          if (target) void remove(target);
        }}
        onCancel={() => setOpen(null)}
      />
    </PageLayout>
  );
}
