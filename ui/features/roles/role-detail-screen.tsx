// The role detail at /app/roles/:roleId: overview, the members holding the role, its details and
// its permission matrix. Edits of the details and of the permissions are one unsaved piece of
// work: one flag, one guard when leaving, cleared by either save. Nothing unsaved reaches the
// store, so what the workspace allows changes only with a saved role.
import { ArrowLeft, ShieldQuestion } from 'lucide-react';
import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { Link, useBlocker, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { FactList } from '@/components/fact-list';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Textarea } from '@/components/input';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { storeView } from '@/core/store-kit';
import { usePermissions } from '@/core/use-permissions';
import {
  memberStatusBadgeKey,
  type TeamActions,
  type TeamDirectoryState,
} from '@/features/team/public';
import { memberCountText, NAME_REQUIRED, roleFailureText } from '@/features/roles/mappers';
import { PermissionMatrix } from '@/features/roles/permission-matrix';
import { useRolesStore } from '@/features/roles/slice';
import type { Role } from '@/features/roles/types';

/** The team list, for the members holding the role. */
const useTeamDirectory = storeView<
  Pick<TeamDirectoryState, 'members'> & Pick<TeamActions, 'loadMembers'>
>();

/** What, when it changes, means the role on the service changed: the working state restarts. */
const savedState = (role: Role) =>
  JSON.stringify([
    role.id,
    role.updatedAt,
    role.version,
    role.name,
    role.description,
    role.permissions,
  ]);

