import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { useAppStore } from '@/app/store';
import type { RoleWire } from '@/core/roles';
import type { InvitationWire, TeamMemberWire } from '@/features/team/mappers';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { renderAt, signInAs } from '@/test/render-app';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { invitationWire, memberWire, roleWire } from '@/test/wire/team';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/team/member-list-screen';
import '@/features/team/member-detail-screen';
import '@/features/team/invitations-screen';
import '@/features/team/invitation-page';

const ALL = [
  'team.view',
  'team.invite',
  'team.edit',
  'team.change_role',
  'team.suspend',
  'team.deactivate',
  'team.transfer_assignments',
];

const member = (
  id: string,
  name: string,
  fields: Partial<TeamMemberWire> = {},
): TeamMemberWire => ({ ...memberWire(id, name), ...fields });

/**
 * The team as the service holds it; each change rewrites it. The signed-in owner's loaded role
 * carries `permissions`, so the checks judge by it once the roles are in.
 */
function service(permissions: string[], extra: Record<string, RouteAnswer> = {}) {
  let members: TeamMemberWire[] = [
    member('m-wanjiru', 'Wanjiru Kamau', { role_id: 'role-owner' }),
    member('m-amani', 'Amani Mwita', { role_id: 'role-owner' }),
    member('m-kiprono', 'Kiprono Kibet', { job_title: 'Support lead', department: 'Support' }),
    member('m-njeri', 'Njeri Mwangi', {
      status: 'suspended',
      assigned_conversation_count: 3,
      open_ticket_count: 2,
      open_task_count: 1,
    }),
  ];
  let invitations: InvitationWire[] = [
    invitationWire('inv-1', 'pending@example.co.ke'),
    invitationWire('inv-2', 'old@example.co.ke', { status: 'expired' }),
  ];
  const roles: RoleWire[] = [
    roleWire('owner', permissions),
    { ...roleWire('agent', ['inbox.view']), name: 'Agent', description: 'Answers customers.' },
    { ...roleWire('manager', ['inbox.view', 'tickets.view']), name: 'Manager' },
  ];
  const change = (id: string, fields: Partial<TeamMemberWire>) => {
    members = members.map((held) => (held.membership_id === id ? { ...held, ...fields } : held));
    return json(members.find((held) => held.membership_id === id));
  };
  const issued = (wire: InvitationWire, token: string) =>
    json({ ...wire, token, invite_path: `/#/invite/${token}` }, 201);
  return fakeFetch(
    routes({
      'GET /api/v1/team': () => json(members),
      'GET /api/v1/roles': () => json(roles),
      'GET /api/v1/invitations': () => json(invitations),
      'GET /api/v1/audit-events': () => json([]),
      'POST /api/v1/team/m-njeri/reactivate': () => change('m-njeri', { status: 'active' }),
      'POST /api/v1/team/m-kiprono/suspend': () => change('m-kiprono', { status: 'suspended' }),
      'POST /api/v1/team/m-kiprono/role': (request) =>
        change('m-kiprono', { role_id: (bodyOf(request) as { role_id: string }).role_id }),
      'PATCH /api/v1/team/m-kiprono': (request) => {
        const body = bodyOf(request) as { job_title: string };
        return change('m-kiprono', { job_title: body.job_title });
      },
      'POST /api/v1/team/m-njeri/transfer-assignments': () => {
        change('m-njeri', { status: 'deactivated' });
        return json({ moved: { conversations: 3, tickets: 2, tasks: 1 } });
      },
      'POST /api/v1/invitations': (request) => {
        const { email } = bodyOf(request) as { email: string };
        if (email === 'taken@example.co.ke') {
          return json({ detail: 'A pending invitation already exists for this email.' }, 409);
        }
        const made = invitationWire('inv-3', email);
        invitations = [made, ...invitations];
        return issued(made, 'tok-new');
      },
      'POST /api/v1/invitations/inv-2/resend': () => {
        invitations = invitations.map((held) =>
          held.id === 'inv-2' ? { ...held, status: 'pending' } : held,
        );
        return issued(
          invitations.find((held) => held.id === 'inv-2')!,
          'tok-again',
        );
      },
      'POST /api/v1/invitations/inv-1/cancel': () => {
        invitations = invitations.map((held) =>
          held.id === 'inv-1' ? { ...held, status: 'cancelled' } : held,
        );
        return json(invitations.find((held) => held.id === 'inv-1'));
      },
      ...extra,
    }),
  );
}

