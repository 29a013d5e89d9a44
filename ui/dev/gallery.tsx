// The component gallery: every shared component in the current appearance, wired the way a
// screen wires them. Development only; the production build never includes this page.
import type { ColumnDef } from '@tanstack/react-table';
import {
  Archive,
  Download,
  Eye,
  LayoutDashboard,
  Inbox,
  Laptop,
  Moon,
  Package,
  Plus,
  Settings,
  ShoppingCart,
  SquareCheck,
  Sun,
  Trash2,
  Users,
} from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import { AppIcon } from '@/shell/theme/app-icon';
import { applyAppearance, type FontSize } from '@/shell/theme/appearance';
import type { ColorScheme } from '@/shell/theme/scheme';
import { useColorScheme } from '@/shell/theme/scheme-provider';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Checkbox } from '@/components/checkbox';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable } from '@/components/data-table';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '@/components/dropdown-menu';
import { ClearFiltersButton, FilterBar, FilterSelect } from '@/components/filters';
import { FormActions, FormField, FormSection } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { Kbd } from '@/components/kbd';
import { cn } from '@/components/lib/cn';
import { Money } from '@/components/money';
import { PageContent, PageHeader, PageLayout, PageSection, PageToolbar } from '@/components/page';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/popover';
import { SearchField } from '@/components/search-field';
import {
  AccessRestrictedState,
  ConfigurationState,
  EmptyState,
  ErrorState,
} from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { Skeleton } from '@/components/skeleton';
import { Switch } from '@/components/switch';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/tabs';
import { AbsoluteTime, RelativeTime } from '@/components/time';
import { Tooltip } from '@/components/tooltip';
import { useTableState } from '@/components/use-table-state';
import { demoCustomers, type DemoCustomer } from './demo-data';

const schemeIcons: Record<ColorScheme, ReactNode> = {
  light: <Sun aria-hidden />,
  dark: <Moon aria-hidden />,
  system: <Laptop aria-hidden />,
};
const schemeLabels: Record<ColorScheme, string> = {
  light: 'Light',
  dark: 'Dark',
  system: 'System',
};

