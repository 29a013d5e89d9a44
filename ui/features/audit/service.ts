// Reads the organization's audit trail. The client never writes to it: the service records
// every change it makes in the same transaction.
import { apiClient } from '@/core/api-client';
import { mapAuditEvent, type AuditEventWire } from '@/features/audit/mappers';
import type { AuditEvent } from '@/features/audit/types';

export const auditService = {
  async list(): Promise<AuditEvent[]> {
    const answer = await apiClient.get<AuditEventWire[]>('/api/v1/audit');
    return Array.isArray(answer) ? answer.map((wire) => mapAuditEvent(wire)) : [];
  },
};
