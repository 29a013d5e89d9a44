// The sign-in dialog over the landing page: validates on submit, hands valid credentials to
// the router, and shows why a sign-in failed through the store's `authError`.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { LoaderCircle } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { flushSync } from 'react-dom';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input } from '@/components/input';
import { cn } from '@/components/lib/cn';
import { useCoreStore } from '@/core/core-store';
import { useAuthHandoff } from '@/shell/auth-handoff';
import { EXAMPLE_WORK_EMAIL } from '@/shell/config';
import { AppIcon } from '@/components/theme/app-icon';
import { filterSlug, validateSignIn, type SignInErrors } from '@/shell/public/validation';
import { WorkspaceAddressInput } from '@/shell/public/workspace-address-input';

export const EMAIL_FOCUS_DELAY_MS = 80;

const bubbles = [
  { label: 'N', className: 'left-[6%] top-[8%] size-14 bg-sidebar-elevated text-sidebar-text' },
  { label: 'WA', className: 'left-[44%] top-0 size-16 bg-accent text-sidebar' },
  { label: 'CC', className: 'left-[22%] top-[42%] size-20 bg-highlight text-sidebar text-lg' },
  { label: 'AI', className: 'left-[62%] top-[40%] size-14 bg-accent-strong text-accent-contrast' },
  { label: 'CX', className: 'left-[4%] top-[74%] size-12 bg-sidebar-elevated text-sidebar-text' },
  {
    label: 'CRM',
    className: 'left-[50%] top-[76%] size-14 border border-sidebar-border text-sidebar-muted',
  },
];

function WelcomePanel() {
  return (
    <div
      aria-hidden="true"
      className="relative hidden w-[340px] shrink-0 flex-col justify-between overflow-hidden bg-sidebar p-7 text-sidebar-text md:flex"
    >
      <div className="pointer-events-none absolute -right-24 -top-24 size-72 rounded-full bg-accent/20 blur-3xl" />
      <div className="relative flex items-center gap-3">
        <AppIcon size={40} />
        <div>
          <p className="text-[0.9375rem] font-semibold leading-tight">Corvel CRM</p>
          <p className="text-xs text-sidebar-muted">Built by Nortessa</p>
        </div>
      </div>
      <div className="relative flex flex-col gap-3">
        <p className="text-[1.75rem] leading-tight tracking-[-0.02em]">
          Welcome to <strong className="font-semibold">Corvel CRM</strong>
        </p>
        <p className="text-sm leading-relaxed text-sidebar-muted">
          AI-powered conversational commerce built on WhatsApp
        </p>
      </div>
      <div className="relative h-44">
        {bubbles.map((bubble) => (
          <span
            key={bubble.label}
            className={cn(
              'absolute grid place-items-center rounded-full text-sm font-semibold shadow-md',
              bubble.className,
            )}
          >
            {bubble.label}
          </span>
        ))}
      </div>
    </div>
  );
}

