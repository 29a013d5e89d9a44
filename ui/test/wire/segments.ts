// Segments as the service sends them, for tests: a whole valid record, changed by what the test
// is about.
import type { SegmentWire } from '@/features/segments/mappers';

export const segmentWire = (id: string, extra: Partial<SegmentWire> = {}): SegmentWire => ({
  id,
  name: `Segment ${id}`,
  description: '',
  rules: [],
  estimated_count: 0,
  version: 1,
  created_at: '2026-01-01T08:00:00Z',
  updated_at: '2026-01-02T08:00:00Z',
  ...extra,
});

/** The list answer for these segments. */
export const segmentListWire = (items: SegmentWire[]) => ({ items, total: items.length });
