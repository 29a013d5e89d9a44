// The copilot's records, kept with the service's own field names: nothing of the copilot lives
// in the store, and the screens read these answers as they come.

export interface CopilotReadiness {
  configured: boolean;
  enabled: boolean;
  provider_type: string | null;
  model_name: string | null;
  status: string;
  message: string;
  last_error_summary: string | null;
  pii_redaction_enabled: boolean;
  retention_days: number | null;
  last_checked_at: string | null;
  automatic_send_enabled: boolean;
}

export interface CopilotChatMessage {
  role: 'user' | 'assistant';
  content: string;
}

export interface CopilotDraft {
  id: string;
  conversation_id: string;
  body: string;
  status: string;
  created_at: string;
}

export type DraftResolution = 'used' | 'discarded';