const store = () => useAppStore.getState();
const row = (name: string) => screen.getByRole('link', { name }).closest('tr') as HTMLElement;
const writes = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => !call.startsWith('GET'));

async function openRowMenu(name: string) {
  const user = userEvent.setup();
  await user.click(within(row(name)).getByRole('button', { name: 'Row actions' }));
  const menu = screen.getByRole('menu');
  return { user, item: (label: string) => within(menu).getByRole('menuitem', { name: label }) };
}

describe('member list', () => {
  it('shows each member with role, counts and status, and the pending invitations', async () => {
    signInAs(ALL);
    service(ALL);
    renderAt('/app/team');

    await screen.findByRole('link', { name: 'Njeri Mwangi' });
    expect(within(row('Kiprono Kibet')).getByText('Agent')).toBeVisible();
    expect(within(row('Kiprono Kibet')).getByText('Support')).toBeVisible();
    const njeri = within(row('Njeri Mwangi'));
    expect(njeri.getByText('suspended')).toBeVisible();
    expect(njeri.getByText('3')).toBeVisible();
    expect(njeri.getByText('2')).toBeVisible();
    expect(screen.getByText('4 members')).toBeVisible();
    // Only the pending one counts; the expired one is listed on the invitations page.
    expect(screen.getByText('1 pending invitation')).toBeVisible();
    expect(screen.getByRole('link', { name: 'View all' })).toHaveAttribute(
      'href',
      '/app/team/invitations',
    );
  });

  it.each([
    ['without team.suspend', ['team.view'], true],
    ['with team.suspend', ['team.view', 'team.suspend'], false],
  ])('Reactivate in the row menu %s', async (_, permissions, disabled) => {
    signInAs(permissions);
    const { sent } = service(permissions);
    renderAt('/app/team');
    await screen.findByRole('link', { name: 'Njeri Mwangi' });
    await waitFor(() => expect(store().roles).toHaveLength(3));

    const { user, item } = await openRowMenu('Njeri Mwangi');
    if (disabled) {
      expect(item('Reactivate')).toHaveAttribute('data-disabled');
      return;
    }
    await user.click(item('Reactivate'));
    await waitFor(() => expect(store().toast?.title).toBe('Member reactivated'));
    expect(writes(sent)).toEqual(['POST /api/v1/team/m-njeri/reactivate']);
    await waitFor(() => expect(within(row('Njeri Mwangi')).getByText('active')).toBeVisible());
  });

  it('suspends after the confirmation', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team');
    await screen.findByRole('link', { name: 'Kiprono Kibet' });

    const { user, item } = await openRowMenu('Kiprono Kibet');
    await user.click(item('Suspend'));
    const dialog = screen.getByRole('dialog', { name: 'Suspend member' });
    expect(dialog).toHaveTextContent(
      'Suspend Kiprono Kibet? They will not be able to log in or take actions until reactivated.',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Suspend member' }));
    await waitFor(() => expect(store().toast?.title).toBe('Member suspended'));
    expect(writes(sent)).toEqual(['POST /api/v1/team/m-kiprono/suspend']);
  });

  it('transfers a suspended member’s work to an active member and deactivates them', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team');
    await screen.findByRole('link', { name: 'Njeri Mwangi' });

    const { user, item } = await openRowMenu('Njeri Mwangi');
    await user.click(item('Transfer and deactivate'));
    const dialog = screen.getByRole('dialog', { name: 'Transfer assignments' });
    expect(dialog).toHaveTextContent(
      'Transfer 3 conversation(s), 2 ticket(s) and 1 task(s) from Njeri Mwangi to another active member, then deactivate the account.',
    );
    const submit = within(dialog).getByRole('button', { name: 'Transfer and deactivate' });
    expect(submit).toBeDisabled();
    const target = within(dialog).getByLabelText(/Transfer to/);
    expect(
      within(target)
        .getAllByRole('option')
        .map((option) => option.textContent),
    ).toEqual([
      'Select a team member…',
      'Wanjiru Kamau',
      'Amani Mwita',
      'Kiprono Kibet — Support lead',
    ]);
    await user.selectOptions(target, 'm-kiprono');
    await user.click(submit);

    await waitFor(() => expect(store().toast?.title).toBe('Assignments transferred'));
    expect(screen.queryByRole('dialog')).toBeNull();
    const transfer = sent.find((request) => request.url.endsWith('/transfer-assignments'));
    expect(bodyOf(transfer)).toEqual({ target_membership_id: 'm-kiprono', deactivate: true });
    await waitFor(() => expect(within(row('Njeri Mwangi')).getByText('deactivated')).toBeVisible());
  });
});