function ThemeMenu() {
  const { scheme, setScheme } = useColorScheme();
  return (
    <DropdownMenu>
      <Tooltip content="Color theme" side="bottom">
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={`Theme: ${schemeLabels[scheme]}`}>
            {schemeIcons[scheme]}
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>Color theme</DropdownMenuLabel>
        <DropdownMenuRadioGroup
          value={scheme}
          onValueChange={(value) => setScheme(value as ColorScheme)}
        >
          {(['light', 'dark', 'system'] as const).map((value) => (
            <DropdownMenuRadioItem key={value} value={value}>
              {schemeIcons[value]}
              {schemeLabels[value]}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

const navSections = [
  {
    group: 'Workspace',
    items: [
      { label: 'Dashboard', icon: LayoutDashboard, shortcut: 'Ctrl+1' },
      { label: 'Inbox', icon: Inbox, shortcut: 'Ctrl+2' },
      { label: 'Customers', icon: Users, shortcut: 'Ctrl+3', active: true },
      { label: 'Tasks', icon: SquareCheck },
    ],
  },
  {
    group: 'Commerce',
    items: [
      { label: 'Orders', icon: ShoppingCart, shortcut: 'Ctrl+4' },
      { label: 'Products', icon: Package },
    ],
  },
];

/** A still picture of the workspace sidebar, to see its tokens next to the components. */
function SidebarPreview() {
  return (
    <aside
      aria-label="Sidebar preview"
      className="hidden w-[var(--sidebar-expanded)] shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-text lg:flex"
    >
      <div className="flex h-topbar items-center gap-3 border-b border-sidebar-border px-4">
        <AppIcon />
        <div className="min-w-0 leading-tight">
          <p className="text-sm font-semibold">Corvel CRM</p>
          <p className="text-xs text-sidebar-muted">Customer operations</p>
        </div>
      </div>
      <nav aria-label="Preview navigation" className="flex-1 space-y-5 overflow-y-auto px-3 py-4">
        {navSections.map((section) => (
          <div key={section.group}>
            <p className="px-2 pb-1.5 text-[0.6875rem] font-semibold uppercase tracking-wider text-sidebar-muted">
              {section.group}
            </p>
            <ul className="space-y-0.5">
              {section.items.map(({ label, icon: Icon, shortcut, ...rest }) => {
                const active = 'active' in rest && rest.active;
                return (
                  <li key={label}>
                    <a
                      href="#/"
                      aria-current={active ? 'page' : undefined}
                      onClick={(event) => event.preventDefault()}
                      className={cn(
                        'focus-ring flex h-9 items-center gap-3 rounded-md px-2.5 text-sm transition-colors duration-fast',
                        'ring-offset-sidebar focus-visible:ring-offset-sidebar',
                        active
                          ? 'bg-sidebar-active font-medium text-sidebar-active-text'
                          : 'text-sidebar-text/85 hover:bg-sidebar-elevated hover:text-sidebar-text',
                      )}
                    >
                      <Icon aria-hidden className={cn('size-4', active && 'text-accent')} />
                      <span className="flex-1">{label}</span>
                      {shortcut ? (
                        <kbd className="rounded-xs border border-sidebar-border bg-sidebar-elevated px-1.5 py-px font-sans text-[0.625rem] text-sidebar-muted">
                          {shortcut}
                        </kbd>
                      ) : null}
                    </a>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </nav>
      <div className="border-t border-sidebar-border px-3 py-3">
        <a
          href="#/"
          onClick={(event) => event.preventDefault()}
          className="focus-ring flex h-9 items-center gap-3 rounded-md px-2.5 text-sm text-sidebar-text/85 transition-colors hover:bg-sidebar-elevated focus-visible:ring-offset-sidebar"
        >
          <Settings aria-hidden className="size-4" />
          Settings
        </a>
      </div>
    </aside>
  );
}

function AppearanceControls() {
  const [compact, setCompact] = useState(false);
  const [fontSize, setFontSize] = useState<FontSize>('medium');
  const { scheme } = useColorScheme();
  const apply = (next: { compact?: boolean; fontSize?: FontSize }) => {
    const nextCompact = next.compact ?? compact;
    const nextFont = next.fontSize ?? fontSize;
    setCompact(nextCompact);
    setFontSize(nextFont);
    applyAppearance({ appearance: scheme, compactMode: nextCompact, fontSize: nextFont });
  };
  return (
    <div className="flex items-center gap-4">
      <label className="flex cursor-pointer items-center gap-2 text-sm text-fg">
        <Checkbox
          checked={compact}
          onCheckedChange={(value) => apply({ compact: value === true })}
        />
        Compact
      </label>
      <Select
        aria-label="Text size"
        value={fontSize}
        onChange={(event) => apply({ fontSize: event.target.value as FontSize })}
        className="w-28"
      >
        <option value="small">Small</option>
        <option value="medium">Medium</option>
        <option value="large">Large</option>
      </Select>
    </div>
  );
}

const allStatuses = [
  'active',
  'delivered',
  'completed',
  'open',
  'in_progress',
  'scheduled',
  'pending',
  'waiting',
  'paused',
  'failed',
  'overdue',
  'draft',
  'archived',
  'cancelled',
  'awaiting_payment',
];

function BadgesCard() {
  return (
    <Card className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-2">
        {allStatuses.map((status) => (
          <StatusBadge key={status} status={status} />
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <StatusBadge status="delivered" dot />
        <StatusBadge status="queued" dot />
        <StatusBadge status="paused" dot size="sm" />
        <StatusBadge status="failed" size="sm" label="send failed" />
      </div>
    </Card>
  );
}

function ButtonsCard() {
  return (
    <Card className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="primary">
          <Plus aria-hidden />
          New customer
        </Button>
        <Button>Export</Button>
        <Button variant="ghost">Ghost</Button>
        <Button variant="danger">Delete</Button>
        <Button variant="danger-outline">Archive</Button>
        <Button variant="link">Learn more</Button>
        <Button variant="primary" disabled>
          Disabled
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="primary">
          Small
        </Button>
        <Button size="lg" variant="primary">
          Large
        </Button>
        <Tooltip content="Download report">
          <Button size="icon" aria-label="Download report">
            <Download aria-hidden />
          </Button>
        </Tooltip>
      </div>
    </Card>
  );
}

function ControlsCard() {
  const [notify, setNotify] = useState(true);
  return (
    <Card>
      <Tabs defaultValue="overview">
        <TabsList aria-label="Customer sections">
          <TabsTrigger value="overview">Overview</TabsTrigger>
          <TabsTrigger value="orders">Orders</TabsTrigger>
          <TabsTrigger value="notes">Notes</TabsTrigger>
        </TabsList>
        <TabsContent value="overview" className="flex flex-wrap items-center gap-x-8 gap-y-4">
          <label className="flex cursor-pointer items-center gap-3 text-sm text-fg-primary">
            <Switch checked={notify} onCheckedChange={setNotify} />
            Notify the assigned agent
          </label>
          <Popover>
            <PopoverTrigger asChild>
              <Button size="sm">Delivery details</Button>
            </PopoverTrigger>
            <PopoverContent>
              <p className="font-medium text-fg-primary">Westlands, Nairobi</p>
              <p className="mt-1 text-fg-secondary">Deliver after 5 pm; call on arrival.</p>
            </PopoverContent>
          </Popover>
          <p className="flex items-center gap-1.5 text-sm text-fg-secondary">
            Search anywhere with <Kbd>Ctrl+K</Kbd>
          </p>
        </TabsContent>
        <TabsContent value="orders" className="flex flex-col gap-2">
          <Skeleton className="h-3 w-2/3" />
          <Skeleton className="h-3 w-1/2" />
        </TabsContent>
        <TabsContent value="notes">
          <p className="text-sm text-fg-secondary">No notes yet.</p>
        </TabsContent>
      </Tabs>
    </Card>
  );
}

function Fact({ term, children }: { term: string; children: ReactNode }) {
  return (
    <div className="min-w-0 rounded-lg border border-line bg-subtle px-3.5 py-3">
      <dt className="text-xs font-medium text-fg-secondary">{term}</dt>
      <dd className="mt-1 truncate text-sm font-medium text-fg-primary">{children}</dd>
    </div>
  );
}

function TimeAndMoneyCard() {
  const lastWeek = new Date(Date.now() - 6 * 86_400_000).toISOString();
  const inTwoHours = new Date(Date.now() + 2 * 3_600_000).toISOString();
  return (
    <Card>
      <dl className="grid grid-cols-2 gap-3 xl:grid-cols-4">
        <Fact term="Absolute time">
          <AbsoluteTime value="2026-03-07T14:05:00" />
        </Fact>
        <Fact term="Relative, past">
          <RelativeTime value={lastWeek} />
        </Fact>
        <Fact term="Relative, future">
          <RelativeTime value={inTwoHours} />
        </Fact>
        <Fact term="Missing time">
          <AbsoluteTime value={null} />
        </Fact>
        <Fact term="Order total">
          <Money amount="12499.5" />
        </Fact>
        <Fact term="Revenue, compact">
          <Money amount={2_450_000} compact />
        </Fact>
        <Fact term="Other currency">
          <Money amount={-86.4} currency="USD" />
        </Fact>
        <Fact term="Refused code">
          <Money amount={12.5} currency="KSHS" />
        </Fact>
      </dl>
    </Card>
  );
}

function StatesGrid() {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(20rem,1fr))] gap-4">
      <Card className="p-0 [&>*]:h-full">
        <EmptyState
          icon={<Inbox />}
          title="No conversations yet"
          description="New WhatsApp messages will show up here as soon as customers write in."
          action={<Button variant="primary">Connect WhatsApp</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <ErrorState
          description="The service did not answer. Check your connection and try again."
          action={<Button>Try again</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <AccessRestrictedState permissionKey="orders.view" />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <ConfigurationState
          description="Add a WhatsApp Business connection before sending broadcasts."
          action={<Button variant="primary">Open WhatsApp settings</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <AccessRestrictedState />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <EmptyState compact icon={<Users />} title="No team members match" />
      </Card>
    </div>
  );
}

const statusOptions = [
  { value: 'active', label: 'Active' },
  { value: 'pending', label: 'Pending' },
  { value: 'paused', label: 'Paused' },
  { value: 'archived', label: 'Archived' },
];
const cityOptions = ['Nairobi', 'Mombasa', 'Kisumu', 'Nakuru', 'Eldoret'].map((city) => ({
  value: city,
  label: city,
}));

const columns: ColumnDef<DemoCustomer>[] = [
  {
    accessorKey: 'name',
    header: 'Customer',
    enableSorting: true,
    cell: ({ row }) => (
      <div className="min-w-0">
        <p className="truncate font-medium text-fg-primary">{row.original.name}</p>
        <p className="truncate text-xs text-fg-secondary">{row.original.phone}</p>
      </div>
    ),
  },
  { accessorKey: 'city', header: 'City', size: 140 },
  {
    accessorKey: 'status',
    header: 'Status',
    size: 130,
    cell: ({ row }) => <StatusBadge status={row.original.status} dot />,
  },
  {
    accessorKey: 'orders',
    header: 'Orders',
    size: 100,
    enableSorting: true,
    meta: { className: 'text-right tabular-nums', headerClassName: 'text-right' },
  },
  {
    accessorKey: 'lifetimeValue',
    header: 'Lifetime value',
    size: 170,
    enableSorting: true,
    meta: { className: 'text-right', headerClassName: 'text-right' },
    cell: ({ row }) => <Money amount={row.original.lifetimeValue} compact />,
  },
  {
    accessorKey: 'lastSeen',
    header: 'Last seen',
    size: 150,
    cell: ({ row }) => <RelativeTime value={row.original.lastSeen} className="text-fg-secondary" />,
  },
];

function CustomersTable() {
  const table = useTableState({ defaultSort: { id: 'name', desc: false } });
  const [pendingArchive, setPendingArchive] = useState<DemoCustomer[] | null>(null);
  const [busy, setBusy] = useState(false);
  const status = table.filters.status ?? '';
  const city = table.filters.city ?? '';

  const matching = useMemo(() => {
    const search = table.search.toLowerCase();
    const found = demoCustomers.filter(
      (customer) =>
        (!search ||
          customer.name.toLowerCase().includes(search) ||
          customer.phone.includes(search)) &&
        (!status || customer.status === status) &&
        (!city || customer.city === city),
    );
    const sort = table.sorting[0];
    if (!sort) return found;
    const key = sort.id as keyof DemoCustomer;
    return [...found].sort((a, b) => {
      const order = a[key] < b[key] ? -1 : a[key] > b[key] ? 1 : 0;
      return sort.desc ? -order : order;
    });
  }, [table.search, table.sorting, status, city]);

  const rows = matching.slice(
    table.pageIndex * table.pageSize,
    (table.pageIndex + 1) * table.pageSize,
  );
  const filtered = Boolean(status || city);

  return (
    <>
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search customers"
          placeholder="Search name or phone…"
        />
        <FilterBar>
          <FilterSelect
            label="Status"
            value={status}
            options={statusOptions}
            onChange={(value) => table.setFilter('status', value)}
          />
          <FilterSelect
            label="City"
            value={city}
            options={cityOptions}
            onChange={(value) => table.setFilter('city', value)}
          />
        </FilterBar>
        {filtered || table.search ? <ClearFiltersButton onClick={table.clearFilters} /> : null}
      </PageToolbar>
      <DataTable
        caption="Customers"
        rows={rows}
        columns={columns}
        totalRows={matching.length}
        pageIndex={table.pageIndex}
        pageSize={table.pageSize}
        sorting={table.sorting}
        onPageChange={table.setPage}
        onPageSizeChange={table.setPageSize}
        onSortingChange={table.setSorting}
        emptyReason={table.search ? 'no_search_match' : filtered ? 'no_filter_match' : 'no_records'}
        emptyAction={filtered ? <ClearFiltersButton onClick={table.clearFilters} /> : undefined}
        rowActions={[
          { label: 'View profile', icon: <Eye aria-hidden />, onSelect: () => undefined },
          {
            label: 'Archive',
            icon: <Archive aria-hidden />,
            destructive: true,
            disabled: (customer) => customer.status === 'archived',
            onSelect: (customer) => setPendingArchive([customer]),
          },
        ]}
        bulkActions={[
          { label: 'Export', icon: <Download aria-hidden />, onAction: () => undefined },
          {
            label: 'Archive',
            icon: <Trash2 aria-hidden />,
            destructive: true,
            onAction: (selected) => setPendingArchive(selected),
          },
        ]}
      />
      <ConfirmDialog
        open={pendingArchive !== null}
        title={
          pendingArchive?.length === 1
            ? `Archive ${pendingArchive[0]?.name ?? 'customer'}?`
            : `Archive ${pendingArchive?.length ?? 0} customers?`
        }
        description="Archived customers leave the inbox and every list. You can restore them later from the customer record."
        confirmLabel="Archive"
        destructive
        busy={busy}
        onCancel={() => setPendingArchive(null)}
        onConfirm={() => {
          setBusy(true);
          window.setTimeout(() => {
            setBusy(false);
            setPendingArchive(null);
          }, 900);
        }}
      />
    </>
  );
}

function TableStatesGrid() {
  const few = demoCustomers.slice(0, 0);
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(24rem,1fr))] items-start gap-4">
      <DataTable
        caption="Loading example"
        rows={few}
        columns={columns.slice(0, 3)}
        totalRows={0}
        pageIndex={0}
        pageSize={20}
        isLoading
      />
      <DataTable
        caption="Error example"
        rows={few}
        columns={columns.slice(0, 3)}
        totalRows={0}
        pageIndex={0}
        pageSize={20}
        error={{ message: 'The CRM service is not reachable right now.' }}
        onRetry={() => undefined}
      />
    </div>
  );
}

function FormCard() {
  const [name, setName] = useState('Achieng Atieno');
  const [email, setEmail] = useState('achieng@savannahome');
  const [showBanner, setShowBanner] = useState(true);
  return (
    <Card className="flex flex-col gap-5">
      {showBanner ? (
        <InlineErrorBanner
          message="Corvel CRM could not save this customer."
          fieldErrors={{
            email: 'Enter a valid email address.',
            phone: 'This number is already used.',
          }}
          onDismiss={() => setShowBanner(false)}
        />
      ) : null}
      <form className="flex flex-col gap-6" onSubmit={(event) => event.preventDefault()}>
        <FormSection title="Contact" description="How your team reaches this customer.">
          <div className="grid grid-cols-[repeat(auto-fit,minmax(16rem,1fr))] gap-4">
            <FormField label="Full name" required>
              <Input value={name} onChange={(event) => setName(event.target.value)} />
            </FormField>
            <FormField
              label="Email"
              error={email.includes('.') ? null : 'Enter a valid email address.'}
            >
              <Input
                type="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </FormField>
            <FormField label="WhatsApp number" hint="International format, e.g. +254 712 345 678.">
              <Input type="tel" placeholder="+254…" />
            </FormField>
            <FormField label="Preferred language">
              <Select defaultValue="en">
                <option value="en">English</option>
                <option value="sw">Kiswahili</option>
              </Select>
            </FormField>
          </div>
          <FormField label="Notes" hint="Visible to your team only.">
            <Textarea placeholder="Prefers delivery after 5 pm…" />
          </FormField>
        </FormSection>
        <FormActions>
          <Button>Cancel</Button>
          <Button type="submit" variant="primary">
            Save customer
          </Button>
        </FormActions>
      </form>
    </Card>
  );
}

export function Gallery() {
  return (
    <div className="flex h-screen min-h-0 bg-canvas text-fg">
      <SidebarPreview />
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-topbar shrink-0 items-center justify-between gap-4 border-b border-line bg-main px-page-x">
          <div className="min-w-0">
            <p className="text-xs font-medium text-fg-secondary">Development only</p>
            <p className="truncate text-base font-semibold text-heading">Component gallery</p>
          </div>
          <div className="flex items-center gap-3">
            <AppearanceControls />
            <ThemeMenu />
          </div>
        </header>
        <main className="min-h-0 flex-1" aria-label="Component gallery workspace">
          <PageLayout variant="full" label="Component gallery">
            <PageHeader
              title="Customers"
              description="Every shared component, wired the way a screen uses it. Switch the theme in the top bar to check both appearances."
              actions={
                <>
                  <Button>
                    <Download aria-hidden />
                    Export
                  </Button>
                  <Button variant="primary">
                    <Plus aria-hidden />
                    New customer
                  </Button>
                </>
              }
            />
            <PageContent>
              <PageSection
                title="Data table"
                subheading="Search, filters, sorting, selection, row actions and pagination in the address."
              >
                <CustomersTable />
              </PageSection>
              <PageSection title="Table states" subheading="While loading and after a failed load.">
                <TableStatesGrid />
              </PageSection>
              <div className="grid grid-cols-[repeat(auto-fit,minmax(26rem,1fr))] gap-5">
                <PageSection title="Buttons">
                  <ButtonsCard />
                </PageSection>
                <PageSection title="Status badges">
                  <BadgesCard />
                </PageSection>
              </div>
              <PageSection title="Tabs, switches and popovers">
                <ControlsCard />
              </PageSection>
              <PageSection title="Time and money">
                <TimeAndMoneyCard />
              </PageSection>
              <PageSection title="States">
                <StatesGrid />
              </PageSection>
              <PageSection title="Form" subheading="Field, section, error banner and actions bar.">
                <FormCard />
              </PageSection>
            </PageContent>
          </PageLayout>
        </main>
      </div>
    </div>
  );
}
