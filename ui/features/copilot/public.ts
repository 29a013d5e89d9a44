// What the inbox uses of the copilot: whether it is ready, and reply drafts.
export { copilotService } from '@/features/copilot/service';
export type { CopilotDraft, CopilotReadiness } from '@/features/copilot/types';
