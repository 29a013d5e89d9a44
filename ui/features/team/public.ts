// What other features and the app may use of the team domain: the agent directory behind
// every assignee name and picker, and the loader that fills it when the workspace opens.
export type { TeamData as TeamDirectoryState, TeamActions } from '@/features/team/slice';
export {
  agentName,
  authorName,
  useAgentDirectory,
  type AgentOption,
} from '@/features/team/agent-directory';
export { useTeamDirectoryLoader } from '@/features/team/use-team-directory-loader';
export { memberStatusBadgeKey } from '@/features/team/member-status';
