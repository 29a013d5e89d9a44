// Pure functions between the service's WhatsApp JSON and the workspace's records: the mapping
// with its fallbacks, the form's values and rules, request bodies, the create's idempotency key,
// and the display values of a connection's card.
import type { StatusTone } from '@/components/status-badge';
import type {
  ConnectionAction,
  ConnectionEnvironment,
  ConnectionFormValues,
  ProviderTemplate,
  WhatsAppConnection,
} from '@/features/whatsapp/types';

// ---- Wire shapes -------------------------------------------------------------------------

export interface ConnectionWire {
  id: string;
  display_name: string;
  environment: string;
  waba_id: string | null;
  phone_number_id: string | null;
  phone_number: string | null;
  status: string;
  has_access_token: boolean;
  verified_business_name: string | null;
  verified_at: string | null;
  subscribed_at: string | null;
  activated_at: string | null;
  subscription_status: string | null;
  last_error_code: string | null;
  last_error_detail: string | null;
  templates_synced_at?: string | null;
  created_at?: string;
  updated_at?: string;
}

export interface ConnectionListWire {
  items: ConnectionWire[];
  total?: number;
}

export interface ProviderTemplateWire {
  id: string;
  connection_id?: string;
  provider_template_id?: string;
  name: string;
  language: string;
  category: string;
  status?: string;
  body_text: string | null;
  variable_schema?: string[] | null;
  required_media_type?: string | null;
  supported?: boolean;
  synced_at?: string;
}

export interface ProviderTemplateListWire {
  items: ProviderTemplateWire[];
  total?: number;
}

export interface TemplateSyncWire {
  connection: ConnectionWire;
  items: ProviderTemplateWire[];
  total?: number;
}

/** What `POST /connections` takes: everything of a new connection in one request. */
export interface ConnectionCreateBody {
  display_name: string;
  environment: ConnectionEnvironment;
  waba_id: string | null;
  phone_number_id: string | null;
  phone_number: string | null;
  access_token?: string;
}

/** What `PATCH /connections/{id}` takes; null clears an identifier or the phone number. */
export interface ConnectionChangesBody {
  display_name?: string;
  waba_id?: string | null;
  phone_number_id?: string | null;
  phone_number?: string | null;
}

// ---- From the wire -------------------------------------------------------------------------

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** A text the service may leave out: a blank one counts as none. */
const optionalText = (value: unknown): string | null =>
  typeof value === 'string' && value.trim() !== '' ? value : null;

export const environmentFromWire = (value: unknown): ConnectionEnvironment =>
  value === 'production' ? 'production' : 'test';

export function connectionFromWire(wire: ConnectionWire): WhatsAppConnection {
  return {
    id: wire.id,
    displayName: text(wire.display_name),
    environment: environmentFromWire(wire.environment),
    wabaId: optionalText(wire.waba_id),
    phoneNumberId: optionalText(wire.phone_number_id),
    phoneNumber: optionalText(wire.phone_number),
    status: optionalText(wire.status) ?? 'draft',
    hasAccessToken: wire.has_access_token === true,
    verifiedBusinessName: optionalText(wire.verified_business_name),
    verifiedAt: optionalText(wire.verified_at),
    subscribedAt: optionalText(wire.subscribed_at),
    activatedAt: optionalText(wire.activated_at),
    subscriptionStatus: optionalText(wire.subscription_status),
    lastErrorCode: optionalText(wire.last_error_code),
    lastErrorDetail: optionalText(wire.last_error_detail),
    templatesSyncedAt: optionalText(wire.templates_synced_at),
  };
}

export function providerTemplateFromWire(wire: ProviderTemplateWire): ProviderTemplate {
  const media = optionalText(wire.required_media_type);
  return {
    id: wire.id,
    name: text(wire.name),
    language: text(wire.language),
    category: text(wire.category),
    bodyText: text(wire.body_text),
    variableSchema: Array.isArray(wire.variable_schema)
      ? wire.variable_schema.filter((key): key is string => typeof key === 'string')
      : [],
    ...(media ? { requiredMediaType: media } : {}),
    supported: wire.supported !== false,
  };
}

// ---- The form ------------------------------------------------------------------------------

/** A new connection starts on the test line the fake provider transport answers for. */
export const NEW_CONNECTION_VALUES: Readonly<ConnectionFormValues> = {
  displayName: 'Corvel CRM Test WABA',
  environment: 'test',
  wabaId: 'WABA_CORVEL_FAKE',
  phoneNumberId: 'PNID_CORVEL_FAKE',
  phoneNumber: '+1 555 010 4000',
};

export function formFromConnection(connection: WhatsAppConnection): ConnectionFormValues {
  return {
    displayName: connection.displayName,
    environment: connection.environment,
    wabaId: connection.wabaId ?? '',
    phoneNumberId: connection.phoneNumberId ?? '',
    phoneNumber: connection.phoneNumber ?? '',
  };
}

export type ConnectionFieldErrors = Partial<Record<keyof ConnectionFormValues, string>>;

