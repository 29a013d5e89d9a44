import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { beforeAll, describe, expect, it } from 'vitest';
import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/core/store';
import { auditEndpoint, trail } from '@/test/audit-fixtures';
import { routerFuture } from '@/shell/router';
import { appRoutes } from '@/shell/routes';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';

// The routes load screens as separate chunks; fetched once here, so that no test's first
// wait is spent on a cold module transform.
beforeAll(async () => {
  await Promise.all([
    import('@/features/audit/audit-log-screen'),
    import('@/features/audit/audit-event-screen'),
  ]);
});

function renderAt(path: string, permissions = ['audit.view']) {
  useAppStore.setState({ session: sessionFromMe({ ...wanjiru, permissions }) });
  const router = createMemoryRouter(appRoutes, { initialEntries: [path], future: routerFuture });
  render(<RouterProvider router={router} future={{ v7_startTransition: true }} />);
  return router;
}

const table = () => screen.getByRole('table', { name: 'Audit events' });
const rowTexts = () =>
  within(table())
    .getAllByRole('row')
    .slice(1)
    .map((row) => row.textContent ?? '');

describe('Audit log', () => {
  it('lists the trail newest first with its columns and count', async () => {
    fakeFetch(auditEndpoint());
    renderAt('/app/audit');

    // The screen's own heading; the top bar names the screen too.
    const main = await screen.findByRole('main', { name: 'Audit log workspace' });
    expect(await within(main).findByRole('heading', { name: 'Audit log' })).toBeVisible();
    expect(
      screen.getByText(
        'Read-only record of significant actions. Events are immutable and append-only.',
      ),
    ).toBeVisible();
    await waitFor(() => expect(rowTexts()).toHaveLength(3));
    expect(screen.getByText('3 events')).toBeVisible();

    const [newest] = within(table()).getAllByRole('row').slice(1);
    const cells = within(newest!).getAllByRole('cell');
    expect(cells.map((cell) => cell.textContent)).toEqual([
      expect.stringMatching(/^7 Mar 2026, \d\d:05$/),
      'Wanjiru Kamau',
      'auth.password_changed',
      'Team Member',
      'Wanjiru Kamau changed her password.',
      'Critical',
      '',
    ]);
    expect(rowTexts()[2]).toContain('Team Member — Kiprono Kibet');
  });

  it('filters through the store and clears every filter at once', async () => {
    const { sent } = fakeFetch(auditEndpoint());
    renderAt('/app/audit');
    const user = userEvent.setup();
    await waitFor(() => expect(rowTexts()).toHaveLength(3));
    expect(screen.queryByRole('button', { name: 'Clear all filters' })).toBeNull();

    await user.selectOptions(screen.getByLabelText('Severity'), 'Critical');
    await waitFor(() => expect(screen.getByText('1 event')).toBeVisible());
    expect(useAppStore.getState().auditFilters.severity).toBe('critical');

    await user.selectOptions(screen.getByLabelText('Severity'), 'All');
    await user.selectOptions(screen.getByLabelText('Entity'), 'Team Member');
    await user.type(screen.getByLabelText('Filter by actor'), 'u-otieno');
    await waitFor(() => expect(rowTexts()).toEqual([expect.stringContaining('Otieno')]));
    expect(useAppStore.getState().auditFilters).toMatchObject({
      severity: 'all',
      entityType: 'team_member',
      actorId: 'u-otieno',
    });

    const loadsBefore = sent.length;
    await user.click(screen.getByRole('button', { name: 'Clear all filters' }));
    await waitFor(() => expect(rowTexts()).toHaveLength(3));
    expect(screen.getByLabelText('Filter by actor')).toHaveValue('');
    expect(screen.getByLabelText('Entity')).toHaveValue('');
    expect(sent.length - loadsBefore).toBe(2);
  });

  it('keeps the search in the store after its pause and explains an empty result', async () => {
    fakeFetch(auditEndpoint());
    renderAt('/app/audit');
    const user = userEvent.setup();
    await waitFor(() => expect(rowTexts()).toHaveLength(3));

    await user.type(screen.getByRole('searchbox', { name: 'Search audit log' }), 'warehouse');

    expect(await screen.findByText('No audit events match the current filters')).toBeVisible();
    expect(
      screen.getByText('Audit records are read-only and cannot be edited or deleted from this UI.'),
    ).toBeVisible();
    expect(useAppStore.getState().auditFilters.search).toBe('warehouse');
    expect(screen.getByText('0 events')).toBeVisible();
  });

  it('shows the failure with a retry that loads again', async () => {
    let fail = true;
    fakeFetch(
      auditEndpoint(() => (fail ? json({ detail: 'boom' }, 500, 'Server Error') : json(trail))),
    );
    renderAt('/app/audit');

    expect(await screen.findByText('Failed to load audit events')).toBeVisible();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Try again' }));

    await waitFor(() => expect(rowTexts()).toHaveLength(3));
  });

  it('pages through more rows than a page holds', async () => {
    const many = Array.from({ length: 25 }, (_, i) => ({
      ...trail[2]!,
      id: `evt-${i}`,
      created_at: `2026-03-01T10:${String(i).padStart(2, '0')}:00Z`,
    }));
    fakeFetch(auditEndpoint(() => json(many)));
    renderAt('/app/audit');
    await waitFor(() => expect(rowTexts()).toHaveLength(20));
    expect(screen.getByText('25 events')).toBeVisible();

    await userEvent.click(screen.getByRole('button', { name: 'Next page' }));

    expect(rowTexts()).toHaveLength(5);
    expect(screen.getByRole('button', { name: 'Open audit event evt-0' })).toBeVisible();
  });

  it('opens an event from its row', async () => {
    fakeFetch(auditEndpoint());
    const router = renderAt('/app/audit');
    await waitFor(() => expect(rowTexts()).toHaveLength(3));

    await userEvent.click(screen.getByRole('button', { name: 'Open audit event evt-role' }));

    await waitFor(() => expect(router.state.location.pathname).toBe('/app/audit/evt-role'));
    expect(
      await screen.findByRole('heading', { name: 'Kiprono Kibet is now a Manager.' }),
    ).toBeVisible();
  });
});

