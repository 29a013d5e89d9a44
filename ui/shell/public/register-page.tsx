// The four-step registration wizard: a new organization and its owner account. Registration
// calls the authentication service itself and hands the new session to the router.
import { ArrowLeft, ArrowRight, Check, LoaderCircle } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input } from '@/components/input';
import { cn } from '@/components/lib/cn';
import * as auth from '@/core/auth-service';
import { BrandMark } from '@/shell/brand/brand-mark';
import { useAuthHandoff } from '@/shell/auth-handoff';
import { EXAMPLE_WORK_EMAIL, MAKER_SECURITY_URL, WORKSPACE_ADDRESS_PREFIX } from '@/shell/config';
import {
  filterSlug,
  REGISTRATION_STEPS,
  registrationFailure,
  suggestSlug,
  validateRegistrationStep,
  type RegistrationErrors,
  type RegistrationField,
  type RegistrationValues,
} from '@/shell/public/validation';
import { WorkspaceAddressInput } from '@/shell/public/workspace-address-input';
import { AppIcon } from '@/shell/theme/app-icon';
import { useSlideSteps } from '@/shell/use-slide-steps';

export const FIRST_FIELD_FOCUS_MS = 180;
export const LAUNCH_HANDOFF_MS = 1_000;

type Status = 'idle' | 'submitting' | 'success' | 'error';

const emptyValues: RegistrationValues = {
  organizationName: '',
  organizationSlug: '',
  firstName: '',
  lastName: '',
  email: '',
  password: '',
};

const orDash = (text: string) => text.trim() || '—';

function summaryRows(values: RegistrationValues) {
  return [
    { label: 'Workspace', value: orDash(values.organizationName) },
    {
      label: 'URL',
      value: values.organizationSlug.trim()
        ? `${WORKSPACE_ADDRESS_PREFIX}${values.organizationSlug.trim()}`
        : '—',
    },
    { label: 'Owner', value: orDash(`${values.firstName.trim()} ${values.lastName.trim()}`) },
    { label: 'Email', value: orDash(values.email) },
  ];
}

function CheckList({ items }: { items: string[] }) {
  return (
    <ul className="flex flex-col gap-2.5">
      {items.map((item) => (
        <li key={item} className="flex items-start gap-2.5 text-sm text-sidebar-text">
          <span className="mt-0.5 grid size-[18px] shrink-0 place-items-center rounded-full bg-accent/20 text-accent">
            <Check aria-hidden className="size-3" strokeWidth={3} />
          </span>
          {/* The leading blank of each text keeps the words apart when read as one line. */}
          {item}
        </li>
      ))}
    </ul>
  );
}

