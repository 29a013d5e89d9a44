// The audit trail in the store: the events last read from the service, the filtered rows of
// the Audit log, and the local journal that store actions of every domain append to.
import type { StateCreator } from 'zustand';
import { describeApiFailure } from '@/core/api-client';
import type { AppStore, LoadState } from '@/core/store';
import { filterAuditEvents } from '@/features/audit/mappers';
import { auditService } from '@/features/audit/service';
import type { AuditChange, AuditEvent, AuditSeverity } from '@/features/audit/types';

export interface AuditFilters {
  search: string;
  /** An actor id, matched exactly, or `all`. */
  actorId: string;
  entityType: string;
  severity: string;
  /** `YYYY-MM-DD` or empty. */
  dateFrom: string;
  /** `YYYY-MM-DD` or empty; takes in the whole day. */
  dateTo: string;
}

/** Everything of the organization's audit trail; sign-out puts it back to these values. */
export interface AuditData {
  auditEvents: AuditEvent[];
  visibleAuditEvents: AuditEvent[];
  selectedAuditEventId: string | null;
  auditState: LoadState;
}

/** What a store action tells `appendAuditEvent` about the change it just made. */
export interface LocalAuditEntry {
  /** Dotted, lower case, past tense: `broadcast.created`. */
  action: string;
  /** Snake case, one of the audited record kinds: `broadcast`. */
  entityType: string;
  entityId: string;
  /** The record's human name: `Mid-year sale`. */
  entityLabel: string;
  /** One sentence: `Broadcast "Mid-year sale" was created.` */
  summary: string;
  /** Fields as they were and are now; none by default. */
  changes?: AuditChange[];
  metadata?: Record<string, unknown>;
  /** `info` by default. */
  severity?: AuditSeverity;
}

export interface AuditActions {
  /** Reads the trail from the service (dropping local entries) and applies `auditFilters`. */
  loadAuditEvents(): Promise<void>;
  setAuditSearch(search: string): Promise<void>;
  /** An exact actor id, or `all`. */
  setAuditActorFilter(actorId: string): Promise<void>;
  setAuditEntityFilter(entityType: string): Promise<void>;
  setAuditSeverityFilter(severity: string): Promise<void>;
  setAuditDateFrom(date: string): Promise<void>;
  setAuditDateTo(date: string): Promise<void>;
  /**
   * Records, in this window only, a change the signed-in user just made, so that global
   * search and the Audit event screen can show it before the service's own record is read.
   *
   * Call it after the service confirmed the change, with the record as the answer left it:
   *
   *     get().appendAuditEvent({
   *       action: 'broadcast.created',
   *       entityType: 'broadcast',
   *       entityId: broadcast.id,
   *       entityLabel: broadcast.name,
   *       summary: `Broadcast "${broadcast.name}" was created.`,
   *     });
   *
   * The entry goes first in `auditEvents`; the Audit log's rows are left alone and nothing
   * is sent to the service, which keeps the authoritative trail. The next load replaces the
   * local entries with the service's. Returns the entry, whose id is unique in this program
   * run: `audit-<milliseconds since 1970>-<counter>`.
   */
  appendAuditEvent(entry: LocalAuditEntry): AuditEvent;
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
});

// Counts local entries since the program started; with the clock it keeps two entries of the
// same millisecond apart.
let localEntryCounter = 0;

function localAuditEventId(now: number = Date.now()): string {
  localEntryCounter += 1;
  return `audit-${now}-${localEntryCounter}`;
}

export const createAuditSlice: StateCreator<AppStore, [], [], AuditSlice> = (set, get) => {
  const setFilter = async (patch: Partial<AuditFilters>) => {
    set((state) => ({ auditFilters: { ...state.auditFilters, ...patch } }));
    await get().loadAuditEvents();
  };

  return {
    ...initialAuditData(),
    auditFilters: initialAuditFilters(),

    loadAuditEvents: async () => {
      set({ auditState: 'loading', error: null });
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
        set({ auditState: 'error', error: describeApiFailure(error) });
      }
    },

    setAuditSearch: (search) => setFilter({ search }),
    setAuditActorFilter: (actorId) => setFilter({ actorId }),
    setAuditEntityFilter: (entityType) => setFilter({ entityType }),
    setAuditSeverityFilter: (severity) => setFilter({ severity }),
    setAuditDateFrom: (dateFrom) => setFilter({ dateFrom }),
    setAuditDateTo: (dateTo) => setFilter({ dateTo }),

    appendAuditEvent: (entry) => {
      const now = new Date();
      const user = get().session?.user;
      const event: AuditEvent = {
        id: localAuditEventId(now.getTime()),
        actorId: user?.id ?? '',
        actorDisplayName: user?.name ?? '',
        action: entry.action,
        entityType: entry.entityType,
        entityId: entry.entityId,
        entityLabel: entry.entityLabel,
        summary: entry.summary,
        changes: entry.changes ?? [],
        metadata: entry.metadata ?? {},
        severity: entry.severity ?? 'info',
        createdAt: now.toISOString(),
      };
      set((state) => ({ auditEvents: [event, ...state.auditEvents] }));
      return event;
    },
  };
};
