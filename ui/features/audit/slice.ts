// The audit trail in the store: the events last read from the service, the filtered rows of
// the Audit log. The service records every change in the same step as the change itself.
import { describeApiFailure } from '@/core/api-client';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import { filterAuditEvents } from '@/features/audit/mappers';
import { auditService } from '@/features/audit/service';
import type { AuditEvent, AuditFilters } from '@/features/audit/types';
import type { TeamDirectoryState } from '@/features/team/public';

/** Everything of the organization's audit trail; sign-out puts it back to these values. */
export interface AuditData {
  auditEvents: AuditEvent[];
  visibleAuditEvents: AuditEvent[];
  selectedAuditEventId: string | null;
  auditState: LoadState;
  /** Why the last load failed; null once one succeeds. */
  auditError: string | null;
}

export interface AuditActions {
  /** Reads the trail from the service and applies `auditFilters`. */
  loadAuditEvents(): Promise<void>;
  setAuditSearch(search: string): Promise<void>;
  /** An exact actor id, or `all`. */
  setAuditActorFilter(actorId: string): Promise<void>;
  setAuditEntityFilter(entityType: string): Promise<void>;
  setAuditSeverityFilter(severity: string): Promise<void>;
  setAuditDateFrom(date: string): Promise<void>;
  setAuditDateTo(date: string): Promise<void>;
  /**
   * Another domain's change was recorded by the service: a trail already read is read again,
   * so the Audit log shows the service's event (once); a trail never opened stays unread.
   */
  refreshAuditTrail(): Promise<void>;
}

export interface AuditSlice extends AuditData, AuditActions {
  auditFilters: AuditFilters;
}

export const initialAuditFilters = (): AuditFilters => ({
  search: '',
  actorId: 'all',
  entityType: 'all',
  severity: 'all',
  dateFrom: '',
  dateTo: '',
});

export const initialAuditData = (): AuditData => ({
  auditEvents: [],
  visibleAuditEvents: [],
  selectedAuditEventId: null,
  auditState: 'idle',
  auditError: null,
});

/** The audit trail as the audit screens see the store. */
export type AuditStore = AuditSlice & TeamDirectoryState;
export const useAuditStore = storeView<AuditStore>();

export const auditSlice = defineSlice<AuditSlice>({
  name: 'audit',
  signedOut: initialAuditData,
  create: (set, get) => {
    const setFilter = async (patch: Partial<AuditFilters>) => {
      set((state) => ({ auditFilters: { ...state.auditFilters, ...patch } }));
      await get().loadAuditEvents();
    };

    return {
      ...initialAuditData(),
      auditFilters: initialAuditFilters(),

      loadAuditEvents: async () => {
        set({ auditState: 'loading', auditError: null });
        try {
          const auditEvents = await auditService.list();
          // The filters as they are now, not as they were when the request left: typing in
          // the actor field sends one load per keystroke, and the last answer must match.
          set((state) => ({
            auditEvents,
            visibleAuditEvents: filterAuditEvents(auditEvents, state.auditFilters),
            auditState: 'success',
          }));
        } catch (error) {
          set({ auditState: 'error', auditError: describeApiFailure(error) });
        }
      },

      setAuditSearch: (search) => setFilter({ search }),
      setAuditActorFilter: (actorId) => setFilter({ actorId }),
      setAuditEntityFilter: (entityType) => setFilter({ entityType }),
      setAuditSeverityFilter: (severity) => setFilter({ severity }),
      setAuditDateFrom: (dateFrom) => setFilter({ dateFrom }),
      setAuditDateTo: (dateTo) => setFilter({ dateTo }),

      refreshAuditTrail: async () => {
        if (get().auditState === 'idle') return;
        await get().loadAuditEvents();
      },
    };
  },
});
