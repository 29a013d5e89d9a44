import { useState, type FormEvent } from 'react';
import { useAppStore } from '@/core/store';
import { useAuthHandoff } from '@/shell/auth-handoff';

export function SignInForm() {
  const { submitSignIn } = useAuthHandoff();
  const isAuthenticating = useAppStore((state) => state.isAuthenticating);
  const authError = useAppStore((state) => state.authError);
  const clearAuthError = useAppStore((state) => state.clearAuthError);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [organizationSlug, setOrganizationSlug] = useState('');
  const [rememberMe, setRememberMe] = useState(true);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (isAuthenticating) return;
    clearAuthError();
    try {
      await submitSignIn({
        method: 'email',
        email: email.trim(),
        password,
        organizationSlug: organizationSlug.trim(),
        rememberMe,
      });
    } catch {
      // The store's authError tells the user what went wrong.
    } finally {
      setPassword('');
    }
  };

  return (
    <section role="dialog" aria-labelledby="sign-in-title" className="flex flex-col gap-4">
      <h2 id="sign-in-title" className="text-xl font-semibold">
        Sign in to your workspace
      </h2>
      <form className="flex max-w-sm flex-col gap-3" onSubmit={(event) => void submit(event)}>
        <label className="flex flex-col gap-1 text-sm">
          Work email
          <input
            type="email"
            autoComplete="email"
            required
            className="rounded border px-2 py-1"
            value={email}
            onChange={(event) => {
              setEmail(event.target.value);
              clearAuthError();
            }}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Password
          <input
            type="password"
            autoComplete="current-password"
            required
            className="rounded border px-2 py-1"
            value={password}
            onChange={(event) => {
              setPassword(event.target.value);
              clearAuthError();
            }}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Workspace URL
          <input
            className="rounded border px-2 py-1"
            placeholder="your-workspace"
            value={organizationSlug}
            onChange={(event) =>
              setOrganizationSlug(event.target.value.toLowerCase().replace(/[^a-z0-9-]/g, ''))
            }
          />
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            checked={rememberMe}
            onChange={(event) => setRememberMe(event.target.checked)}
          />
          Keep me signed in on this device
        </label>
        {authError && (
          <p role="alert" className="text-sm">
            {authError}
          </p>
        )}
        <button
          type="submit"
          disabled={isAuthenticating}
          aria-busy={isAuthenticating}
          className="rounded border px-3 py-1.5 font-medium"
        >
          {isAuthenticating ? 'Signing in…' : 'Sign in'}
        </button>
      </form>
    </section>
  );
}
