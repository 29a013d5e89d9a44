// The Roles screen at /app/roles: every role of the organization, narrowed by a search and a
// classification the screen holds itself, with the row menu and the role editor for a new role.
// Each opening reads the list again, so it shows what the service holds.
import { Copy, ExternalLink, Plus, Star, Trash2 } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable, type RowAction } from '@/components/data-table';
import { FilterBar, FilterSelect } from '@/components/filters';
import { PageContent, PageHeader, PageLayout, PageToolbar, ToolbarCount } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { DEFAULT_PAGE_SIZE } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { roleColumns } from '@/features/roles/columns';
import {
  filterRoles,
  ROLE_CLASSIFICATIONS,
  roleCountText,
  roleFailureText,
} from '@/features/roles/mappers';
import { RoleEditor } from '@/features/roles/role-editor';
import { useRolesStore } from '@/features/roles/slice';
import type { Role, RoleClassification, RoleInput } from '@/features/roles/types';

const NEW_ROLE: RoleInput = { name: '', description: '', permissions: [], isDefault: false };

export default function RolesScreen() {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const roles = useRolesStore((state) => state.roles);
  const roleState = useRolesStore((state) => state.roleState);
  const [search, setSearch] = useState('');
  const [classification, setClassification] = useState<RoleClassification>('');
  const [pageIndex, setPageIndex] = useState(0);
  const [pageSize, setPageSize] = useState(DEFAULT_PAGE_SIZE);
  const [creating, setCreating] = useState(false);
  const [deleting, setDeleting] = useState<Role | null>(null);

  useEffect(() => {
    void useRolesStore.getState().loadRoles();
  }, []);

  const shown = useMemo(
    () => filterRoles(roles, { search, classification }),
    [roles, search, classification],
  );
  const pageCount = Math.max(1, Math.ceil(shown.length / pageSize));
  const page = Math.min(pageIndex, pageCount - 1);
  const rows = shown.slice(page * pageSize, (page + 1) * pageSize);

  const canCreate = can('roles.create');
  const canEdit = can('roles.edit');
  const canDelete = can('roles.delete');

  const rowActions = useMemo<RowAction<Role>[]>(() => {
    const actions = useRolesStore.getState();
    // A row change says how it went in a toast: the store's on success, this one on refusal.
    const withToast = (run: () => Promise<unknown>, failed: string) =>
      void run().catch((error: unknown) =>
        actions.showToast('error', failed, roleFailureText(error, 'Please try again.')),
      );
    return [
      {
        label: 'Open',
        icon: <ExternalLink aria-hidden />,
        onSelect: (role) => navigate(`/app/roles/${encodeURIComponent(role.id)}`),
      },
      {
        label: 'Duplicate',
        icon: <Copy aria-hidden />,
        disabled: () => !canCreate,
        onSelect: (role) => withToast(() => actions.duplicateRole(role.id), 'Role not duplicated'),
      },
      {
        label: 'Set default',
        icon: <Star aria-hidden />,
        disabled: (role) => !canEdit || role.isDefault,
        onSelect: (role) =>
          withToast(() => actions.setDefaultRole(role.id), 'Default role not changed'),
      },
      {
        label: 'Delete',
        icon: <Trash2 aria-hidden />,
        destructive: true,
        disabled: (role) => !canDelete || role.isSystem || role.memberCount > 0,
        onSelect: setDeleting,
      },
    ];
  }, [navigate, canCreate, canEdit, canDelete]);

  const createButton = canCreate ? (
    <Button variant="primary" onClick={() => setCreating(true)}>
      <Plus aria-hidden />
      Create role
    </Button>
  ) : null;

  return (
    <PageLayout variant="table" label="Roles and permissions">
      <PageHeader
        title="Roles and permissions"
        description="Define what each team member can do. Backend enforcement remains authoritative."
        actions={createButton}
      />
      <PageToolbar>
        <SearchField
          value={search}
          onChange={(value) => {
            setSearch(value);
            setPageIndex(0);
          }}
          label="Search roles"
          placeholder="Search roles…"
          className="sm:w-80"
        />
        <FilterBar>
          <FilterSelect
            label="Classification"
            value={classification}
            options={ROLE_CLASSIFICATIONS}
            onChange={(value) => {
              setClassification(value as RoleClassification);
              setPageIndex(0);
            }}
          />
        </FilterBar>
        <ToolbarCount
          loading={roleState === 'loading' && roles.length === 0}
          text={roleCountText(shown.length)}
        />
      </PageToolbar>
      <PageContent>
        <DataTable
          caption="Roles table"
          rows={rows}
          columns={roleColumns}
          totalRows={shown.length}
          pageIndex={page}
          pageSize={pageSize}
          isLoading={roleState === 'loading' && roles.length === 0}
          onPageChange={setPageIndex}
          onPageSizeChange={(size) => {
            setPageSize(size);
            setPageIndex(0);
          }}
          rowActions={rowActions}
          emptyReason={roles.length > 0 ? 'no_filter_match' : 'no_records'}
          emptyTitle={
            roles.length > 0 ? 'No roles match the current filters' : 'No roles available'
          }
          emptyDescription="System roles are protected and custom roles must pass backend validation before changes persist."
          emptyAction={createButton}
        />
      </PageContent>
      <RoleEditor
        open={creating}
        title="Create role"
        initial={NEW_ROLE}
        onClose={() => setCreating(false)}
        onSave={async (input) => {
          await useRolesStore.getState().createRole(input);
          setCreating(false);
        }}
      />
      <DeleteRoleDialog role={deleting} onDone={() => setDeleting(null)} />
    </PageLayout>
  );
}

/** Stays open while the delete runs and when it is refused, saying why. */
function DeleteRoleDialog({ role, onDone }: { role: Role | null; onDone: () => void }) {
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const close = () => {
    setProblem(null);
    onDone();
  };
  const confirm = async () => {
    if (!role) return;
    setBusy(true);
    setProblem(null);
    try {
      await useRolesStore.getState().deleteRole(role.id);
      setBusy(false);
      close();
    } catch (error) {
      setBusy(false);
      setProblem(roleFailureText(error, 'The role could not be deleted.'));
    }
  };
  return (
    <ConfirmDialog
      open={role !== null}
      destructive
      busy={busy}
      title="Delete role"
      description={
        <>
          {`Delete role "${role?.name ?? ''}"? System roles and roles with assigned members are protected.`}
          {problem ? (
            <span role="alert" className="mt-2 block font-medium text-danger">
              {problem}
            </span>
          ) : null}
        </>
      }
      confirmLabel="Delete role"
      cancelLabel="Keep role"
      onConfirm={() => void confirm()}
      onCancel={close}
    />
  );
}
