// The audit event record; its fields arrive with the audit service.
export interface AuditEvent {
  id: string;
}
