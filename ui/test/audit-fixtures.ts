// A small audit trail as the service sends it, shared by the audit tests.
import type { AuditEventWire } from '@/features/audit/mappers';
import { json, type SentRequest } from '@/test/fetch-fake';

export const trail: AuditEventWire[] = [
  {
    id: 'evt-role',
    actor_id: 'u-otieno',
    actor_display_name: 'Otieno Odhiambo',
    action: 'team.role_changed',
    entity_type: 'team_member',
    entity_id: 'm-kiprono',
    entity_label: 'Kiprono Kibet',
    summary: 'Kiprono Kibet is now a Manager.',
    changes: [{ field: 'role', before: 'Agent', after: 'Manager' }],
    metadata: null,
    severity: 'warning',
    created_at: '2026-03-05T09:30:00Z',
  },
  {
    id: 'evt-password',
    actor_id: 'u-wanjiru',
    actor_display_name: 'Wanjiru Kamau',
    action: 'auth.password_changed',
    entity_type: 'team_member',
    entity_id: 'm-wanjiru',
    entity_label: '',
    summary: 'Wanjiru Kamau changed her password.',
    changes: [{ field: 'password', before: 'old-secret', after: 'new-secret' }],
    metadata: { access_token: 'tok-abc', ip: '10.0.0.4', note: 'n'.repeat(200) },
    severity: 'critical',
    created_at: '2026-03-07T11:05:00Z',
  },
  {
    id: 'evt-order',
    actor_id: 'u-kiprono',
    actor_display_name: 'Kiprono Kibet',
    action: 'order.created',
    entity_type: 'order',
    entity_id: 'ord-1042',
    entity_label: 'SH-1042',
    summary: 'Order SH-1042 was created.',
    changes: null,
    metadata: null,
    severity: 'info',
    created_at: '2026-03-06T14:00:00Z',
  },
];

/** The audit endpoint answering `trail`, or failing as asked. */
export function auditEndpoint(answer: () => Response = () => json(trail)) {
  return (request: SentRequest) => {
    if (request.url.endsWith('/api/v1/audit')) return answer();
    return json({ detail: 'Not Found' }, 404, 'Not Found');
  };
}
