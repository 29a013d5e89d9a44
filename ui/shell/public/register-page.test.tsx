import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '@/app/store';
import { FIRST_FIELD_FOCUS_MS, LAUNCH_HANDOFF_MS } from '@/shell/public/register-page';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';
import { renderAt, preloadShellChunks } from '@/test/render-app';

beforeAll(preloadShellChunks, 30_000);

const registered = {
  access_token: 'tok-register',
  user_id: 'u-neema',
  first_name: 'Neema',
  last_name: 'Achieng',
  user_email: 'neema@acme.co.ke',
  role_type: 'owner',
  organization_id: 'org-acme',
  organization_name: 'Acme Traders & Sons',
  permissions: ['dashboard.view'],
};

// The screen is its own chunk, and the machine may be busy: give each wait some room.
const patiently = { timeout: 3_000 };

async function openWizard() {
  const router = renderAt('/register');
  await screen.findByRole('heading', { name: 'Your workspace' }, patiently);
  return { router, user: userEvent.setup() };
}

const next = () => screen.getByRole('button', { name: /Continue|Launch workspace/ });

/** Fills every step and stops on the last one. */
async function fillWizard(user: ReturnType<typeof userEvent.setup>) {
  await user.type(screen.getByLabelText('Organization name'), 'Acme Traders & Sons!');
  await user.click(next());
  await user.type(await screen.findByLabelText('First name', {}, patiently), ' Neema ');
  await user.type(screen.getByLabelText('Last name'), 'Achieng');
  await user.type(screen.getByLabelText('Work email'), ' Neema@Acme.co.ke');
  await user.click(next());
  await user.type(await screen.findByLabelText('Password', {}, patiently), 'karibu sana');
  await user.click(next());
  await screen.findByRole('heading', { name: 'Ready' }, patiently);
}

