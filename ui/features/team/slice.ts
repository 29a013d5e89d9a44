// The team in the store: the member list every assignment refers to, the changes made to
// members, and the organization's invitations.
import { describeApiFailure, refusalText } from '@/core/api-client';
import type { CoreStore } from '@/core/core-store';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { AccessActions } from '@/core/access-slice';
import type { SessionState } from '@/core/session-slice';
import type { UiActions } from '@/core/ui-slice';
import { followMembership } from '@/core/use-session-refresh';
import { filterMembers, invitationError } from '@/features/team/mappers';
import { teamService } from '@/features/team/service';
import type {
  Invitation,
  InvitationValues,
  IssuedInvitation,
  MemberProfileValues,
  TeamFilters,
  TeamMember,
} from '@/features/team/types';

/** Everything of the organization's team; sign-out puts it back to these values. */
export interface TeamData {
  members: TeamMember[];
  visibleMembers: TeamMember[];
  invitations: Invitation[];
  selectedMemberId: string | null;
  teamState: LoadState;
  /** Why the last load failed; null once one succeeds. */
  teamError: string | null;
  invitationState: LoadState;
}

export interface TeamActions {
  /** Loads the members and applies `teamFilters`; a failure keeps both lists as they were. */
  loadMembers(): Promise<void>;
  setTeamSearch(search: string): Promise<void>;
  /** A member status, or `all`. */
  setTeamStatusFilter(status: string): Promise<void>;
  /** A role id, or `all`. */
  setTeamRoleFilter(roleId: string): Promise<void>;
}

/** The changes the team screens make; each tells the user how it went. */
export interface TeamChanges {
  /**
   * Saves the profile, and the role when it differs. Rejects with an `Error` whose message is
   * the dialog's to show.
   */
  updateMember(id: string, values: MemberProfileValues): Promise<TeamMember>;
  /** These resolve whether the change was made; a refusal is shown as a toast. */
  changeMemberRole(id: string, roleId: string): Promise<boolean>;
  suspendMember(id: string): Promise<boolean>;
  reactivateMember(id: string): Promise<boolean>;
  deactivateMember(id: string): Promise<boolean>;
  /**
   * Hands the member's open conversations, tickets and tasks to the target and deactivates
   * the member, as one change. Rejects with the dialog's message.
   */
  transferAndDeactivate(sourceId: string, targetId: string): Promise<void>;
  loadInvitations(): Promise<void>;
  /** Rejects with the dialog's message; resolves with the one-time link. */
  createInvitation(values: InvitationValues): Promise<IssuedInvitation>;
  cancelInvitation(id: string): Promise<boolean>;
  /** A new link (the old one stops working); null when refused, which a toast says. */
  resendInvitation(id: string): Promise<IssuedInvitation | null>;
}

export interface TeamSlice extends TeamData, TeamActions, TeamChanges {
  teamFilters: TeamFilters;
}

/** What the slice calls outside itself: the toast, the session, the roles and the audit trail. */
type Needs = UiActions &
  SessionState &
  Pick<AccessActions, 'loadRoles'> & {
    // The audit feature's reload, named here by shape: that feature reads the team directory.
    refreshAuditTrail(): Promise<void>;
  };

export const initialTeamFilters = (): TeamFilters => ({
  search: '',
  status: 'all',
  roleId: 'all',
  department: 'all',
});

export const initialTeamData = (): TeamData => ({
  members: [],
  visibleMembers: [],
  invitations: [],
  selectedMemberId: null,
  teamState: 'idle',
  teamError: null,
  invitationState: 'idle',
});

const replaceById = <T extends { id: string }>(list: readonly T[], record: T): T[] =>
  list.map((held) => (held.id === record.id ? record : held));

