import { describe, expect, it } from 'vitest';
import { useAppStore } from '@/app/store';
import { auditEndpoint, trail } from '@/test/audit-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';

const store = () => useAppStore.getState();
const ids = (events: { id: string }[]) => events.map((e) => e.id);

describe('loadAuditEvents', () => {
  it('lists newest first', async () => {
    fakeFetch(auditEndpoint());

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

describe('refreshAuditTrail', () => {
  it('reads a held trail again, so a change shows once, as the service recorded it', async () => {
    fakeFetch(auditEndpoint());
    await store().loadAuditEvents();
    const { sent } = fakeFetch(auditEndpoint());

    await store().refreshAuditTrail();

    expect(sent).toHaveLength(1);
    expect(ids(store().auditEvents)).toEqual(['evt-role', 'evt-password', 'evt-order']);
  });

  it('leaves a trail nobody opened unread', async () => {
    const { sent } = fakeFetch(auditEndpoint());

    await store().refreshAuditTrail();

    expect(sent).toHaveLength(0);
    expect(store().auditState).toBe('idle');
  });
});
