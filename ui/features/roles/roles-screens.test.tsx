import { screen, waitFor, within } from '@testing-library/react';
import userEvent, { PointerEventsCheckLevel } from '@testing-library/user-event';
import { beforeAll, describe, expect, it } from 'vitest';
import { useAppStore } from '@/app/store';
import type { RoleWire } from '@/core/roles';
import { sessionFromMe } from '@/core/session';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { preloadShellChunks, renderAt } from '@/test/render-app';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { memberWire } from '@/test/wire/team';
import { customRoleWire, systemRoleWire } from '@/test/wire/roles';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/roles/roles-screen';
import '@/features/roles/role-detail-screen';

beforeAll(preloadShellChunks, 30_000);

const ROLE_KEYS = [
  'roles.view',
  'roles.create',
  'roles.edit',
  'roles.delete',
  'roles.manage_permissions',
];
const ADMIN = [...ROLE_KEYS, 'customers.view', 'orders.view', 'team.view', 'inbox.view'];

const roles = (): RoleWire[] => [
  systemRoleWire('owner', [...ADMIN, 'audit.view']),
  systemRoleWire('administrator', ADMIN),
  systemRoleWire('agent', ['inbox.view', 'inbox.reply'], { is_default: true, member_count: 3 }),
  customRoleWire('role-support', 'Support', ['inbox.view', 'inbox.reply'], {
    description: 'Answers customers',
    member_count: 1,
  }),
  customRoleWire('role-night', 'Night shift', ['tickets.view']),
];

/** The service behind the screens; `extra` adds or replaces routes. */
function service(extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/roles': () => json(roles()),
      'GET /api/v1/team': () =>
        json([{ ...memberWire('m-1', 'Kiprono Kibet'), role_id: 'role-support' }]),
      'GET /api/v1/auth/me': () =>
        json({ ...wanjiru, role_type: 'administrator', permissions: ADMIN }),
      ...extra,
    }),
  );
}

/** Signs in as an administrator, judged by the loaded Administrator role once it is in. */
function open(path: string, permissions = ADMIN) {
  useAppStore.setState({
    session: sessionFromMe({ ...wanjiru, role_type: 'administrator', permissions }),
  });
  return { router: renderAt(path), user: userEvent.setup() };
}

const rowOf = (name: string) =>
  within(screen.getByRole('link', { name }).closest('tr') as HTMLElement);
const group = (label: string) => within(screen.getByRole('group', { name: label }));
const sidebar = () =>
  within(screen.getByRole('navigation', { name: 'Authenticated CRM navigation' }));