describe('Audit event', () => {
  it('shows the event with sensitive values masked and sensitive metadata left out', async () => {
    fakeFetch(auditEndpoint());
    renderAt('/app/audit/evt-password');

    expect(
      await screen.findByRole('heading', { name: 'Wanjiru Kamau changed her password.' }),
    ).toBeVisible();
    expect(screen.getByText('Read-only immutable audit event.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Audit log' })).toHaveAttribute('href', '/app/audit');

    const changes = screen.getByRole('table', { name: 'Audit event field changes' });
    expect(within(changes).getAllByRole('row')[1]).toHaveTextContent('passwordMaskedMasked');
    expect(changes).not.toHaveTextContent('secret');

    const metadata = screen.getByRole('table', { name: 'Audit event metadata' });
    expect(
      within(metadata)
        .getAllByRole('row')
        .map((row) => row.textContent),
    ).toEqual(['KeyValue', 'ip10.0.0.4', `note${'n'.repeat(157)}…`]);
    expect(document.body).not.toHaveTextContent('access_token');
    expect(document.body).not.toHaveTextContent('tok-abc');

    expect(screen.getByText('Entity label').nextSibling).toHaveTextContent('—');
    expect(screen.getByText('Actor ID').nextSibling).toHaveTextContent('u-wanjiru');
  });

  it('explains an event without changes or metadata', async () => {
    fakeFetch(auditEndpoint());
    renderAt('/app/audit/evt-order');

    expect(await screen.findByText('No field changes')).toBeVisible();
    expect(screen.getByText('This event has no structured before/after changes.')).toBeVisible();
    expect(screen.getByText('No safe metadata')).toBeVisible();
  });

  it('opens a local entry without loading, and says when an event is not loaded', async () => {
    const { sent } = fakeFetch(auditEndpoint());
    useAppStore.setState({ session: sessionFromMe(wanjiru) });
    const local = useAppStore.getState().appendAuditEvent({
      action: 'ticket.resolved',
      entityType: 'ticket',
      entityId: 't-9',
      entityLabel: 'TCK-9',
      summary: 'Ticket TCK-9 was resolved.',
    });
    const router = renderAt(`/app/audit/${local.id}`);
    // The workspace itself loads the team directory; the audit trail must not be asked.
    const auditReads = () => sent.filter((request) => request.url.includes('/api/v1/audit'));

    expect(
      await screen.findByRole('heading', { name: 'Ticket TCK-9 was resolved.' }),
    ).toBeVisible();
    expect(auditReads()).toHaveLength(0);

    await act(() => router.navigate('/app/audit/evt-elsewhere'));
    expect(await screen.findByText('Event not found')).toBeVisible();
    expect(
      screen.getByText('This audit event does not exist or is not currently loaded.'),
    ).toBeVisible();
    expect(auditReads()).toHaveLength(0);
    await userEvent.click(screen.getByRole('button', { name: 'Back to audit log' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/audit'));
  });
});
