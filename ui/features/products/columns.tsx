// The columns of the product list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { Package } from 'lucide-react';
import { countText, groupDigits } from '@/components/count';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import {
  availabilityLabel,
  capitalised,
  listAvailabilityKey,
  priceText,
  stockLevel,
} from '@/features/products/mappers';
import type { Product } from '@/features/products/types';

const column = createColumnHelper<Product>();

const dash = <span className="text-muted">—</span>;

/** A price as the money display shows it; "—" when the service sent none. */
export function ProductPrice({ price, currency }: { price: number; currency: string }) {
  return <Money amount={Number.isFinite(price) ? priceText(price) : null} currency={currency} />;
}

/** The product's picture stand-in: its placeholder text, or a box. */
export function ProductGlyph({ text, large = false }: { text: string; large?: boolean }) {
  return (
    <span
      aria-hidden
      className={
        large
          ? 'grid size-14 shrink-0 place-items-center rounded-lg bg-accent-soft text-2xl text-accent-strong dark:text-accent'
          : 'grid size-7 shrink-0 place-items-center rounded-md bg-accent-soft text-sm text-accent-strong dark:text-accent'
      }
    >
      {text || <Package className={large ? 'size-6' : 'size-4'} />}
    </span>
  );
}

function StockCell({ product }: { product: Product }) {
  const level = stockLevel(product);
  if (level === 'out') return <StatusBadge status="error" label="Out of stock" size="sm" />;
  if (level === 'low') {
    return (
      <span className="inline-flex items-center gap-2 tabular-nums">
        {groupDigits(product.stock)}
        <StatusBadge status="pending" label="Low stock" size="sm" />
      </span>
    );
  }
  return <span className="tabular-nums">{groupDigits(product.stock)} units</span>;
}

export function productColumns(openProduct: (product: Product) => void) {
  return [
    column.accessor('name', {
      header: 'Product',
      cell: ({ row }) => (
        <button
          type="button"
          onClick={() => openProduct(row.original)}
          className="focus-ring -m-1 inline-flex min-w-0 items-center gap-2 rounded-md p-1 text-left hover:underline"
        >
          <ProductGlyph text={row.original.imagePlaceholder} />
          <span className="min-w-0">
            <span className="block truncate font-medium text-fg-primary">{row.original.name}</span>
            {row.original.sku ? (
              <span className="block truncate font-mono text-xs text-fg-secondary">
                {row.original.sku}
              </span>
            ) : null}
          </span>
        </button>
      ),
    }),
    column.accessor('category', {
      header: 'Category',
      size: 140,
      cell: ({ getValue }) => (getValue() ? capitalised(getValue()) : dash),
    }),
    column.accessor('price', {
      header: 'Price',
      size: 140,
      meta: { className: 'text-right', headerClassName: 'text-right' },
      cell: ({ row }) => (
        <ProductPrice price={row.original.price} currency={row.original.currency} />
      ),
    }),
    column.accessor('stock', {
      header: 'Stock',
      size: 150,
      cell: ({ row }) => <StockCell product={row.original} />,
    }),
    column.accessor('availability', {
      header: 'Availability',
      size: 130,
      cell: ({ getValue }) => (
        <StatusBadge
          status={listAvailabilityKey(getValue())}
          label={availabilityLabel(getValue())}
          size="sm"
        />
      ),
    }),
    column.accessor('catalogueIds', {
      header: 'Catalogues',
      size: 120,
      cell: ({ getValue }) =>
        getValue().length === 0 ? dash : countText(getValue().length, 'catalogue', 'catalogues'),
    }),
    column.accessor('updatedAt', {
      header: 'Updated',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
