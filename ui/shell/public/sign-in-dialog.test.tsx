import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '@/app/store';
import { EMAIL_FOCUS_DELAY_MS } from '@/shell/public/sign-in-dialog';
import { authService } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { renderAt, preloadShellChunks } from '@/test/render-app';

beforeAll(preloadShellChunks, 30_000);

async function openSignIn() {
  const router = renderAt('/login');
  await screen.findByRole('dialog', { name: 'Sign in to your workspace' });
  return router;
}

const submit = () => screen.getByRole('button', { name: 'Sign in' });

describe('sign-in dialog', () => {
  it('shows every field error under its field and sends nothing', async () => {
    const { sent } = fakeFetch(authService());
    await openSignIn();
    const user = userEvent.setup();

    await user.click(screen.getByRole('button', { name: 'Sign in to a specific workspace' }));
    await user.click(submit());

    expect(screen.getByLabelText('Work email')).toHaveAccessibleDescription(
      'Email address is required.',
    );
    expect(screen.getByLabelText('Password')).toHaveAccessibleDescription('Password is required.');
    expect(screen.getByLabelText('Workspace URL')).toHaveAccessibleDescription(
      'Workspace URL is required.',
    );
    expect(screen.getByLabelText('Work email')).toHaveFocus();

    await user.type(screen.getByLabelText('Work email'), 'wanjiru@savannahome');
    await user.click(submit());
    expect(screen.getByLabelText('Work email')).toHaveAccessibleDescription(
      'Enter a valid email address.',
    );
    expect(sent).toHaveLength(0);
  });

  it('clears a field error and the sign-in failure as the user types', async () => {
    fakeFetch(authService());
    await openSignIn();
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Work email'), 'wanjiru@savannahome.co.ke');
    await user.type(screen.getByLabelText('Password'), 'wrong');
    await user.click(submit());
    expect(await screen.findByRole('alert')).toHaveTextContent(
      "That email or password didn't match. Please try again.",
    );

    await user.click(submit());
    expect(screen.getByLabelText('Password')).toHaveAccessibleDescription('Password is required.');
    await user.type(screen.getByLabelText('Password'), 'k');
    expect(screen.getByLabelText('Password')).not.toHaveAccessibleDescription();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(useAppStore.getState().authError).toBeNull();
  });

  it('keeps the workspace address to lower-case letters, digits and hyphens', async () => {
    await openSignIn();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Sign in to a specific workspace' }));
    const field = screen.getByLabelText('Workspace URL');
    expect(field).toHaveFocus();
    expect(field).toHaveAccessibleDescription('e.g. your-company');
    await user.type(field, 'Savanna_Home 2026!');
    expect(field).toHaveValue('savannahome2026');
  });

  it('is busy while signing in and ignores a second submission', async () => {
    let answer: (response: Response) => void = () => {};
    const { sent } = fakeFetch((request) =>
      request.url.endsWith('/auth/login')
        ? new Promise<Response>((resolve) => (answer = resolve))
        : authService()(request),
    );
    const router = await openSignIn();
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Work email'), 'wanjiru@savannahome.co.ke');
    await user.type(screen.getByLabelText('Password'), 'karibu');
    await user.click(submit());

    const busy = await screen.findByRole('button', { name: 'Signing in…' });
    expect(busy).toBeDisabled();
    expect(busy).toHaveAttribute('aria-busy', 'true');
    await user.keyboard('{Enter}');
    expect(sent).toHaveLength(1);

    await act(async () => answer(json({ access_token: 'tok-login' })));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/dashboard'));
  });

  it('focuses the email field shortly after opening, and Escape goes back to the landing page', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const router = await openSignIn();
    expect(screen.getByLabelText('Work email')).not.toHaveFocus();
    act(() => vi.advanceTimersByTime(EMAIL_FOCUS_DELAY_MS));
    expect(screen.getByLabelText('Work email')).toHaveFocus();
    vi.useRealTimers();

    await userEvent.keyboard('{Escape}');
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('link', { name: 'Sign in' })).not.toHaveAttribute('aria-current');
  });

  it('marks its sidebar link current and starts with "Keep me signed in" ticked', async () => {
    await openSignIn();
    // Behind the modal dialog the page is hidden from assistive technology.
    expect(screen.getByRole('link', { name: 'Sign in', hidden: true })).toHaveAttribute(
      'aria-current',
      'page',
    );
    expect(screen.getByLabelText('Keep me signed in on this device')).toBeChecked();
    expect(screen.getByLabelText('Work email')).toHaveAttribute('autocomplete', 'email');
    await userEvent.click(screen.getByRole('button', { name: 'Close sign in' }));
    expect(await screen.findByRole('link', { name: 'Open Login' })).toBeVisible();
  });
});
