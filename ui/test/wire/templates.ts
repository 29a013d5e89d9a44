// Templates as the service sends them, for tests: a whole valid record, changed by what the
// test is about.
import type { TemplateWire } from '@/features/templates/mappers';

export const templateWire = (id: string, extra: Partial<TemplateWire> = {}): TemplateWire => ({
  id,
  name: `Template ${id}`,
  body: 'Hello {{1}}',
  variables: [],
  category: 'marketing',
  language: 'en',
  status: 'approved_mock',
  is_archived: false,
  version: 1,
  created_at: '2026-01-01T08:00:00Z',
  updated_at: '2026-01-02T08:00:00Z',
  ...extra,
});

/** The list answer for these templates. */
export const templateListWire = (items: TemplateWire[]) => ({ items, total: items.length });