export default function RoleDetailScreen() {
  const { roleId = '' } = useParams();
  const role = useRolesStore((state) => state.roles.find((held) => held.id === roleId));
  const rolesHeld = useRolesStore((state) => state.roles.length > 0);
  const roleState = useRolesStore((state) => state.roleState);

  useEffect(() => {
    if (useRolesStore.getState().roles.length === 0) void useRolesStore.getState().loadRoles();
    if (useTeamDirectory.getState().members.length === 0) {
      void useTeamDirectory.getState().loadMembers();
    }
  }, []);

  if (!role) {
    const loading = !rolesHeld && (roleState === 'idle' || roleState === 'loading');
    return (
      <PageLayout variant="detail" label="Role">
        <h1 className="sr-only">Role</h1>
        {loading ? (
          <div role="status" aria-label="Loading role" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : (
          <EmptyState
            icon={ShieldQuestion}
            title="Role not found"
            description="The requested role does not exist."
            action={
              <Button asChild variant="secondary">
                <Link to="/app/roles">Back to roles</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }
  // Keyed by the saved role: a save (or anyone's change the list brings) starts the working
  // state again from what the service holds.
  return <RoleDetail key={savedState(role)} role={role} />;
}

function RoleDetail({ role }: { role: Role }) {
  const { can } = usePermissions();
  const members = useTeamDirectory((state) => state.members);
  const holders = members.filter((member) => member.roleId === role.id);
  const detailsEditable = can('roles.edit') && !role.isSystem;
  const ownerRole = role.isSystem && role.type === 'owner';
  const permissionsEditable = can('roles.manage_permissions') && !ownerRole;

  const [name, setName] = useState(role.name);
  const [description, setDescription] = useState(role.description);
  const [permissions, setPermissions] = useState<string[]>(role.permissions);
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState<'details' | 'permissions' | null>(null);
  const [detailsProblem, setDetailsProblem] = useState<string | null>(null);
  const [permissionsProblem, setPermissionsProblem] = useState<string | null>(null);

  const edit =
    <T,>(setter: (value: T) => void) =>
    (value: T) => {
      setter(value);
      setDirty(true);
    };

  // Stable, so the memoised matrix is not redrawn while the name is typed.
  const changePermissions = useCallback((next: string[]) => {
    setPermissions(next);
    setDirty(true);
  }, []);

  const discard = () => {
    setName(role.name);
    setDescription(role.description);
    setPermissions(role.permissions);
    setDirty(false);
    setDetailsProblem(null);
  };

  const saveDetails = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (name.trim() === '') {
      setDetailsProblem(NAME_REQUIRED);
      return;
    }
    setSaving('details');
    setDetailsProblem(null);
    try {
      await useRolesStore
        .getState()
        .updateRole(role.id, { name, description, permissions, isDefault: role.isDefault });
      // The saved role comes back under a new key, which starts this screen again from it.
    } catch (error) {
      setDetailsProblem(roleFailureText(error, 'Failed to save role.'));
      setSaving(null);
    }
  };

  const savePermissions = async () => {
    if (saving) return;
    setSaving('permissions');
    setPermissionsProblem(null);
    try {
      await useRolesStore.getState().updateRolePermissions(role.id, permissions);
    } catch (error) {
      setPermissionsProblem(roleFailureText(error, 'Failed to save permissions.'));
      setSaving(null);
    }
  };

  return (
    <PageLayout variant="detail" label={role.name}>
      <UnsavedChangesGuard when={dirty && saving === null} />
      <Link
        to="/app/roles"
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Roles
      </Link>
      <PageHeader
        title={role.name}
        description={`${role.type} · ${memberCountText(role.memberCount)}`}
        actions={
          <>
            {role.isSystem ? (
              <StatusBadge status="neutral" label="System role" />
            ) : (
              <StatusBadge status="active" label="Custom role" />
            )}
            {role.isDefault ? <StatusBadge status="queued" label="Default" /> : null}
          </>
        }
      />

      <div className="grid items-start gap-5 lg:grid-cols-[minmax(0,1fr)_320px]">
        <div className="flex min-w-0 flex-col gap-5">
          <Card>
            <PageSection
              title="Role details"
              subheading={
                detailsEditable ? 'System roles cannot be edited from the desktop UI.' : undefined
              }
            >
              {detailsEditable ? (
                <form
                  noValidate
                  aria-label="Role details"
                  onSubmit={(event) => void saveDetails(event)}
                  className="flex flex-col gap-4"
                >
                  <InlineErrorBanner message={detailsProblem} />
                  <FormField label="Name" required>
                    <Input
                      autoComplete="off"
                      maxLength={80}
                      value={name}
                      onChange={(event) => edit(setName)(event.target.value)}
                    />
                  </FormField>
                  <FormField label="Description">
                    <Textarea
                      rows={2}
                      maxLength={500}
                      value={description}
                      onChange={(event) => edit(setDescription)(event.target.value)}
                    />
                  </FormField>
                  {dirty ? (
                    <FormActions>
                      <Button variant="secondary" onClick={discard} disabled={saving !== null}>
                        Discard
                      </Button>
                      <Button type="submit" variant="primary" disabled={saving !== null}>
                        {saving === 'details' ? 'Saving…' : 'Save details'}
                      </Button>
                    </FormActions>
                  ) : null}
                </form>
              ) : (
                <p className="text-sm text-fg-secondary">
                  {role.description || 'No description recorded.'}
                </p>
              )}
            </PageSection>
          </Card>

          <Card>
            <PageSection
              title={`Effective permissions (${permissions.length})`}
              subheading="Permission keys come from the central permission catalogue."
              actions={
                permissionsEditable && dirty ? (
                  <Button
                    variant="primary"
                    onClick={() => void savePermissions()}
                    disabled={saving !== null}
                  >
                    {saving === 'permissions' ? 'Saving…' : 'Save permissions'}
                  </Button>
                ) : null
              }
            >
              {ownerRole ? (
                <p
                  role="note"
                  className="rounded-lg border border-status-warning/30 bg-status-warning/[.08] px-3 py-2 text-sm text-fg"
                >
                  Owner permissions cannot be modified from the desktop UI. Backend validation is
                  authoritative.
                </p>
              ) : null}
              <InlineErrorBanner message={permissionsProblem} />
              <PermissionMatrix
                value={permissions}
                onChange={changePermissions}
                disabled={!permissionsEditable}
              />
            </PageSection>
          </Card>

          <Card>
            <PageSection title="Activity">
              <EmptyState
                compact
                title="No role activity feed"
                description="Role changes are available from the immutable Audit module."
              />
            </PageSection>
          </Card>
        </div>

        <aside aria-label="Role summary" className="flex flex-col gap-5">
          <Card>
            <PageSection title="Overview">
              <FactList
                facts={[
                  { key: 'permissions', label: 'Permissions', value: role.permissions.length },
                  { key: 'members', label: 'Members', value: holders.length },
                  {
                    key: 'updated',
                    label: 'Updated',
                    value: <RelativeTime value={role.updatedAt} />,
                  },
                ]}
              />
            </PageSection>
          </Card>
          <Card>
            <AssignedMembers members={holders} />
          </Card>
        </aside>
      </div>
    </PageLayout>
  );
}

function AssignedMembers({ members }: { members: TeamDirectoryState['members'] }) {
  const navigate = useNavigate();
  return (
    <PageSection title="Assigned members">
      {members.length === 0 ? (
        <EmptyState
          compact
          title="No members assigned"
          description="No team members currently use this role."
        />
      ) : (
        <ul className="flex flex-col gap-1">
          {members.map((member) => (
            <li key={member.id}>
              <button
                type="button"
                onClick={() => navigate(`/app/team/${encodeURIComponent(member.id)}`)}
                className="focus-ring flex w-full items-center gap-3 rounded-md px-2 py-1.5 text-left hover:bg-subtle"
              >
                <span
                  aria-hidden
                  className="grid size-8 shrink-0 place-items-center rounded-full bg-accent-soft text-xs font-semibold text-accent-strong dark:text-accent"
                >
                  {member.avatar}
                </span>
                <span className="min-w-0 flex-1 truncate text-sm font-medium text-fg-primary">
                  {member.displayName}
                </span>
                <StatusBadge
                  status={memberStatusBadgeKey(member.status, 'page')}
                  label={member.status}
                  keepCase
                  size="sm"
                />
              </button>
            </li>
          ))}
        </ul>
      )}
    </PageSection>
  );
}

/**
 * Asks before leaving the screen with unsaved edits: a move to another address in the
 * workspace, or a reload or close of the window.
 */
function UnsavedChangesGuard({ when }: { when: boolean }) {
  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) =>
      when && currentLocation.pathname !== nextLocation.pathname,
  );
  useEffect(() => {
    if (!when) return;
    const ask = (event: BeforeUnloadEvent) => event.preventDefault();
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [when]);
  return (
    <ConfirmDialog
      open={blocker.state === 'blocked'}
      destructive
      title="Leave without saving?"
      description="This role has unsaved changes. Leaving now discards them."
      confirmLabel="Discard changes"
      cancelLabel="Keep editing"
      onConfirm={() => blocker.proceed?.()}
      onCancel={() => blocker.reset?.()}
    />
  );
}
