import { describe, expect, it, vi } from 'vitest';
import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/core/store';
import { auditEndpoint, trail } from '@/test/audit-fixtures';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';

const store = () => useAppStore.getState();
const ids = (events: { id: string }[]) => events.map((e) => e.id);

describe('loadAuditEvents', () => {
  it('lists newest first and drops the local entries appended before', async () => {
    fakeFetch(auditEndpoint());
    store().appendAuditEvent({
      action: 'order.created',
      entityType: 'order',
      entityId: 'o-1',
      entityLabel: 'SH-1',
      summary: 'Order SH-1 was created.',
    });

    const loading = store().loadAuditEvents();
    expect(store().auditState).toBe('loading');
    await loading;

    expect(ids(store().auditEvents)).toEqual(['evt-role', 'evt-password', 'evt-order']);
    expect(ids(store().visibleAuditEvents)).toEqual(['evt-password', 'evt-order', 'evt-role']);
    expect(store().auditState).toBe('success');
  });

  it('ends in error and keeps both lists when the load fails', async () => {
    fakeFetch(auditEndpoint());
    await store().loadAuditEvents();
    const { auditEvents, visibleAuditEvents } = store();

    fakeFetch(auditEndpoint(() => json({ detail: 'Forbidden' }, 403, 'Forbidden')));
    await store().loadAuditEvents();

    expect(store()).toMatchObject({ auditState: 'error', auditEvents, visibleAuditEvents });
  });

  it.each([
    ['setAuditSearch', 'search', 'password', ['evt-password']],
    ['setAuditActorFilter', 'actorId', 'u-kiprono', ['evt-order']],
    ['setAuditEntityFilter', 'entityType', 'team_member', ['evt-password', 'evt-role']],
    ['setAuditSeverityFilter', 'severity', 'warning', ['evt-role']],
    ['setAuditDateFrom', 'dateFrom', '2026-03-06', ['evt-password', 'evt-order']],
    ['setAuditDateTo', 'dateTo', '2026-03-05', ['evt-role']],
  ] as const)('%s sets %s and reloads', async (setter, field, value, expected) => {
    const { sent } = fakeFetch(auditEndpoint());

    await store()[setter](value);

    expect(store().auditFilters[field]).toBe(value);
    expect(sent).toHaveLength(1);
    expect(ids(store().visibleAuditEvents)).toEqual(expected);
  });

  it('filters a late answer by the filters as they are when it lands', async () => {
    let answer: (response: Response) => void = () => {};
    fakeFetch(() => new Promise<Response>((resolve) => (answer = resolve)));
    const first = store().loadAuditEvents();
    useAppStore.setState((s) => ({ auditFilters: { ...s.auditFilters, severity: 'info' } }));

    answer(json(trail));
    await first;

    expect(ids(store().visibleAuditEvents)).toEqual(['evt-order']);
  });
});

describe('appendAuditEvent', () => {
  it('puts a local entry first, by the signed-in user, with the defaults filled', async () => {
    fakeFetch(auditEndpoint());
    await store().loadAuditEvents();
    const { sent } = fakeFetch(auditEndpoint());
    useAppStore.setState({ session: sessionFromMe(wanjiru) });
    const visible = store().visibleAuditEvents;
    vi.useFakeTimers({ now: new Date('2026-03-09T07:30:00.250Z'), toFake: ['Date'] });

    const first = store().appendAuditEvent({
      action: 'broadcast.created',
      entityType: 'broadcast',
      entityId: 'b-7',
      entityLabel: 'Mid-year sale',
      summary: 'Broadcast "Mid-year sale" was created.',
    });
    const second = store().appendAuditEvent({
      action: 'customer.archived',
      entityType: 'customer',
      entityId: 'c-3',
      entityLabel: 'Amina Hassan',
      summary: 'Customer "Amina Hassan" was archived.',
      changes: [{ field: 'status', before: 'active', after: 'archived' }],
      metadata: { reason: 'duplicate' },
      severity: 'warning',
    });

    expect(first).toEqual({
      id: expect.stringMatching(/^audit-1773041400250-\d+$/),
      actorId: 'u-wanjiru',
      actorDisplayName: 'Wanjiru Kamau',
      action: 'broadcast.created',
      entityType: 'broadcast',
      entityId: 'b-7',
      entityLabel: 'Mid-year sale',
      summary: 'Broadcast "Mid-year sale" was created.',
      changes: [],
      metadata: {},
      severity: 'info',
      createdAt: '2026-03-09T07:30:00.250Z',
    });
    const counter = (id: string) => Number(id.split('-').at(-1));
    expect(counter(second.id)).toBe(counter(first.id) + 1);
    expect(second).toMatchObject({ severity: 'warning', metadata: { reason: 'duplicate' } });
    expect(ids(store().auditEvents).slice(0, 3)).toEqual([second.id, first.id, 'evt-role']);
    // The Audit log shows only what the service recorded; nothing goes to the service.
    expect(store().visibleAuditEvents).toBe(visible);
    expect(sent).toHaveLength(0);
  });
});