describe('invite dialog', () => {
  it('refuses an address already in the team in any letter case, before asking the service', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team');
    const user = userEvent.setup();
    await screen.findByRole('link', { name: 'Kiprono Kibet' });
    await waitFor(() => expect(store().roles).toHaveLength(3));

    await user.click(screen.getByRole('button', { name: 'Invite member' }));
    const dialog = screen.getByRole('dialog', { name: 'Invite team member' });
    expect(within(dialog).getByLabelText(/Email address/)).toHaveFocus();
    // The owner role is never offered; the first offered role is chosen.
    const roleSelect = within(dialog).getByLabelText(/Role/);
    expect(
      within(roleSelect)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Agent', 'Manager']);
    expect(roleSelect).toHaveValue('role-agent');

    for (const [email, message] of [
      ['M-KIPRONO@SavannaHome.co.ke', 'This email is already a team member.'],
      ['Pending@example.co.ke', 'A pending invitation already exists for this email.'],
      ['not-an-address', 'Invalid email address.'],
    ] as const) {
      await user.clear(within(dialog).getByLabelText(/Email address/));
      await user.type(within(dialog).getByLabelText(/Email address/), email);
      await user.click(within(dialog).getByRole('button', { name: 'Create invitation' }));
      expect(await within(dialog).findByText(message)).toBeVisible();
    }
    expect(writes(sent)).toEqual([]);
  });

  it('shows the service’s refusal, and on success the one-time link to copy', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team');
    const user = userEvent.setup();
    await screen.findByRole('link', { name: 'Kiprono Kibet' });
    await waitFor(() => expect(store().roles).toHaveLength(3));
    await user.click(screen.getByRole('button', { name: 'Invite member' }));
    const dialog = screen.getByRole('dialog', { name: 'Invite team member' });
    const email = within(dialog).getByLabelText(/Email address/);

    await user.type(email, 'taken@example.co.ke');
    await user.click(within(dialog).getByRole('button', { name: 'Create invitation' }));
    expect(
      await within(dialog).findByText('A pending invitation already exists for this email.'),
    ).toBeVisible();

    await user.clear(email);
    await user.type(email, ' Baraka@Example.co.ke ');
    await user.selectOptions(within(dialog).getByLabelText(/Role/), 'role-manager');
    await user.type(within(dialog).getByLabelText(/Personal message/), 'Karibu!');
    await user.click(within(dialog).getByRole('button', { name: 'Create invitation' }));

    const ready = await screen.findByRole('dialog', { name: 'Invitation link ready' });
    expect(within(ready).getByLabelText('Invitation link')).toHaveValue(
      `${window.location.origin}${window.location.pathname}#/invite/tok-new`,
    );
    expect(store().toast?.title).toBe('Invitation link ready');
    expect(bodyOf(sent.filter((r) => r.method === 'POST').at(-1))).toEqual({
      email: 'baraka@example.co.ke',
      role_id: 'role-manager',
      department: '',
      message: 'Karibu!',
    });
    await user.click(within(ready).getByRole('button', { name: 'Done' }));
    expect(await screen.findByText('2 pending invitations')).toBeVisible();
  });
});

