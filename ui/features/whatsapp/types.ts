// The workspace's WhatsApp Business connections and the provider's message templates synced
// for them, in the UI's own shape.

export type ConnectionStatus =
  'draft' | 'configured' | 'verified' | 'active' | 'disabled' | 'error';

export type ConnectionEnvironment = 'test' | 'production';

export interface WhatsAppConnection {
  id: string;
  displayName: string;
  environment: ConnectionEnvironment;
  wabaId: string | null;
  phoneNumberId: string | null;
  phoneNumber: string | null;
  /** The service's word for it; a value this client does not know is kept as it came. */
  status: string;
  /** Whether the service holds a token; the token itself never comes back. */
  hasAccessToken: boolean;
  verifiedBusinessName: string | null;
  verifiedAt: string | null;
  subscribedAt: string | null;
  activatedAt: string | null;
  subscriptionStatus: string | null;
  lastErrorCode: string | null;
  lastErrorDetail: string | null;
  templatesSyncedAt: string | null;
}

export interface ProviderTemplate {
  id: string;
  name: string;
  language: string;
  category: string;
  bodyText: string;
  variableSchema: string[];
  /** The media a template's header needs; absent when it has no media header. */
  requiredMediaType?: string;
  supported: boolean;
}

export interface ConnectionFormValues {
  displayName: string;
  environment: ConnectionEnvironment;
  wabaId: string;
  phoneNumberId: string;
  phoneNumber: string;
}

/** The actions a connection's card offers, by the status the service gave it. */
export type ConnectionAction = 'verify' | 'subscribe' | 'sync';
