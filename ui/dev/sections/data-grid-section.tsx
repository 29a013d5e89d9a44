import { useMemo } from 'react';
import { useForm, useWatch } from 'react-hook-form';
import { Card } from '@/components/card';
import { DataGrid } from '@/components/data-grid/data-grid';
import type { GridColumn } from '@/components/data-grid/types';
import { PageSection } from '@/components/page';

interface DemoVariant {
  id: string;
  name: string;
  sku: string;
}

type DemoValues = {
  variants: Record<string, { price: number | string; stock: number | string }>;
};

const colours = ['Charcoal', 'Sand', 'Olive', 'Rust', 'Navy', 'Ivory', 'Teal', 'Plum'];
const sizes = ['2-seater', '3-seater', 'Corner'];

// Enough rows that only those near the view are drawn.
const variants: DemoVariant[] = colours.flatMap((colour, c) =>
  sizes.map((size, s) => ({
    id: `v${c}-${s}`,
    name: `${colour} ${size}`,
    sku: s === 2 ? '' : `SOFA-${colour.slice(0, 3).toUpperCase()}-${s + 2}`,
  })),
);

const columns: GridColumn<DemoVariant>[] = [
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
    header: 'Price (KES)',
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
];

/** The spreadsheet grid over a form's values, with the values it holds shown beside it. */
export function DataGridSection() {
  const defaultValues = useMemo(
    (): DemoValues => ({
      variants: Object.fromEntries(
        variants.map((variant, i) => [
          variant.id,
          { price: 45_000 + (i % 3) * 12_500, stock: (i * 7) % 13 },
        ]),
      ),
    }),
    [],
  );
  const form = useForm<DemoValues>({ defaultValues });
  const values = useWatch({ control: form.control, name: 'variants' });
  const changed = variants.filter((variant) => {
    const now = values[variant.id];
    const before = defaultValues.variants[variant.id];
    return now?.price !== before?.price || now?.stock !== before?.stock;
  });

  return (
    <PageSection
      title="Data grid"
      subheading="Select with the mouse or arrows (Shift grows), type a digit or press Enter to edit, Ctrl+C / Ctrl+V as tab-separated text, drag the corner handle to fill, Ctrl+Z / Ctrl+Shift+Z."
    >
      <div className="grid grid-cols-[repeat(auto-fit,minmax(26rem,1fr))] items-start gap-5">
        <div className="overflow-hidden rounded-lg border border-line bg-main">
          <DataGrid
            label="Sofa variants"
            rows={variants}
            columns={columns}
            rowKey={(variant) => variant.id}
            rowLabel={(variant) => variant.name}
            form={form}
            multiColumnSelection
            className="max-h-[360px]"
          />
        </div>
        <Card className="flex flex-col gap-2 text-sm">
          <p className="font-medium text-heading">Changed rows: {changed.length}</p>
          <ul className="flex flex-col gap-1 text-fg-secondary">
            {changed.map((variant) => (
              <li key={variant.id} className="tabular-nums">
                {variant.name}: {String(values[variant.id]?.price)} ·{' '}
                {String(values[variant.id]?.stock)}
              </li>
            ))}
          </ul>
        </Card>
      </div>
    </PageSection>
  );
}