export function SignInDialog() {
  const navigate = useNavigate();
  const { submitSignIn } = useAuthHandoff();
  const isAuthenticating = useCoreStore((state) => state.isAuthenticating);
  const authError = useCoreStore((state) => state.authError);
  const clearAuthError = useCoreStore((state) => state.clearAuthError);

  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [organizationSlug, setOrganizationSlug] = useState('');
  const [rememberMe, setRememberMe] = useState(true);
  const [workspaceShown, setWorkspaceShown] = useState(false);
  const [errors, setErrors] = useState<SignInErrors>({});

  const emailRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  const workspaceRef = useRef<HTMLInputElement>(null);
  const focusTimer = useRef<number>(undefined);
  useEffect(() => () => window.clearTimeout(focusTimer.current), []);

  const close = () => navigate('/');

  const showWorkspaceField = () => {
    // The button that was focused is gone; the field it revealed takes the focus at once,
    // inside the click, so nothing the user does next can be overtaken by it.
    flushSync(() => setWorkspaceShown(true));
    workspaceRef.current?.focus();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (isAuthenticating) return;
    const found = validateSignIn({ email, password, organizationSlug }, workspaceShown);
    setErrors(found);
    if (found.email) return emailRef.current?.focus();
    if (found.password) return passwordRef.current?.focus();
    if (found.organizationSlug) return workspaceRef.current?.focus();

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
      // The store's authError says what went wrong.
    } finally {
      setPassword('');
    }
  };

  return (
    <DialogPrimitive.Root open onOpenChange={(open) => !open && close()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-dialog bg-overlay backdrop-blur-[2px] animate-fade-in" />
        <DialogPrimitive.Content
          aria-describedby="sign-in-description"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            const content = event.currentTarget as HTMLElement;
            focusTimer.current = window.setTimeout(() => {
              // Unless the user has already moved into the form.
              const active = document.activeElement;
              if (active && active !== content && content.contains(active)) return;
              emailRef.current?.focus();
            }, EMAIL_FOCUS_DELAY_MS);
          }}
          className={cn(
            'fixed left-1/2 top-1/2 z-dialog flex max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] max-w-[860px] -translate-x-1/2 -translate-y-1/2',
            'overflow-hidden rounded-xl border border-line bg-raised text-fg shadow-overlay animate-pop-in focus:outline-none',
          )}
        >
          <WelcomePanel />
          <div className="relative flex min-w-0 flex-1 flex-col overflow-y-auto px-8 py-8 sm:px-10">
            <DialogPrimitive.Close
              aria-label="Close sign in"
              className="focus-ring absolute right-4 top-4 grid size-8 place-items-center rounded-md text-muted transition-colors hover:bg-soft hover:text-fg-primary"
            >
              <span aria-hidden>✕</span>
            </DialogPrimitive.Close>

            <DialogPrimitive.Title className="pr-8 text-xl font-semibold tracking-[-0.01em] text-heading">
              Sign in to your workspace
            </DialogPrimitive.Title>
            <DialogPrimitive.Description
              id="sign-in-description"
              className="mt-1 text-sm text-fg-secondary"
            >
              Enter your credentials to continue.
            </DialogPrimitive.Description>

            <form noValidate className="mt-6 flex flex-col gap-4" onSubmit={(e) => void submit(e)}>
              <FormField label="Work email" error={errors.email}>
                <Input
                  ref={emailRef}
                  type="email"
                  autoComplete="email"
                  placeholder={EXAMPLE_WORK_EMAIL}
                  value={email}
                  onChange={(event) => {
                    setEmail(event.target.value);
                    setErrors(({ email: _, ...rest }) => rest);
                    clearAuthError();
                  }}
                />
              </FormField>
              <FormField label="Password" error={errors.password}>
                <Input
                  ref={passwordRef}
                  type="password"
                  autoComplete="current-password"
                  placeholder="Your password"
                  value={password}
                  onChange={(event) => {
                    setPassword(event.target.value);
                    setErrors(({ password: _, ...rest }) => rest);
                    clearAuthError();
                  }}
                />
              </FormField>

              {workspaceShown ? (
                <FormField
                  label="Workspace URL"
                  hint="e.g. your-company"
                  error={errors.organizationSlug}
                >
                  <WorkspaceAddressInput
                    ref={workspaceRef}
                    placeholder="your-workspace"
                    value={organizationSlug}
                    onChange={(event) => {
                      setOrganizationSlug(filterSlug(event.target.value));
                      setErrors(({ organizationSlug: _, ...rest }) => rest);
                    }}
                  />
                </FormField>
              ) : (
                <Button
                  variant="link"
                  className="h-auto self-start px-0 text-[0.8125rem]"
                  onClick={showWorkspaceField}
                >
                  Sign in to a specific workspace
                </Button>
              )}

              <label className="flex cursor-pointer items-center gap-2.5 text-sm text-fg">
                <Checkbox
                  checked={rememberMe}
                  onCheckedChange={(checked) => setRememberMe(checked === true)}
                />
                Keep me signed in on this device
              </label>

              <InlineErrorBanner message={authError} />

              <Button
                type="submit"
                variant="primary"
                size="lg"
                disabled={isAuthenticating}
                aria-busy={isAuthenticating || undefined}
                className="mt-1 w-full"
              >
                {isAuthenticating ? (
                  <>
                    <LoaderCircle aria-hidden className="animate-spin" />
                    Signing in…
                  </>
                ) : (
                  'Sign in'
                )}
              </Button>
            </form>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