describe('member page', () => {
  it('protects an owner even from a user holding every key', async () => {
    signInAs(ALL);
    service(ALL);
    renderAt('/app/team/m-amani');
    expect(await screen.findByRole('heading', { level: 1, name: 'Amani Mwita' })).toBeVisible();
    await waitFor(() =>
      expect(
        screen.getByText('Owner role changes are protected by backend validation.'),
      ).toBeVisible(),
    );
    expect(screen.queryByLabelText('Change role')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Suspend member' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Deactivate' })).toBeNull();
    expect(document.title).toBe('Amani Mwita — Corvel CRM');
  });

  it('changes the role at once, and saves the profile and a new role from the edit dialog', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team/m-kiprono');
    const user = userEvent.setup();
    await screen.findByRole('heading', { level: 1, name: 'Kiprono Kibet' });
    expect(screen.getByText('Support lead · Support')).toBeVisible();

    await user.selectOptions(await screen.findByLabelText('Change role'), 'role-manager');
    await waitFor(() => expect(store().toast?.title).toBe('Role updated'));
    expect(writes(sent)).toEqual(['POST /api/v1/team/m-kiprono/role']);
    expect(bodyOf(sent.find((r) => r.url.endsWith('/role')))).toEqual({
      role_id: 'role-manager',
    });

    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const dialog = screen.getByRole('dialog', { name: 'Edit member' });
    await user.clear(within(dialog).getByLabelText(/First name/));
    await user.click(within(dialog).getByRole('button', { name: 'Save changes' }));
    expect(within(dialog).getByText('First and last name are required.')).toBeVisible();

    await user.type(within(dialog).getByLabelText(/First name/), 'Kip');
    await user.clear(within(dialog).getByLabelText('Job title'));
    await user.type(within(dialog).getByLabelText('Job title'), 'Team lead');
    await user.selectOptions(within(dialog).getByLabelText('Role'), 'role-agent');
    await user.click(within(dialog).getByRole('button', { name: 'Save changes' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(store().toast?.title).toBe('Member updated');
    expect(writes(sent).slice(1)).toEqual([
      'PATCH /api/v1/team/m-kiprono',
      'POST /api/v1/team/m-kiprono/role',
    ]);
    expect(bodyOf(sent.find((r) => r.method === 'PATCH'))).toMatchObject({
      first_name: 'Kip',
      job_title: 'Team lead',
    });
    expect(await screen.findByText('Team lead · Support')).toBeVisible();
  });

  it('says so for an id the team does not hold', async () => {
    signInAs(ALL);
    service(ALL);
    renderAt('/app/team/m-nobody');
    expect(await screen.findByText('Member not found')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Back to team' })).toHaveAttribute('href', '/app/team');
  });
});

describe('invitations page', () => {
  it('resends with a new link and cancels a pending invitation', async () => {
    signInAs(ALL);
    const { sent } = service(ALL);
    renderAt('/app/team/invitations');
    await screen.findByText('old@example.co.ke');
    const invitationRow = (email: string) => screen.getByText(email).closest('tr') as HTMLElement;
    expect(within(invitationRow('old@example.co.ke')).getByText('Expired')).toBeVisible();

    const user = userEvent.setup();
    await user.click(
      within(invitationRow('old@example.co.ke')).getByRole('button', { name: 'Row actions' }),
    );
    await user.click(screen.getByRole('menuitem', { name: 'Resend' }));
    const ready = await screen.findByRole('dialog', { name: 'Invitation link ready' });
    expect((within(ready).getByLabelText('Invitation link') as HTMLInputElement).value).toMatch(
      /#\/invite\/tok-again$/,
    );
    await user.click(within(ready).getByRole('button', { name: 'Done' }));

    await user.click(
      within(invitationRow('pending@example.co.ke')).getByRole('button', { name: 'Row actions' }),
    );
    await user.click(screen.getByRole('menuitem', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Cancel invitation' }));
    await waitFor(() =>
      expect(within(invitationRow('pending@example.co.ke')).getByText('Cancelled')).toBeVisible(),
    );
    expect(writes(sent)).toEqual([
      'POST /api/v1/invitations/inv-2/resend',
      'POST /api/v1/invitations/inv-1/cancel',
    ]);
  });
});

describe('invitation link page', () => {
  const preview = (fields: Record<string, unknown> = {}) => ({
    organization_name: 'Savanna Home & Living',
    organization_slug: 'savanna-home',
    role_name: 'Agent',
    email: 'baraka@example.co.ke',
    status: 'pending',
    expires_at: '2026-01-09T08:00:00Z',
    has_account: false,
    ...fields,
  });

  it('lets a new person set a name and password, and lands them signed in', async () => {
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/invitations/preview': (_, query) =>
          query.get('token') === 'tok-1' ? json(preview()) : json({ detail: 'x' }, 404),
        'POST /api/v1/invitations/accept': () =>
          json({
            account: 'created',
            email: 'baraka@example.co.ke',
            organization_slug: 'savanna-home',
            access_token: 'tok-access',
            token_type: 'bearer',
            expires_in: 900,
          }),
        'GET /api/v1/auth/me': () =>
          json({ ...wanjiru, id: 'u-baraka', permissions: ['dashboard.view'] }),
      }),
    );
    const router = renderAt('/invite/tok-1');
    const user = userEvent.setup();
    expect(
      await screen.findByRole('heading', { name: 'Join Savanna Home & Living' }),
    ).toBeVisible();
    expect(screen.getByText('baraka@example.co.ke')).toBeVisible();

    await user.type(screen.getByLabelText(/First name/), 'Baraka');
    await user.type(screen.getByLabelText(/Last name/), 'Otieno');
    await user.type(screen.getByLabelText(/Password/), 'short');
    await user.click(screen.getByRole('button', { name: 'Join Savanna Home & Living' }));
    expect(screen.getByText('Password must be at least 8 characters.')).toBeVisible();

    await user.type(screen.getByLabelText(/Password/), '-enough');
    await user.click(screen.getByRole('button', { name: 'Join Savanna Home & Living' }));
    await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/app\//));
    expect(store().session?.id).toBe('u-baraka');
    const accept = sent.find((request) => request.url.endsWith('/accept'));
    expect(bodyOf(accept)).toEqual({
      token: 'tok-1',
      first_name: 'Baraka',
      last_name: 'Otieno',
      password: 'short-enough',
    });
    expect(accept?.headers).not.toHaveProperty('Authorization');
  });

  it.each([
    ['expired', 'This invitation has expired. Ask for a new one.'],
    ['accepted', 'This invitation has already been used.'],
    ['cancelled', 'This invitation was cancelled.'],
  ])('a %s link says so and offers no form', async (status, text) => {
    fakeFetch(routes({ 'GET /api/v1/invitations/preview': () => json(preview({ status })) }));
    renderAt('/invite/tok-1');
    expect(await screen.findByText(text)).toBeVisible();
    expect(screen.queryByLabelText(/Password/)).toBeNull();
    expect(screen.getByRole('link', { name: 'Sign in' })).toBeVisible();
  });

  it('sends an existing account to sign in with its own password, asking for none', async () => {
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/invitations/preview': () => json(preview({ has_account: true })),
        'POST /api/v1/invitations/accept': () =>
          json({ account: 'existing', email: 'baraka@example.co.ke' }),
      }),
    );
    renderAt('/invite/tok-1');
    const user = userEvent.setup();
    await screen.findByRole('heading', { name: 'Join Savanna Home & Living' });
    expect(screen.queryByLabelText(/Password/)).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Accept invitation' }));
    expect(
      await screen.findByRole('heading', { name: 'You joined Savanna Home & Living' }),
    ).toBeVisible();
    expect(screen.getByText(/with your own password/)).toBeVisible();
    expect(bodyOf(sent.find((r) => r.url.endsWith('/accept')))).toEqual({ token: 'tok-1' });
    expect(store().session).toBeNull();
  });

  it('says an unknown link is not valid', async () => {
    fakeFetch(routes({}));
    renderAt('/invite/nope');
    expect(await screen.findByText('This invitation link is not valid.')).toBeVisible();
  });
});

describe('role changes apply at once', () => {
  it('the sidebar follows a new key set read when the window comes back', async () => {
    let permissions = ['team.view'];
    service([], {
      // Without the roles the checks judge by the session's own keys, read from the service.
      'GET /api/v1/roles': () => json({ detail: 'Forbidden' }, 403),
      'GET /api/v1/auth/me': () => json({ ...wanjiru, permissions }),
    });
    signInAs(permissions);
    renderAt('/app/team');
    const nav = await screen.findByRole('navigation', { name: /./ });
    await screen.findByRole('link', { name: 'Kiprono Kibet' });
    expect(within(nav).queryByRole('link', { name: /Tickets/ })).toBeNull();

    permissions = ['team.view', 'tickets.view'];
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(await within(nav).findByRole('link', { name: /Tickets/ })).toBeVisible();
  });
});
