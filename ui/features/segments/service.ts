// The segment service: REST operations under /api/v1/segments. Stateless; every answer leaves
// here mapped to the workspace's records, and failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  rulesBody,
  segmentFromWire,
  type SegmentListWire,
  type SegmentWire,
} from '@/features/segments/mappers';
import type { Segment, SegmentDraft, SegmentRuleValues } from '@/features/segments/types';

const path = (id: string) => `/api/v1/segments/${encodeURIComponent(id)}`;

export const segmentService = {
  async list(): Promise<Segment[]> {
    const answer = await apiClient.get<SegmentListWire>('/api/v1/segments');
    return answer.items.map(segmentFromWire);
  },

  /** How many customers the rules match now, as the service counts them. */
  async estimate(rules: readonly SegmentRuleValues[]): Promise<number> {
    const answer = await apiClient.post<{ estimated_count: number }>('/api/v1/segments/estimate', {
      rules: rulesBody(rules),
    });
    return answer.estimated_count;
  },

  async create(draft: SegmentDraft): Promise<Segment> {
    return segmentFromWire(
      await apiClient.post<SegmentWire>('/api/v1/segments', {
        name: draft.name,
        description: draft.description,
        rules: rulesBody(draft.rules),
      }),
    );
  },

  async update(id: string, draft: SegmentDraft, version?: number): Promise<Segment> {
    return segmentFromWire(
      await apiClient.patch<SegmentWire>(path(id), {
        name: draft.name,
        description: draft.description,
        rules: rulesBody(draft.rules),
        ...(version === undefined ? {} : { expected_version: version }),
      }),
    );
  },

  async remove(id: string): Promise<void> {
    await apiClient.delete(path(id));
  },
};