/** The fields a connection needs before it can be verified; the service judges their shape. */
export function connectionFormErrors(values: ConnectionFormValues): ConnectionFieldErrors {
  const errors: ConnectionFieldErrors = {};
  if (values.displayName.trim() === '') errors.displayName = 'Enter a connection name.';
  if (values.wabaId.trim() === '') errors.wabaId = 'Enter the WABA ID.';
  if (values.phoneNumberId.trim() === '') errors.phoneNumberId = 'Enter the phone number ID.';
  return errors;
}

const trimmedOrNull = (value: string): string | null => {
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
};

/** The whole new connection, token included when one was typed, for the one create request. */
export function connectionCreateBody(
  values: ConnectionFormValues,
  accessToken: string,
): ConnectionCreateBody {
  const token = accessToken.trim();
  return {
    display_name: values.displayName.trim(),
    environment: values.environment,
    waba_id: trimmedOrNull(values.wabaId),
    phone_number_id: trimmedOrNull(values.phoneNumberId),
    phone_number: trimmedOrNull(values.phoneNumber),
    ...(token === '' ? {} : { access_token: token }),
  };
}

/**
 * Only what differs from the held connection: the service takes a changed identifier as new
 * details to verify, so one sent unchanged must not cost a verified connection its status.
 */
export function connectionChangesBody(
  connection: WhatsAppConnection,
  values: ConnectionFormValues,
): ConnectionChangesBody {
  const changes: ConnectionChangesBody = {};
  const name = values.displayName.trim();
  if (name !== connection.displayName) changes.display_name = name;
  const wabaId = trimmedOrNull(values.wabaId);
  if (wabaId !== connection.wabaId) changes.waba_id = wabaId;
  const phoneNumberId = trimmedOrNull(values.phoneNumberId);
  if (phoneNumberId !== connection.phoneNumberId) changes.phone_number_id = phoneNumberId;
  const phoneNumber = trimmedOrNull(values.phoneNumber);
  if (phoneNumber !== connection.phoneNumber) changes.phone_number = phoneNumber;
  return changes;
}

// ---- The create's idempotency key ----------------------------------------------------------

/** The key a create went out with, and the request it stands for. */
export interface PendingCreate {
  key: string;
  request: string;
}

/**
 * The same request sent again (a retry after an answer that never came) carries the key it
 * first went with, so the service answers with the connection it may already have made instead
 * of making a second; a different request gets a key of its own.
 */
export function createAttempt(
  previous: PendingCreate | null,
  body: ConnectionCreateBody,
  newKey: () => string,
): PendingCreate {
  const request = JSON.stringify(body);
  return previous?.request === request ? previous : { key: newKey(), request };
}

// ---- The card ------------------------------------------------------------------------------

const STATUS_DISPLAY: Readonly<Record<string, { label: string; tone: StatusTone }>> = {
  draft: { label: 'Draft', tone: 'neutral' },
  configured: { label: 'Configured', tone: 'info' },
  verified: { label: 'Verified', tone: 'info' },
  active: { label: 'Active', tone: 'success' },
  disabled: { label: 'Disabled', tone: 'neutral' },
  error: { label: 'Error', tone: 'error' },
};

export function connectionStatusDisplay(status: string): { label: string; tone: StatusTone } {
  return Object.hasOwn(STATUS_DISPLAY, status)
    ? (STATUS_DISPLAY[status] as { label: string; tone: StatusTone })
    : { label: status, tone: 'neutral' };
}

/**
 * What the card offers next: verify until the details are proven (again after a refusal),
 * subscribe once verified, sync templates once subscribed. A draft lacks details and a
 * disabled connection takes no action.
 */
export function connectionActions(status: string): ConnectionAction[] {
  switch (status) {
    case 'configured':
    case 'error':
      return ['verify'];
    case 'verified':
      return ['verify', 'subscribe'];
    case 'active':
      return ['sync'];
    default:
      return [];
  }
}

/** "Env: test · Phone: +1 555 010 4000 · WABA: WABA_1" with only what the connection has. */
export function connectionSummary(connection: WhatsAppConnection): string {
  return [
    `Env: ${connection.environment}`,
    connection.phoneNumber ? `Phone: ${connection.phoneNumber}` : null,
    connection.wabaId ? `WABA: ${connection.wabaId}` : null,
  ]
    .filter((part) => part !== null)
    .join(' · ');
}

/** The provider's last refusal as "<code>: <detail>", or nothing when there is none. */
export function connectionErrorLine(connection: WhatsAppConnection): string | null {
  if (!connection.lastErrorCode) return null;
  return connection.lastErrorDetail
    ? `${connection.lastErrorCode}: ${connection.lastErrorDetail}`
    : connection.lastErrorCode;
}

/** A moment as local date and time in the platform's locale, or "Not recorded". */
export function recordedTime(value: string | null, locale?: string): string {
  if (!value) return 'Not recorded';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? 'Not recorded' : date.toLocaleString(locale);
}

export function syncedTemplateCount(count: number): string {
  return `${count} synced text template${count === 1 ? '' : 's'}`;
}

/** Templates shown under an active connection's card. */
export const TEMPLATES_SHOWN = 4;
