// The copilot service: the AI gateway the CRM service runs under /api/v1/copilot. The client
// never talks to a provider itself, and nothing it is given is sent on its own.
import { apiClient } from '@/core/api-client';
import type {
  CopilotChatMessage,
  CopilotDraft,
  CopilotReadiness,
  DraftResolution,
} from '@/features/copilot/types';

const base = '/api/v1/copilot';

export const copilotService = {
  readiness(): Promise<CopilotReadiness> {
    return apiClient.get<CopilotReadiness>(`${base}/readiness`);
  },

  connect(): Promise<CopilotReadiness> {
    return apiClient.post<CopilotReadiness>(`${base}/connect`, {});
  },

  async chat(messages: readonly CopilotChatMessage[]): Promise<string> {
    const answer = await apiClient.post<{ reply: string }>(`${base}/chat`, { messages });
    return answer.reply;
  },

  generateDraft(conversationId: string, instruction?: string): Promise<CopilotDraft> {
    return apiClient.post<CopilotDraft>(
      `${base}/conversations/${encodeURIComponent(conversationId)}/draft`,
      instruction ? { instruction } : {},
    );
  },

  resolveDraft(draftId: string, resolution: DraftResolution): Promise<CopilotDraft> {
    return apiClient.post<CopilotDraft>(`${base}/drafts/${encodeURIComponent(draftId)}/resolve`, {
      resolution,
    });
  },
};