describe('roles list', () => {
  it('narrows by search and classification and guards Delete as the rules say', async () => {
    service();
    const { user } = open('/app/roles');
    const table = await screen.findByRole('table', { name: 'Roles table' });
    await within(table).findByRole('link', { name: 'Night shift' });
    expect(screen.getByText('5 roles')).toBeVisible();
    expect(rowOf('Agent').getByText('Default')).toBeVisible();
    expect(rowOf('Night shift').getByText('No description')).toBeVisible();

    await user.selectOptions(screen.getByLabelText('Classification'), 'custom');
    expect(screen.getByText('2 roles')).toBeVisible();
    await user.type(screen.getByRole('searchbox', { name: 'Search roles' }), '  NIGHT ');
    await waitFor(() => expect(screen.getByText('1 role')).toBeVisible());

    await user.selectOptions(screen.getByLabelText('Classification'), '');
    await user.clear(screen.getByRole('searchbox', { name: 'Search roles' }));
    await waitFor(() => expect(screen.getByText('5 roles')).toBeVisible());
    for (const [name, deletable] of [
      ['Owner', false],
      ['Agent', false],
      ['Support', false], // a member holds it
      ['Night shift', true],
    ] as const) {
      await user.click(rowOf(name).getByRole('button', { name: 'Row actions' }));
      const item = within(await screen.findByRole('menu')).getByRole('menuitem', {
        name: 'Delete',
      });
      expect(item.hasAttribute('data-disabled'), name).toBe(!deletable);
      await user.keyboard('{Escape}');
    }
  });

  it('keeps the delete dialog open with the refusal, and removes the role once deleted', async () => {
    let refuse = true;
    const { sent } = service({
      'DELETE /api/v1/roles/role-night': () =>
        refuse
          ? json({ detail: 'Cannot delete a role that pending invitations use.' }, 409, 'Conflict')
          : new Response(null, { status: 204 }),
    });
    const { user } = open('/app/roles');
    await screen.findByRole('link', { name: 'Night shift' });
    await user.click(rowOf('Night shift').getByRole('button', { name: 'Row actions' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete role' });
    expect(dialog).toHaveTextContent(
      'Delete role "Night shift"? System roles and roles with assigned members are protected.',
    );

    await user.click(within(dialog).getByRole('button', { name: 'Delete role' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Cannot delete a role that pending invitations use.',
    );
    expect(useAppStore.getState().roles.map((role) => role.id)).toContain('role-night');

    refuse = false;
    await user.click(within(dialog).getByRole('button', { name: 'Delete role' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.queryByRole('link', { name: 'Night shift' })).toBeNull();
    expect(useAppStore.getState().toast).toMatchObject({ tone: 'info', title: 'Role deleted' });
    expect(calls(sent).filter((call) => call.startsWith('DELETE'))).toHaveLength(2);
  });
});

describe('role editor', () => {
  /** Opens "Create role" on the list. */
  async function openEditor(post: RouteAnswer) {
    const { sent } = service({ 'POST /api/v1/roles': post });
    open('/app/roles');
    // jsdom computes styles slowly over the editor's hundred tick boxes: clicks skip the
    // pointer-events walk, and checks look for presence rather than visibility, by text or
    // selector rather than by role (a role query computes every element's style).
    const user = userEvent.setup({ pointerEventsCheck: PointerEventsCheckLevel.Never });
    await screen.findByRole('link', { name: 'Night shift' });
    await user.click(screen.getByRole('button', { name: 'Create role' }));
    const dialog = within(await screen.findByRole('dialog', { name: 'Create role', hidden: true }));
    const name = dialog.getByPlaceholderText('e.g. Support Agent');
    const save = () => user.click(dialog.getByText('Save role'));
    return { sent, user, dialog, name, save };
  }

  it('refuses a blank name, and a name another role has in any letter case, unsent', async () => {
    const { sent, user, dialog, name, save } = await openEditor(() => json({}, 500));

    await save();
    expect(dialog.getByText('Role name is required.')).toBeInTheDocument();
    await user.click(name);
    await user.paste('  agent ');
    await save();
    expect(dialog.getByText('A role named "agent" already exists.')).toBeInTheDocument();
    expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([]);
  });

  it('shows the service refusal as the form error and closes once saved', async () => {
    let answer: RouteAnswer = () =>
      json({ detail: 'You cannot grant permissions you do not hold: products.delete.' }, 403);
    const { sent, user, dialog, name, save } = await openEditor((request, query) =>
      answer(request, query),
    );
    await user.click(name);
    await user.paste('Stock keeper');
    await user.click(dialog.getByLabelText('Select all Products permissions'));
    expect(dialog.getByText('Permissions (6)')).toBeInTheDocument();
    await user.click(dialog.getByLabelText('Set as default role for new invitations'));
    await save();
    expect(
      await dialog.findByText('You cannot grant permissions you do not hold: products.delete.'),
    ).toBeInTheDocument();
    expect(dialog.getByText('Save role')).toBeInTheDocument();

    answer = (request) => {
      const body = bodyOf(request) as { name: string; permissions: string[] };
      return json(
        customRoleWire('role-stock', body.name, body.permissions, { is_default: true }),
        201,
      );
    };
    await save();
    await waitFor(() => expect(document.querySelector('[role="dialog"]')).toBeNull());
    expect(bodyOf(sent.filter((r) => r.method === 'POST').at(-1))).toEqual({
      name: 'Stock keeper',
      description: '',
      permissions: [
        'products.view',
        'products.create',
        'products.edit',
        'products.update_stock',
        'products.archive',
        'products.delete',
      ],
      is_default: true,
    });
    expect(useAppStore.getState().toast).toMatchObject({ tone: 'success', title: 'Role created' });
    // The new default is the only one.
    expect(rowOf('Stock keeper').getByText('Default')).toBeInTheDocument();
    expect(rowOf('Agent').queryByText('Default')).toBeNull();
  });
});

describe('role detail', () => {
  it.each([
    [
      'the owner role, for anyone',
      'role-owner',
      ADMIN,
      { details: false, matrix: false, note: true },
    ],
    [
      'a custom role, with the keys',
      'role-support',
      ADMIN,
      { details: true, matrix: true, note: false },
    ],
    [
      'a custom role, without the edit keys',
      'role-support',
      ['roles.view', 'customers.view'],
      { details: false, matrix: false, note: false },
    ],
    [
      'a built-in role below owner',
      'role-agent',
      ADMIN,
      { details: false, matrix: true, note: false },
    ],
  ])('%s', async (_, roleId, permissions, expected) => {
    service({
      'GET /api/v1/roles': () =>
        json(
          roles().map((role) =>
            role.role_type === 'administrator' ? { ...role, permissions } : role,
          ),
        ),
    });
    open(`/app/roles/${roleId}`, permissions);
    const inbox = await screen.findByRole('group', { name: 'Inbox' });
    const boxes = within(inbox).getAllByRole('checkbox');
    for (const box of boxes) expect(box).toHaveProperty('disabled', !expected.matrix);
    expect(screen.queryByRole('form', { name: 'Role details' }) !== null).toBe(expected.details);
    expect(
      screen.queryByText(
        'Owner permissions cannot be modified from the desktop UI. Backend validation is authoritative.',
      ) !== null,
    ).toBe(expected.note);
  });

  it('asks before leaving with unsaved edits; either save clears the one flag', async () => {
    const saved = (extra: Partial<RoleWire>) =>
      customRoleWire('role-support', 'Support', ['inbox.view', 'inbox.reply'], {
        description: 'Answers customers',
        member_count: 1,
        version: 2,
        updated_at: '2026-02-01T06:00:00Z',
        ...extra,
      });
    const { sent } = service({
      'PUT /api/v1/roles/role-support/permissions': (request) =>
        json(saved({ permissions: (bodyOf(request) as { permissions: string[] }).permissions })),
      'PATCH /api/v1/roles/role-support': (request) => {
        const body = bodyOf(request) as { name: string; description: string };
        return json(saved({ ...body, version: 3, updated_at: '2026-02-02T06:00:00Z' }));
      },
    });
    const { router, user } = open('/app/roles/role-support');
    const name = await screen.findByRole('textbox', { name: 'Name (required)' });
    expect(screen.getByText('custom · 1 member')).toBeVisible();
    expect(screen.getByRole('button', { name: /Kiprono Kibet/ })).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Save details' })).toBeNull();

    // Both sections' edits make one piece of unsaved work.
    await user.type(name, ' desk');
    const header = group('Inbox').getByRole('checkbox', { name: 'Select all Inbox permissions' });
    expect(header).toHaveAttribute('aria-checked', 'mixed');
    await user.click(header);
    expect(header).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('heading', { name: 'Effective permissions (5)' })).toBeVisible();

    await user.click(screen.getByRole('link', { name: 'Roles' }));
    const guard = await screen.findByRole('dialog', { name: 'Leave without saving?' });
    await user.click(within(guard).getByRole('button', { name: 'Keep editing' }));
    expect(router.state.location.pathname).toBe('/app/roles/role-support');
    expect(name).toHaveValue('Support desk');

    await user.click(screen.getByRole('button', { name: 'Save permissions' }));
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: 'Save permissions' })).toBeNull(),
    );
    expect(bodyOf(sent.find((r) => r.method === 'PUT'))).toEqual({
      permissions: [
        'inbox.view',
        'inbox.reply',
        'inbox.assign',
        'inbox.resolve',
        'inbox.create_ticket',
      ],
      expected_version: 1,
    });
    expect(useAppStore.getState().toast).toMatchObject({ title: 'Permissions saved' });
    // The shared flag is clear: the name's edit went with it and the details footer is gone.
    expect(screen.getByRole('textbox', { name: 'Name (required)' })).toHaveValue('Support');
    expect(screen.queryByRole('button', { name: 'Save details' })).toBeNull();

    await user.type(screen.getByRole('textbox', { name: 'Description' }), ' fast');
    await user.click(screen.getByRole('button', { name: 'Save details' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save details' })).toBeNull());
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toEqual({
      name: 'Support',
      description: 'Answers customers fast',
      permissions: [
        'inbox.view',
        'inbox.reply',
        'inbox.assign',
        'inbox.resolve',
        'inbox.create_ticket',
      ],
      is_default: false,
      expected_version: 2,
    });

    // Nothing unsaved now: leaving does not ask.
    await user.click(screen.getByRole('link', { name: 'Roles' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/roles'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('lets unsaved edits change nothing the signed-in person may do, and a save everything', async () => {
    const { sent } = service({
      'PUT /api/v1/roles/role-administrator/permissions': (request) =>
        json(
          systemRoleWire(
            'administrator',
            (bodyOf(request) as { permissions: string[] }).permissions,
            {
              version: 2,
            },
          ),
        ),
    });
    const { user } = open('/app/roles/role-administrator');
    await screen.findByRole('group', { name: 'Customers' });
    expect(sidebar().getByRole('link', { name: /Customers/ })).toBeVisible();

    await user.click(group('Customers').getByRole('checkbox', { name: 'View' }));
    expect(screen.getByRole('button', { name: 'Save permissions' })).toBeVisible();
    expect(sidebar().getByRole('link', { name: /Customers/ })).toBeVisible();
    expect(useAppStore.getState().getCurrentUserRole()?.permissions).toContain('customers.view');

    await user.click(screen.getByRole('button', { name: 'Save permissions' }));
    await waitFor(() => expect(sidebar().queryByRole('link', { name: /Customers/ })).toBeNull());
    expect(sidebar().getByRole('link', { name: /Orders/ })).toBeVisible();
    // Whoever is judged by the session's own keys gets them read again.
    expect(calls(sent)).toContain('GET /api/v1/auth/me');
  });
});
