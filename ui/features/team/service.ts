// The team's calls to the CRM service. Stateless: the store owns what comes back.
// Neither list goes through the offline cache; a screen that needs a name keeps what it holds.
import { apiClient, request } from '@/core/api-client';
import {
  invitationBody,
  invitationLink,
  mapInvitation,
  mapInvitationPreview,
  mapTeamMember,
  profileBody,
  type InvitationPreviewWire,
  type InvitationWire,
  type TeamMemberWire,
} from '@/features/team/mappers';
import type {
  Invitation,
  InvitationPreview,
  InvitationValues,
  IssuedInvitation,
  JoinResult,
  MemberProfileValues,
  TeamMember,
} from '@/features/team/types';

const member = (id: string) => `/api/v1/team/${encodeURIComponent(id)}`;
const invitation = (id: string) => `/api/v1/invitations/${encodeURIComponent(id)}`;

async function memberChange(path: string, body: object = {}): Promise<TeamMember> {
  return mapTeamMember(await apiClient.post<TeamMemberWire>(path, body));
}

function issued(wire: InvitationWire): IssuedInvitation {
  return {
    invitation: mapInvitation(wire),
    link: invitationLink(wire.invite_path ?? '', window.location.href),
  };
}

interface AcceptWire {
  account?: string | null;
  email?: string | null;
  organization_slug?: string | null;
  access_token?: string | null;
  expires_in?: number | null;
}

export interface JoinDetails {
  firstName: string;
  lastName: string;
  password: string;
}

export const teamService = {
  async list(): Promise<TeamMember[]> {
    const answer = await apiClient.get<TeamMemberWire[]>('/api/v1/team');
    // A bare array is the contract; anything else reads as an empty list rather than a crash.
    return Array.isArray(answer) ? answer.map(mapTeamMember) : [];
  },

  async updateProfile(
    id: string,
    values: MemberProfileValues,
    version: number,
  ): Promise<TeamMember> {
    return mapTeamMember(
      await apiClient.patch<TeamMemberWire>(member(id), profileBody(values, version)),
    );
  },

  changeRole: (id: string, roleId: string) =>
    memberChange(`${member(id)}/role`, { role_id: roleId }),
  suspend: (id: string) => memberChange(`${member(id)}/suspend`),
  reactivate: (id: string) => memberChange(`${member(id)}/reactivate`),
  deactivate: (id: string) => memberChange(`${member(id)}/deactivate`),

  /** Hands the source's open work to the target and deactivates the source, in one change. */
  async transferAndDeactivate(sourceId: string, targetId: string): Promise<void> {
    await apiClient.post(`${member(sourceId)}/transfer-assignments`, {
      target_membership_id: targetId,
      deactivate: true,
    });
  },

  async listInvitations(): Promise<Invitation[]> {
    const answer = await apiClient.get<InvitationWire[]>('/api/v1/invitations');
    return Array.isArray(answer) ? answer.map(mapInvitation) : [];
  },

  async invite(values: InvitationValues): Promise<IssuedInvitation> {
    return issued(
      await apiClient.post<InvitationWire>('/api/v1/invitations', invitationBody(values)),
    );
  },

  async cancelInvitation(id: string): Promise<Invitation> {
    return mapInvitation(await apiClient.post<InvitationWire>(`${invitation(id)}/cancel`, {}));
  },

  async resendInvitation(id: string): Promise<IssuedInvitation> {
    return issued(await apiClient.post<InvitationWire>(`${invitation(id)}/resend`, {}));
  },

  // The two calls of the invitation link work signed out: the link is all the invitee has.
  async previewInvitation(token: string): Promise<InvitationPreview> {
    const query = new URLSearchParams({ token });
    return mapInvitationPreview(
      await request<InvitationPreviewWire>('GET', `/api/v1/invitations/preview?${query}`, {
        skipAuth: true,
      }),
    );
  },

  async acceptInvitation(token: string, details: JoinDetails | null): Promise<JoinResult> {
    const body = details
      ? {
          token,
          first_name: details.firstName.trim(),
          last_name: details.lastName.trim(),
          password: details.password,
        }
      : { token };
    const answer = await apiClient.post<AcceptWire>('/api/v1/invitations/accept', body, {
      skipAuth: true,
    });
    const email = answer.email ?? '';
    const organizationSlug = answer.organization_slug ?? '';
    if (answer.account === 'created' && answer.access_token) {
      return {
        account: 'created',
        email,
        organizationSlug,
        accessToken: answer.access_token,
        ...(typeof answer.expires_in === 'number' ? { expiresIn: answer.expires_in } : {}),
      };
    }
    return { account: 'existing', email, organizationSlug };
  },
};
