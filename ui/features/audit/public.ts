// What other features may use of the audit domain: the reload after a change the service
// recorded.
export type { AuditActions } from '@/features/audit/slice';
