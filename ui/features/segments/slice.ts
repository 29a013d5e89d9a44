// The segment slice: the segments of the last load, in the service's order (newest first), and
// the actions that change them. After a change the store holds the service's answer; the
// Segments screen keeps its own load state and searches the held list itself.
import { createListLoader } from '@/core/list-loader';
import { defineSlice, storeView } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { segmentService } from '@/features/segments/service';
import type { Segment, SegmentDraft, SegmentRuleValues } from '@/features/segments/types';

/** Everything of the user's segments; sign-out puts it back to these values. */
export interface SegmentsData {
  segments: Segment[];
}

export interface SegmentsActions {
  /** Reads the list (offline: the stored copy); rejects when neither answers. */
  loadSegments(): Promise<void>;
  /** The service's count for rules being built; nothing is held. */
  estimateSegment(rules: readonly SegmentRuleValues[]): Promise<number>;
  /** Rejects with the service's refusal, for the builder to show; no toast then. */
  createSegment(draft: SegmentDraft): Promise<Segment>;
  /** Saves against the version held, so another user's newer save is not overwritten. */
  updateSegment(id: string, draft: SegmentDraft): Promise<Segment>;
  deleteSegment(id: string): Promise<void>;
}

export type SegmentsSlice = SegmentsData & SegmentsActions;

export const initialSegmentsData = (): SegmentsData => ({ segments: [] });

type Needs = UiActions & Pick<AuditActions, 'refreshAuditTrail'>;

export type SegmentsStore = SegmentsSlice & Needs;
export const useSegmentsStore = storeView<SegmentsStore>();

export const segmentsSlice = defineSlice<SegmentsSlice, Needs>({
  name: 'segments',
  signedOut: initialSegmentsData,
  create: (set, get) => {
    const list = createListLoader('segments', get);

    const changed = (title: string) => {
      get().showToast('success', title);
      // The service wrote the audit event with the change.
      void get().refreshAuditTrail();
    };

    return {
      ...initialSegmentsData(),

      loadSegments: async () => {
        // The loader never rejects; the screen keeps its own load state, so it hears here.
        const outcome: { failed: boolean; error?: unknown } = { failed: false };
        await list.load(() => segmentService.list(), {
          started: () => undefined,
          loaded: (segments) => set({ segments }),
          failed: (error) => {
            outcome.failed = true;
            outcome.error = error;
          },
        });
        if (outcome.failed) throw outcome.error;
      },

      estimateSegment: (rules) => segmentService.estimate(rules),

      createSegment: async (draft) => {
        const segment = await segmentService.create(draft);
        set((state) => ({ segments: [segment, ...state.segments] }));
        changed('Segment created');
        return segment;
      },

      updateSegment: async (id, draft) => {
        const held = get().segments.find((segment) => segment.id === id);
        const segment = await segmentService.update(id, draft, held?.version);
        set((state) => ({
          segments: state.segments.map((each) => (each.id === id ? segment : each)),
        }));
        changed('Segment saved');
        return segment;
      },

      deleteSegment: async (id) => {
        await segmentService.remove(id);
        set((state) => ({ segments: state.segments.filter((segment) => segment.id !== id) }));
        changed('Segment deleted');
      },
    };
  },
});
