// WhatsApp connections and provider templates as the service sends them, for tests: a whole
// valid record, changed by what the test is about.
import type { ConnectionWire, ProviderTemplateWire } from '@/features/whatsapp/mappers';

export const connectionWire = (extra: Partial<ConnectionWire> = {}): ConnectionWire => ({
  id: 'wa-1',
  display_name: 'Duka WhatsApp (test)',
  environment: 'test',
  waba_id: 'WABA_DUKA',
  phone_number_id: 'PNID_DUKA',
  phone_number: '+254 700 555 010',
  status: 'configured',
  has_access_token: true,
  verified_business_name: null,
  verified_at: null,
  subscribed_at: null,
  activated_at: null,
  subscription_status: null,
  last_error_code: null,
  last_error_detail: null,
  templates_synced_at: null,
  created_at: '2026-12-16T07:00:00.000Z',
  updated_at: '2026-12-16T07:00:00.000Z',
  ...extra,
});

export const verifiedWire = (extra: Partial<ConnectionWire> = {}): ConnectionWire =>
  connectionWire({
    status: 'verified',
    verified_business_name: 'Duka WhatsApp (test)',
    verified_at: '2026-12-16T07:10:00.000Z',
    ...extra,
  });

export const activeWire = (extra: Partial<ConnectionWire> = {}): ConnectionWire =>
  verifiedWire({
    status: 'active',
    subscription_status: 'subscribed',
    subscribed_at: '2026-12-16T07:20:00.000Z',
    activated_at: '2026-12-16T07:20:00.000Z',
    ...extra,
  });

export const providerTemplateWire = (
  name: string,
  extra: Partial<ProviderTemplateWire> = {},
): ProviderTemplateWire => ({
  id: `pt-${name}`,
  connection_id: 'wa-1',
  provider_template_id: `meta-${name}`,
  name,
  language: 'en',
  category: 'UTILITY',
  status: 'APPROVED',
  body_text: `Hi {{1}}, this is ${name}.`,
  variable_schema: ['1'],
  supported: true,
  synced_at: '2026-12-16T07:30:00.000Z',
  ...extra,
});
