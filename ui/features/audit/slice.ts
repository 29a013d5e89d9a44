import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { AuditEvent } from '@/features/audit/types';

export interface AuditFilters {
  search: string;
  actorId: string;
  entityType: string;
  severity: string;
  dateFrom: string;
  dateTo: string;
}

/** Everything of the organization's audit trail; sign-out puts it back to these values. */
export interface AuditData {
  auditEvents: AuditEvent[];
  visibleAuditEvents: AuditEvent[];
  selectedAuditEventId: string | null;
  auditState: LoadState;
}

export interface AuditSlice extends AuditData {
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

export const createAuditSlice: StateCreator<AppStore, [], [], AuditSlice> = () => ({
  ...initialAuditData(),
  auditFilters: initialAuditFilters(),
});