export const teamSlice = defineSlice<TeamSlice, Needs>({
  name: 'team',
  signedOut: initialTeamData,
  create: (set, get) => {
    const setFilter = async (patch: Partial<TeamFilters>) => {
      set((state) => ({ teamFilters: { ...state.teamFilters, ...patch } }));
      await get().loadMembers();
    };

    /** Holds the service's copy of a member at once, before the list is read again. */
    const hold = (member: TeamMember) =>
      set((state) => {
        const members = replaceById(state.members, member);
        return { members, visibleMembers: filterMembers(members, state.teamFilters) };
      });

    /**
     * After a change the service recorded: the list as the service has it, its audit event in
     * a held trail, and, when the change was to the signed-in person, what they may do.
     */
    const afterChange = async (memberIds: readonly string[]) => {
      const mine = get().session?.membershipId;
      if (mine && memberIds.includes(mine)) void followMembership();
      void get().refreshAuditTrail();
      await get().loadMembers();
    };

    const memberChange = async (
      id: string,
      change: () => Promise<TeamMember>,
      toast: () => void,
    ): Promise<boolean> => {
      try {
        hold(await change());
      } catch (error) {
        get().showToast('error', 'Change not saved', refusalText(error));
        return false;
      }
      toast();
      await afterChange([id]);
      return true;
    };

    const nameOf = (id: string) =>
      get().members.find((member) => member.id === id)?.displayName ?? 'Member';

    const fail = (error: unknown): never => {
      throw new Error(refusalText(error));
    };

    return {
      ...initialTeamData(),
      teamFilters: initialTeamFilters(),

      loadMembers: async () => {
        set({ teamState: 'loading', teamError: null });
        try {
          const members = await teamService.list();
          // The filters as they are now: a setter may have run while the answer was on its way.
          set((state) => ({
            members,
            visibleMembers: filterMembers(members, state.teamFilters),
            teamState: 'success',
          }));
        } catch (error) {
          set({ teamState: 'error', teamError: describeApiFailure(error) });
        }
      },

      setTeamSearch: (search) => setFilter({ search }),
      setTeamStatusFilter: (status) => setFilter({ status }),
      setTeamRoleFilter: (roleId) => setFilter({ roleId }),

      updateMember: async (id, values) => {
        const held = get().members.find((member) => member.id === id);
        let saved: TeamMember;
        try {
          saved = await teamService.updateProfile(id, values, held?.version ?? 0);
          hold(saved);
          if (values.roleId && values.roleId !== saved.roleId) {
            saved = await teamService.changeRole(id, values.roleId);
            hold(saved);
            void get().loadRoles();
          }
        } catch (error) {
          // A profile saved before a refused role change is still saved: the list shows it.
          void afterChange([id]);
          return fail(error);
        }
        get().showToast('success', 'Member updated');
        await afterChange([id]);
        return saved;
      },

      changeMemberRole: async (id, roleId) => {
        const changed = await memberChange(
          id,
          () => teamService.changeRole(id, roleId),
          () => get().showToast('success', 'Role updated'),
        );
        // Every role's member count moves with it.
        if (changed) void get().loadRoles();
        return changed;
      },

      suspendMember: (id) =>
        memberChange(
          id,
          () => teamService.suspend(id),
          () => get().showToast('info', 'Member suspended'),
        ),

      reactivateMember: (id) =>
        memberChange(
          id,
          () => teamService.reactivate(id),
          () => get().showToast('success', 'Member reactivated'),
        ),

      deactivateMember: (id) =>
        memberChange(
          id,
          () => teamService.deactivate(id),
          () => get().showToast('info', 'Member deactivated'),
        ),

      transferAndDeactivate: async (sourceId, targetId) => {
        const source = nameOf(sourceId);
        const target = nameOf(targetId);
        try {
          await teamService.transferAndDeactivate(sourceId, targetId);
        } catch (error) {
          fail(error);
        }
        get().showToast(
          'success',
          'Assignments transferred',
          `${source}'s open work is now with ${target}, and ${source} is deactivated.`,
        );
        await afterChange([sourceId, targetId]);
      },

      loadInvitations: async () => {
        set({ invitationState: 'loading' });
        try {
          set({ invitations: await teamService.listInvitations(), invitationState: 'success' });
        } catch {
          // The list keeps what it showed; the invitations screen says the load failed.
          set({ invitationState: 'error' });
        }
      },

      createInvitation: async (values) => {
        const refused = invitationError(values, get().members, get().invitations);
        if (refused) throw new Error(refused);
        let issued: IssuedInvitation;
        try {
          issued = await teamService.invite(values);
        } catch (error) {
          return fail(error);
        }
        set((state) => ({ invitations: [issued.invitation, ...state.invitations] }));
        get().showToast(
          'success',
          'Invitation link ready',
          `Copy the link and send it to ${issued.invitation.email}.`,
        );
        void get().refreshAuditTrail();
        void get().loadInvitations();
        return issued;
      },

      cancelInvitation: async (id) => {
        try {
          const cancelled = await teamService.cancelInvitation(id);
          set((state) => ({ invitations: replaceById(state.invitations, cancelled) }));
        } catch (error) {
          get().showToast('error', 'Invitation not cancelled', refusalText(error));
          return false;
        }
        get().showToast('info', 'Invitation cancelled');
        void get().refreshAuditTrail();
        await get().loadInvitations();
        return true;
      },

      resendInvitation: async (id) => {
        let issued: IssuedInvitation;
        try {
          issued = await teamService.resendInvitation(id);
          set((state) => ({ invitations: replaceById(state.invitations, issued.invitation) }));
        } catch (error) {
          get().showToast('error', 'Invitation not resent', refusalText(error));
          return null;
        }
        get().showToast(
          'success',
          'New invitation link ready',
          `The previous link no longer works. Send this one to ${issued.invitation.email}.`,
        );
        void get().refreshAuditTrail();
        void get().loadInvitations();
        return issued;
      },
    };
  },
});

/** The team slice as the team code sees the store, with the session and the role list. */
export const useTeamStore = storeView<TeamSlice & CoreStore>();
