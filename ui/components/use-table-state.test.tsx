import { act, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import {
  createMemoryRouter,
  MemoryRouter,
  RouterProvider,
  useLocation,
  useNavigate,
} from 'react-router-dom';
import { parseTableState, useTableState, type UseTableStateOptions } from './use-table-state';

function renderTableState(address: string, options?: UseTableStateOptions) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemoryRouter
      initialEntries={[address]}
      future={{ v7_startTransition: true, v7_relativeSplatPath: true }}
    >
      {children}
    </MemoryRouter>
  );
  return renderHook(
    () => ({ table: useTableState(options), location: useLocation(), navigate: useNavigate() }),
    { wrapper },
  );
}

describe('table state from the address', () => {
  it.each([
    ['', { pageIndex: 0, pageSize: 20, sorting: [], search: '', filters: {} }],
    ['page=2&size=50', { pageIndex: 2, pageSize: 50 }],
    ['size=30', { pageSize: 20 }],
    ['size=abc&page=-1', { pageIndex: 0, pageSize: 20 }],
    ['page=1.5', { pageIndex: 0 }],
    ['page=x', { pageIndex: 0 }],
    ['sort=-createdAt', { sorting: [{ id: 'createdAt', desc: true }] }],
    ['sort=name', { sorting: [{ id: 'name', desc: false }] }],
    [
      'q=wanjiru&status=open&channel=whatsapp',
      { search: 'wanjiru', filters: { status: 'open', channel: 'whatsapp' } },
    ],
  ])('reads ?%s', (query, expected) => {
    expect(parseTableState(new URLSearchParams(query))).toMatchObject(expected);
  });

  it('uses the owner default sort only when the address names none', () => {
    const byNewest = { id: 'createdAt', desc: true };
    expect(parseTableState(new URLSearchParams(''), byNewest).sorting).toEqual([byNewest]);
    expect(parseTableState(new URLSearchParams('sort=name'), byNewest).sorting).toEqual([
      { id: 'name', desc: false },
    ]);
  });
});

describe('table state setters', () => {
  it.each<[string, string, (table: ReturnType<typeof useTableState>) => void, string]>([
    ['setPage to the first page', 'page=3&q=a', (t) => t.setPage(0), 'q=a'],
    ['setPage', 'q=a', (t) => t.setPage(2), 'q=a&page=2'],
    ['setPageSize', 'page=3&size=10', (t) => t.setPageSize(50), 'size=50'],
    ['setPageSize off the list', 'page=3', (t) => t.setPageSize(30), 'size=20'],
    [
      'setSorting descending',
      '',
      (t) => t.setSorting([{ id: 'total', desc: true }]),
      'sort=-total',
    ],
    ['setSorting empty', 'sort=name&page=2', (t) => t.setSorting([]), 'page=2'],
    ['setSearch trims', 'page=2', (t) => t.setSearch('  njeri '), 'q=njeri'],
    ['setSearch blank', 'q=njeri&page=1', (t) => t.setSearch('   '), ''],
    [
      'setFilter',
      'page=4&status=open',
      (t) => t.setFilter('channel', 'sms'),
      'status=open&channel=sms',
    ],
    ['setFilter empty', 'status=open&channel=sms', (t) => t.setFilter('status', ''), 'channel=sms'],
    [
      'setFilters',
      'page=2&size=50&sort=name&q=a&status=open&channel=sms',
      (t) => t.setFilters({ status: 'closed', priority: '', owner: 'm1' }),
      'size=50&sort=name&q=a&status=closed&owner=m1',
    ],
    [
      'clearFilters',
      'page=2&size=50&sort=name&q=a&status=open',
      (t) => t.clearFilters(),
      'size=50&sort=name',
    ],
    ['clearAll', 'page=2&size=50&sort=name&q=a&status=open', (t) => t.clearAll(), ''],
  ])('%s', (_name, before, change, after) => {
    const { result } = renderTableState(`/app/customers?${before}`);
    act(() => change(result.current.table));
    expect(result.current.location.pathname).toBe('/app/customers');
    expect(result.current.location.search).toBe(after ? `?${after}` : '');
  });

  it('adds a history entry per change, so back restores the list', () => {
    const { result } = renderTableState('/app/orders?status=open');
    act(() => result.current.table.setSearch('kitenge'));
    act(() => result.current.table.setPage(1));
    expect(result.current.table).toMatchObject({ search: 'kitenge', pageIndex: 1 });

    act(() => result.current.navigate(-1));
    expect(result.current.table).toMatchObject({ search: 'kitenge', pageIndex: 0 });
    act(() => result.current.navigate(-1));
    expect(result.current.table).toMatchObject({
      search: '',
      pageIndex: 0,
      filters: { status: 'open' },
    });
  });

  it('draws a search at once, as the application router would otherwise draw it later', () => {
    let table: ReturnType<typeof useTableState> | undefined;
    function Probe() {
      table = useTableState();
      return <output>{table.search}</output>;
    }
    const router = createMemoryRouter([{ path: '/', element: <Probe /> }]);
    render(<RouterProvider router={router} future={{ v7_startTransition: true }} />);
    // As a search field's timer reports it: outside any test batching, so a transition would
    // still be waiting when the line below reads the page.
    const react = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const actEnvironment = react.IS_REACT_ACT_ENVIRONMENT;
    react.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      table?.setSearch('zawadi');
      expect(screen.getByRole('status')).toHaveTextContent('zawadi');
    } finally {
      react.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
  });
});
