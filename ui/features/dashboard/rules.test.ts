import { describe, expect, it } from 'vitest';
import {
  activityText,
  dashboardValueText,
  inAppRoute,
  integrationHealth,
  metricCards,
  sectionIconName,
} from '@/features/dashboard/rules';

const labels = (summary: unknown) => metricCards(summary, 'en-US').map((card) => card.id);

describe('metric cards', () => {
  it.each([
    [
      'preferred keys first, in their order',
      { customers: { new_in_range: 1, archived: 2, total_active: 3 } },
      ['customers-total_active', 'customers-new_in_range'],
    ],
    [
      'other entries fill up to two',
      { tickets: { open: 1, pending: 2, closed: 3 } },
      ['tickets-open', 'tickets-pending'],
    ],
    [
      'a section without preferred keys gives its first two',
      { delivery_stats: { a: 1, b: 2, c: 3 } },
      ['delivery_stats-a', 'delivery_stats-b'],
    ],
    ['a section that is not an object is skipped', { x: 5, y: null, z: [1], w: { k: 1 } }, ['w-k']],
    ['no summary gives no cards', undefined, []],
  ])('%s', (_name, summary, expected) => {
    expect(labels(summary)).toEqual(expected);
  });

  it('stops at twelve cards: a seventh section of two contributes none', () => {
    const summary = Object.fromEntries(
      Array.from({ length: 7 }, (_, i) => [`s${i}`, { a: i, b: i }]),
    );
    const cards = metricCards(summary, 'en-US');
    expect(cards).toHaveLength(12);
    expect(cards.some((card) => card.id.startsWith('s6-'))).toBe(false);
  });

  it('names the card and its section with blanks for underscores', () => {
    expect(metricCards({ delivery_stats: { queued_now: 1234 } }, 'en-US')[0]).toMatchObject({
      label: 'queued now',
      section: 'delivery stats',
      value: '1,234',
    });
  });
});

describe('dashboard value text', () => {
  it.each([
    [1234, '1,234'],
    [Number.NaN, '—'],
    [Number.POSITIVE_INFINITY, '—'],
    ['', '—'],
    ['KES 1,000.00', 'KES 1,000.00'],
    [null, '—'],
    [undefined, '—'],
    [true, '—'],
    [[1, 2], '—'],
    [{ total: 1 }, '—'],
    [{ current: { whatsapp: 12, email: 3 } }, 'whatsapp 12, email 3'],
    [{ current: { whatsapp: 1200 } }, 'whatsapp 1,200'],
    [{ current: 5 }, '5'],
    [{ current: {} }, '—'],
    [{ current: null }, '—'],
  ])('%j → %s', (value, text) => {
    expect(dashboardValueText(value, 'en-US')).toBe(text);
  });
});

describe('section icons and health', () => {
  it.each([
    ['revenue_by_channel', 'trending-up'],
    ['daily_conversations', 'message-square'],
    ['delivery_stats', 'activity'],
    ['Customers', 'users'],
    ['customer_tags', 'tag'],
  ])('%s → %s', (section, icon) => {
    expect(sectionIconName(section)).toBe(icon);
  });

  it.each([
    [{ status: 'connected' }, { label: 'connected', healthy: true }],
    [{ status: 'ok' }, { label: 'ok', healthy: true }],
    [{ status: 'degraded' }, { label: 'degraded', healthy: false }],
    [{}, { label: 'Not configured', healthy: false }],
    [{ status: 3 }, { label: 'Not configured', healthy: false }],
    [null, { label: 'Not configured', healthy: false }],
  ])('%j', (entry, health) => {
    expect(integrationHealth(entry)).toEqual(health);
  });

  it('writes an action with blanks for dots', () => {
    expect(activityText('order.status_changed')).toBe('order status_changed');
  });
});

describe('links from the service', () => {
  it.each([
    ['/app/settings/integrations', '/app/settings/integrations'],
    ['/app', '/app'],
    ['/app/orders?status=pending', '/app/orders?status=pending'],
    ['/application', null],
    ['https://evil.example/app/x', null],
    ['//evil.example/app', null],
    ['javascript:alert(1)', null],
    ['/app/../login', null],
    ['app/orders', null],
    [null, null],
  ])('%s → %s', (route, expected) => {
    expect(inAppRoute(route)).toBe(expected);
  });
});
