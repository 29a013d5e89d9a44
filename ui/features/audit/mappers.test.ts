import { describe, expect, it } from 'vitest';
import {
  displayAuditValue,
  entityTypeLabel,
  filterAuditEvents,
  mapAuditEvent,
  safeMetadataEntries,
  type AuditEventWire,
} from '@/features/audit/mappers';
import { initialAuditFilters } from '@/features/audit/slice';
import type { AuditFilters } from '@/features/audit/types';

const wire = (overrides: Partial<AuditEventWire> = {}): AuditEventWire => ({
  id: 'evt-1',
  actor_id: 'u-otieno',
  actor_display_name: 'Otieno Odhiambo',
  action: 'team.role_changed',
  entity_type: 'team_member',
  entity_id: 'm-kiprono',
  entity_label: 'Kiprono Kibet',
  summary: 'Kiprono Kibet is now a Manager.',
  changes: [{ field: 'role', before: 'Agent', after: 'Manager' }],
  metadata: { reason: 'Covering the Mombasa store', ip: '10.0.0.4' },
  severity: 'warning',
  created_at: '2026-03-07T11:05:00Z',
  ...overrides,
});

describe('mapAuditEvent', () => {
  it('reads every field of the wire record', () => {
    expect(mapAuditEvent(wire())).toEqual({
      id: 'evt-1',
      actorId: 'u-otieno',
      actorDisplayName: 'Otieno Odhiambo',
      action: 'team.role_changed',
      entityType: 'team_member',
      entityId: 'm-kiprono',
      entityLabel: 'Kiprono Kibet',
      summary: 'Kiprono Kibet is now a Manager.',
      changes: [{ field: 'role', before: 'Agent', after: 'Manager' }],
      metadata: { reason: 'Covering the Mombasa store', ip: '10.0.0.4' },
      severity: 'warning',
      createdAt: '2026-03-07T11:05:00Z',
    });
  });

  it.each([
    ['notice', 'info'],
    [null, 'info'],
    ['CRITICAL', 'info'],
    ['critical', 'critical'],
  ])('holds severity %s as %s', (severity, expected) => {
    expect(mapAuditEvent(wire({ severity })).severity).toBe(expected);
  });

  it('reads null changes, metadata and actor as empty', () => {
    const event = mapAuditEvent(wire({ changes: null, metadata: null, actor_id: null }));
    expect(event).toMatchObject({ changes: [], metadata: {}, actorId: '' });
    // Shapes the contract does not allow are read as nothing rather than trusted.
    expect(mapAuditEvent(wire({ changes: 'role', metadata: ['a'] }))).toMatchObject({
      changes: [],
      metadata: {},
    });
  });

  it('keeps the metadata keys in the order received', () => {
    const event = mapAuditEvent(wire({ metadata: { zeta: 1, alpha: 2, mid: 3 } }));
    expect(Object.keys(event.metadata)).toEqual(['zeta', 'alpha', 'mid']);
  });
});

describe('filterAuditEvents', () => {
  const events = [
    wire({ id: 'a', created_at: '2026-03-06T23:59:59Z', severity: 'info' }),
    wire({
      id: 'b',
      created_at: '2026-03-07T00:00:00Z',
      actor_id: 'u-wanjiru',
      actor_display_name: 'Wanjiru Kamau',
      action: 'broadcast.sent',
      entity_type: 'broadcast',
      entity_label: 'Mid-year sale',
      summary: 'Broadcast "Mid-year sale" was sent to 1,204 customers.',
      severity: 'critical',
    }),
    wire({ id: 'c', created_at: '2026-03-07T23:59:59.5Z' }),
    wire({ id: 'd', created_at: '2026-03-08T00:00:00Z', severity: 'notice' }),
  ].map(mapAuditEvent);
  const ids = (filters: Partial<AuditFilters>) =>
    filterAuditEvents(events, { ...initialAuditFilters(), ...filters }).map((e) => e.id);

  it.each<[string, Partial<AuditFilters>, string[]]>([
    ['nothing set: all, newest first', {}, ['d', 'c', 'b', 'a']],
    ['search over the actor name', { search: '  wanjiru ' }, ['b']],
    ['search over the action', { search: 'BROADCAST.SENT' }, ['b']],
    ['search over the entity label', { search: 'mid-year' }, ['b']],
    ['search over the summary', { search: '1,204 customers' }, ['b']],
    ['search across two joined fields', { search: 'kamau broadcast.sent' }, ['b']],
    ['actor id, exactly', { actorId: 'u-wanjiru' }, ['b']],
    ['actor id, a part lists nothing', { actorId: 'u-wanj' }, []],
    ['entity type', { entityType: 'broadcast' }, ['b']],
    ['severity', { severity: 'info' }, ['d', 'a']],
    ['the same day from and to', { dateFrom: '2026-03-07', dateTo: '2026-03-07' }, ['c', 'b']],
    ['from only', { dateFrom: '2026-03-08' }, ['d']],
    ['to only', { dateTo: '2026-03-06' }, ['a']],
  ])('%s', (_, filters, expected) => {
    expect(ids(filters)).toEqual(expected);
  });
});

describe('displayAuditValue', () => {
  const long = 'x'.repeat(200);

  it.each<[string, string, unknown, string]>([
    ['a password change', 'password', 'hunter2', 'Masked'],
    ['a password change, nothing before', 'password', null, 'Masked'],
    ['a key in any case, anywhere', 'WhatsApp_API_Key', 'abc', 'Masked'],
    ['a key inside a word', 'Monkey', 'banana', 'Masked'],
    ['a stack trace', 'stacktrace', 'at line 1', 'Masked'],
    ['null', 'note', null, '—'],
    ['absent', 'note', undefined, '—'],
    ['empty text', 'note', '', '—'],
    ['text', 'note', 'Called back', 'Called back'],
    ['a number', 'quantity', 12.5, '12.5'],
    ['zero', 'quantity', 0, '0'],
    ['true', 'enabled', true, 'true'],
    ['false', 'enabled', false, 'false'],
    ['a list', 'tags', ['vip', 'wholesale', 3], 'vip, wholesale, 3'],
    ['an object', 'address', { city: 'Nairobi' }, '[object Object]'],
    ['a long text', 'note', long, `${'x'.repeat(157)}…`],
    ['a text of exactly 160', 'note', 'y'.repeat(160), 'y'.repeat(160)],
  ])('%s', (_, key, value, shown) => {
    expect(displayAuditValue(key, value)).toBe(shown);
  });
});

describe('safeMetadataEntries', () => {
  it('leaves out sensitive keys, sorts by key and cuts long values', () => {
    const entries = safeMetadataEntries({
      user_agent: 'Corvel desktop',
      access_token: 'tok-123',
      ip: '10.0.0.4',
      raw_payload: '{"a":1}',
      note: 'n'.repeat(200),
    });
    expect(entries).toEqual([
      { key: 'ip', value: '10.0.0.4' },
      { key: 'note', value: `${'n'.repeat(157)}…` },
      { key: 'user_agent', value: 'Corvel desktop' },
    ]);
  });

  it('shows at most 20 entries', () => {
    const metadata = Object.fromEntries(
      Array.from({ length: 25 }, (_, i) => [`k${String(i).padStart(2, '0')}`, i]),
    );
    const entries = safeMetadataEntries(metadata);
    expect(entries).toHaveLength(20);
    expect(entries.at(-1)).toEqual({ key: 'k19', value: '19' });
  });
});

it('writes entity types as capitalised words', () => {
  expect(entityTypeLabel('organization_settings')).toBe('Organization Settings');
  expect(entityTypeLabel('order')).toBe('Order');
});