describe('registration wizard', () => {
  it('suggests the address from the name until the address is edited by hand', async () => {
    const { user } = await openWizard();
    const name = screen.getByLabelText('Organization name');
    const slug = screen.getByLabelText('Workspace URL');

    await user.type(name, 'Acme Traders & Sons!');
    expect(slug).toHaveValue('acme-traders-sons');

    await user.clear(slug);
    await user.type(slug, 'Acme_2');
    expect(slug).toHaveValue('acme2');
    await user.type(name, ' Ltd');
    expect(slug).toHaveValue('acme2');
  });

  it('validates only the current step and shows each error under its field', async () => {
    const { user } = await openWizard();
    await user.click(next());
    expect(screen.getByLabelText('Organization name')).toHaveAccessibleDescription(
      'Organization name is required.',
    );
    expect(screen.getByLabelText('Workspace URL')).toHaveAccessibleDescription(
      'Organization slug is required.',
    );
    await waitFor(() => expect(screen.getByLabelText('Organization name')).toHaveFocus());

    await user.type(screen.getByLabelText('Organization name'), 'Ab');
    expect(screen.getByLabelText('Organization name')).not.toHaveAccessibleDescription();
    await user.click(next());
    expect(screen.getByLabelText('Workspace URL')).toHaveAccessibleDescription(
      'Slug must be at least 3 characters.',
    );
    expect(screen.getByText('1 / 4')).toBeVisible();
  });

  it('slides forward with the first field focused, and back with the errors cleared', async () => {
    const { user } = await openWizard();
    expect(screen.getByText('Step 1: Your workspace (current)')).toBeInTheDocument();
    await waitFor(() => expect(screen.getByLabelText('Organization name')).toHaveFocus());
    await user.type(screen.getByLabelText('Organization name'), 'Acme');
    await user.keyboard('{Enter}');

    expect(await screen.findByRole('heading', { name: 'Your account' })).toBeVisible();
    expect(screen.getByText('2 / 4')).toBeVisible();
    expect(screen.getByText('Step 1: Your workspace (complete)')).toBeInTheDocument();
    expect(screen.getByText('Step 2: Your account (current)')).toBeInTheDocument();
    expect(screen.getByText('You are the workspace owner')).toBeVisible();
    await waitFor(() => expect(screen.getByLabelText('First name')).toHaveFocus());

    await user.click(next());
    expect(screen.getByLabelText('Last name')).toHaveAccessibleDescription(
      'Last name is required.',
    );
    await user.click(screen.getByRole('button', { name: 'Back to the previous step' }));
    expect(await screen.findByRole('heading', { name: 'Your workspace' })).toBeVisible();
    expect(screen.getByLabelText('Organization name')).toHaveValue('Acme');
    expect(screen.queryByRole('button', { name: 'Back to the previous step' })).toBeNull();
    await user.click(next());
    expect(await screen.findByRole('heading', { name: 'Your account' })).toBeVisible();
    expect(screen.getByLabelText('Last name')).not.toHaveAccessibleDescription();
  });

  it('leaves the focus where the user put it during the step change', async () => {
    const { user } = await openWizard();
    await user.type(screen.getByLabelText('Organization name'), 'Acme');
    await user.keyboard('{Enter}');
    const lastName = await screen.findByLabelText('Last name');
    act(() => lastName.focus());
    await act(() => new Promise((done) => setTimeout(done, FIRST_FIELD_FOCUS_MS + 50)));
    expect(lastName).toHaveFocus();
  });

  it('launches the workspace and hands the session over a second later', async () => {
    const { sent } = fakeFetch(() => json(registered, 201));
    const { router, user } = await openWizard();
    await fillWizard(user);
    // The summary, in the form and beside it.
    expect(screen.getAllByText('app.corvelcrm.com/acme-traders-sons')).toHaveLength(2);
    expect(screen.getAllByText('Neema Achieng')).toHaveLength(2);

    vi.useFakeTimers({ shouldAdvanceTime: true });
    await user.click(next());
    expect(await screen.findByText('Workspace launched')).toBeVisible();
    expect(screen.getByText('Taking you to your dashboard…')).toBeVisible();
    expect(JSON.parse(String(sent[0]?.body))).toEqual({
      organization_name: 'Acme Traders & Sons!',
      organization_slug: 'acme-traders-sons',
      first_name: 'Neema',
      last_name: 'Achieng',
      email: 'neema@acme.co.ke',
      password: 'karibu sana',
    });
    expect(useAppStore.getState().session).toBeNull();

    act(() => vi.advanceTimersByTime(LAUNCH_HANDOFF_MS));
    expect(useAppStore.getState().session?.organization.name).toBe('Acme Traders & Sons');
    vi.useRealTimers();
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/dashboard'));
  });

  it('disables the whole form while the workspace is being created', async () => {
    fakeFetch(() => new Promise<Response>(() => {}));
    const { user } = await openWizard();
    await fillWizard(user);
    await user.click(next());

    expect(await screen.findByRole('button', { name: 'Creating workspace…' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Back to the previous step' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeDisabled();
  });

  it.each([
    [
      'a taken address goes back to the first step',
      () => json({ detail: 'The organization slug "acme-traders-sons" is already taken.' }, 409),
      'That workspace URL is already taken. Go back and choose a different one.',
      'Your workspace',
    ],
    [
      'an unreachable service',
      (): Response => {
        throw new TypeError('Failed to fetch');
      },
      'Unable to reach the server right now. Please try again.',
      'Ready',
    ],
    [
      'invalid details',
      () => json({ detail: 'email: must be a valid email address' }, 422),
      'Some details are invalid. Please review and try again.',
      'Ready',
    ],
  ])('explains %s', async (_, answer: (request: SentRequest) => Response, message, step) => {
    fakeFetch(answer);
    const { user } = await openWizard();
    await fillWizard(user);
    await user.click(next());

    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(await screen.findByRole('heading', { name: step })).toBeVisible();
    expect(useAppStore.getState().session).toBeNull();
  });

  it('clears the server error when a field changes', async () => {
    fakeFetch(() => json({ detail: 'The organization slug "acme" is already taken.' }, 409));
    const { user } = await openWizard();
    await fillWizard(user);
    await user.click(next());
    await screen.findByRole('alert');
    await user.type(await screen.findByLabelText('Workspace URL'), '-ke');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