function InfoPanel({ step, values }: { step: number; values: RegistrationValues }) {
  let heading: string;
  let text: string;
  let body: ReactNode;
  switch (REGISTRATION_STEPS[step]?.id) {
    case 'account':
      heading = 'You are the workspace owner';
      text =
        'The first account has full owner permissions. You can invite additional agents, managers, and admins once your workspace is set up.';
      body = (
        <ul className="flex flex-col gap-2">
          {[
            'Shared inbox for all conversations',
            'Orders, products & catalogues',
            'Broadcasts & customer segments',
            'Analytics & team performance',
            'AI Copilot for faster replies',
          ].map((feature) => (
            <li
              key={feature}
              className="flex items-center gap-2.5 rounded-md border border-sidebar-border bg-sidebar-elevated px-3 py-2 text-sm"
            >
              <span className="size-1.5 rounded-full bg-highlight" aria-hidden />
              {feature}
            </li>
          ))}
        </ul>
      );
      break;
    case 'password':
      heading = 'Your workspace security';
      text =
        'Corvel CRM uses Argon2 password hashing — one of the strongest standards available. Your password is never stored in plain text, never logged, and never visible to us.';
      body = (
        <>
          <CheckList
            items={[
              ' Argon2 hashed — never stored plain',
              ' Tokens in memory only — never localStorage',
              ' Session cookies are httpOnly + Secure',
              ' Role-based access control on every action',
            ]}
          />
          <p className="text-xs leading-relaxed text-sidebar-muted">
            Read our full security posture at{' '}
            <a
              href={MAKER_SECURITY_URL}
              target="_blank"
              rel="noreferrer"
              className="focus-ring rounded-xs font-medium text-sidebar-text underline underline-offset-2 hover:text-accent"
            >
              {MAKER_SECURITY_URL.replace(/^https:\/\//, '')}
            </a>
            .
          </p>
        </>
      );
      break;
    case 'confirm':
      heading = 'Almost there';
      text = 'Review your workspace details before we launch it.';
      body = (
        <>
          <dl className="divide-y divide-sidebar-border rounded-lg border border-sidebar-border bg-sidebar-elevated">
            {summaryRows(values).map((row) => (
              <div key={row.label} className="flex items-baseline gap-3 px-3.5 py-2.5 text-sm">
                <dt className="w-24 shrink-0 text-sidebar-muted">{row.label}</dt>
                <dd className="min-w-0 break-words font-medium">{row.value}</dd>
              </div>
            ))}
          </dl>
          <p className="text-xs leading-relaxed text-sidebar-muted">
            Free to start. No credit card required. You can add team members and connect WhatsApp
            immediately after launch.
          </p>
        </>
      );
      break;
    default:
      heading = 'Your workspace is your CRM home';
      text =
        'Every team member, conversation, customer, and order lives under your workspace. Your workspace URL is permanent — choose something that represents your business.';
      body = (
        <>
          <p className="rounded-md border border-sidebar-border bg-sidebar-elevated px-3 py-2 font-mono text-[0.8125rem]">
            <span className="text-sidebar-muted">{WORKSPACE_ADDRESS_PREFIX}</span>
            <span className="text-accent">your-business</span>
          </p>
          <CheckList
            items={[
              ' Invite unlimited team members',
              ' Isolated from other workspaces',
              ' You control all roles and permissions',
            ]}
          />
        </>
      );
  }
  return (
    <section aria-label="About this step" className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold leading-snug text-sidebar-text">{heading}</h2>
      <p className="text-sm leading-relaxed text-sidebar-muted">{text}</p>
      {body}
    </section>
  );
}

function ProgressDots({ step }: { step: number }) {
  return (
    <ol aria-label="Registration progress" className="flex items-center gap-2">
      {REGISTRATION_STEPS.map((item, index) => {
        const state = index < step ? ' (complete)' : index === step ? ' (current)' : '';
        return (
          <li key={item.id}>
            <span
              aria-hidden
              className={cn(
                'block h-2 rounded-full transition-all duration-base',
                index === step ? 'w-7 bg-accent' : 'w-2',
                index < step && 'bg-accent/70',
                index > step && 'bg-sidebar-border',
              )}
            />
            <span className="sr-only">{`Step ${index + 1}: ${item.title}${state}`}</span>
          </li>
        );
      })}
    </ol>
  );
}

export default function RegisterPage() {
  const navigate = useNavigate();
  const { completeRegistration } = useAuthHandoff();
  const { step, slideClass, run, go } = useSlideSteps(0);
  const [values, setValues] = useState(emptyValues);
  const [slugEdited, setSlugEdited] = useState(false);
  const [errors, setErrors] = useState<RegistrationErrors>({});
  const [status, setStatus] = useState<Status>('idle');
  const [serverError, setServerError] = useState<string | null>(null);

  const form = useRef<HTMLFormElement>(null);
  const timers = useRef<number[]>([]);
  useEffect(
    () => () => {
      for (const timer of timers.current) window.clearTimeout(timer);
    },
    [],
  );
  const later = useCallback((delay: number, task: () => void) => {
    timers.current.push(window.setTimeout(task, delay));
  }, []);

  const focusFirstField = useCallback(() => {
    later(FIRST_FIELD_FOCUS_MS, () => {
      // Unless the user has already gone into a field of their own choosing.
      const active = document.activeElement;
      if (active?.matches('input, textarea, select') && form.current?.contains(active)) return;
      form.current?.querySelector<HTMLElement>('[data-first-field]')?.focus();
    });
  }, [later]);
  useEffect(focusFirstField, [focusFirstField]);

  const moveTo = (next: number) => {
    go(next);
    focusFirstField();
  };

  const isLast = step === REGISTRATION_STEPS.length - 1;
  const busy = status === 'submitting';
  const current = REGISTRATION_STEPS[step] ?? REGISTRATION_STEPS[0]!;

  const change = (field: RegistrationField, value: string) => {
    setValues((previous) => {
      const next = { ...previous, [field]: value };
      if (field === 'organizationName' && !slugEdited) next.organizationSlug = suggestSlug(value);
      return next;
    });
    setErrors(({ [field]: _, ...rest }) => rest);
    setServerError(null);
  };

  const launch = async () => {
    setStatus('submitting');
    setServerError(null);
    try {
      const session = await auth.register(values);
      setStatus('success');
      later(LAUNCH_HANDOFF_MS, () => completeRegistration(session));
    } catch (error) {
      const failure = registrationFailure(error);
      setStatus('error');
      setServerError(failure.message);
      if (failure.step !== undefined) moveTo(failure.step);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || status === 'success') return;
    const found = validateRegistrationStep(step, values);
    setErrors(found);
    if (Object.keys(found).length > 0) {
      // Once the errors are drawn, the first field to fix takes the focus.
      later(0, () => form.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus());
      return;
    }
    if (isLast) void launch();
    else moveTo(step + 1);
  };

  const back = () => {
    setErrors({});
    moveTo(step - 1);
  };

  const field = (name: RegistrationField) => ({
    value: values[name],
    error: errors[name],
    onChange: (event: { target: { value: string } }) => change(name, event.target.value),
  });

  let fields: ReactNode;
  switch (current.id) {
    case 'workspace': {
      const name = field('organizationName');
      const slug = field('organizationSlug');
      fields = (
        <>
          <FormField label="Organization name" error={name.error}>
            <Input
              data-first-field
              autoComplete="organization"
              placeholder="Your company name"
              value={name.value}
              onChange={name.onChange}
            />
          </FormField>
          <FormField label="Workspace URL" hint="letters, numbers, hyphens only" error={slug.error}>
            <WorkspaceAddressInput
              placeholder="your-company"
              maxLength={48}
              value={slug.value}
              onChange={(event) => {
                setSlugEdited(true);
                change('organizationSlug', filterSlug(event.target.value));
              }}
            />
          </FormField>
        </>
      );
      break;
    }
    case 'account': {
      const first = field('firstName');
      const last = field('lastName');
      const email = field('email');
      fields = (
        <>
          <div className="grid gap-4 sm:grid-cols-2">
            <FormField label="First name" error={first.error}>
              <Input
                data-first-field
                autoComplete="given-name"
                placeholder="First name"
                value={first.value}
                onChange={first.onChange}
              />
            </FormField>
            <FormField label="Last name" error={last.error}>
              <Input
                autoComplete="family-name"
                placeholder="Last name"
                value={last.value}
                onChange={last.onChange}
              />
            </FormField>
          </div>
          <FormField label="Work email" error={email.error}>
            <Input
              type="email"
              autoComplete="email"
              placeholder={EXAMPLE_WORK_EMAIL}
              value={email.value}
              onChange={email.onChange}
            />
          </FormField>
        </>
      );
      break;
    }
    case 'password': {
      const password = field('password');
      fields = (
        <>
          <FormField label="Password" hint="at least 8 characters" error={password.error}>
            <Input
              data-first-field
              type="password"
              autoComplete="new-password"
              placeholder="Choose a strong password"
              value={password.value}
              onChange={password.onChange}
            />
          </FormField>
          <p className="rounded-md bg-soft px-3 py-2.5 text-[0.8125rem] leading-relaxed text-fg-secondary">
            Use a mix of letters, numbers, and symbols. Your password is hashed with Argon2 — we
            never see it.
          </p>
        </>
      );
      break;
    }
    case 'confirm':
      fields = (
        <dl className="divide-y divide-line rounded-lg border border-line bg-subtle">
          {summaryRows(values).map((row) => (
            <div key={row.label} className="flex items-baseline gap-4 px-4 py-3 text-sm">
              <dt className="w-24 shrink-0 text-fg-secondary">{row.label}</dt>
              <dd className="min-w-0 break-words font-medium text-fg-primary">{row.value}</dd>
            </div>
          ))}
        </dl>
      );
      break;
  }

  return (
    <div className="flex min-h-screen bg-canvas text-fg">
      <aside className="hidden w-[420px] shrink-0 flex-col gap-10 bg-sidebar px-10 py-9 text-sidebar-text lg:flex">
        <div className="flex items-center gap-3">
          <AppIcon size={38} />
          <div>
            <p className="text-[0.9375rem] font-semibold leading-tight">Corvel CRM</p>
            <p className="text-xs text-sidebar-muted">Nortessa</p>
          </div>
        </div>
        <div key={`info-${run}`} className={cn('flex-1', slideClass)}>
          <InfoPanel step={step} values={values} />
        </div>
        <ProgressDots step={step} />
      </aside>

      <main className="flex min-w-0 flex-1 items-center justify-center overflow-y-auto px-6 py-10">
        <div className="w-full max-w-[520px] rounded-xl border border-line bg-main p-8 shadow-md sm:p-10">
          {status === 'success' ? (
            <div role="status" className="flex flex-col items-center gap-3 py-10 text-center">
              <span className="relative">
                <BrandMark size={56} />
                <span className="absolute -bottom-1 -right-1 grid size-6 place-items-center rounded-full bg-accent-strong text-accent-contrast ring-2 ring-main">
                  <Check aria-hidden className="size-3.5" strokeWidth={3} />
                </span>
              </span>
              <h1 className="text-xl font-semibold text-heading">Workspace launched</h1>
              <p className="flex items-center gap-2 text-sm text-fg-secondary">
                <LoaderCircle aria-hidden className="size-4 animate-spin" />
                Taking you to your dashboard…
              </p>
            </div>
          ) : (
            <form ref={form} noValidate onSubmit={submit}>
              <fieldset disabled={busy} className="flex min-w-0 flex-col gap-6 border-0 p-0">
                <div className="flex items-center gap-3">
                  <div
                    role="progressbar"
                    aria-label="Registration progress"
                    aria-valuemin={1}
                    aria-valuemax={REGISTRATION_STEPS.length}
                    aria-valuenow={step + 1}
                    aria-valuetext={`Step ${step + 1} of ${REGISTRATION_STEPS.length}`}
                    className="h-1.5 flex-1 overflow-hidden rounded-full bg-soft"
                  >
                    <div
                      className="h-full rounded-full bg-accent transition-[width] duration-base"
                      style={{ width: `${((step + 1) / REGISTRATION_STEPS.length) * 100}%` }}
                    />
                  </div>
                  <span className="text-xs font-medium tabular-nums text-fg-secondary">
                    {step + 1} / {REGISTRATION_STEPS.length}
                  </span>
                </div>

                <div key={`form-${run}`} className={cn('flex flex-col gap-5', slideClass)}>
                  <div>
                    <p className="text-xs font-semibold uppercase tracking-[0.08em] text-accent-strong">
                      {current.eyebrow}
                    </p>
                    <h1 className="mt-1 text-2xl font-semibold tracking-[-0.01em] text-heading">
                      {current.title}
                    </h1>
                  </div>

                  <InlineErrorBanner message={serverError} />

                  {fields}
                </div>

                <div className="flex items-center gap-3">
                  {step > 0 ? (
                    <Button aria-label="Back to the previous step" onClick={back}>
                      <ArrowLeft aria-hidden />
                      Back
                    </Button>
                  ) : null}
                  <Button
                    type="submit"
                    variant="primary"
                    size="lg"
                    data-first-field={isLast || undefined}
                    aria-busy={busy || undefined}
                    className="ml-auto min-w-[10rem]"
                  >
                    {busy ? (
                      <>
                        <LoaderCircle aria-hidden className="animate-spin" />
                        Creating workspace…
                      </>
                    ) : isLast ? (
                      <>
                        Launch workspace
                        <ArrowRight aria-hidden />
                      </>
                    ) : (
                      <>
                        Continue
                        <ArrowRight aria-hidden />
                      </>
                    )}
                  </Button>
                </div>

                <p className="border-t border-line pt-5 text-center text-sm text-fg-secondary">
                  Already have a workspace?{' '}
                  <Button variant="link" className="h-auto px-0" onClick={() => navigate('/login')}>
                    Sign in
                  </Button>
                </p>
              </fieldset>
            </form>
          )}
        </div>
      </main>
    </div>
  );
}
