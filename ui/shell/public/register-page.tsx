// The four-step registration wizard: a new organization and its owner account. Registration
// calls the authentication service itself and hands the new session to the router.
import { ArrowLeft, ArrowRight, Check, LoaderCircle } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { FormProvider, useForm } from 'react-hook-form';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { cn } from '@/components/lib/cn';
import { Stepper, StepProgress } from '@/components/stepper';
import * as auth from '@/core/auth-service';
import { BrandMark } from '@/shell/brand/brand-mark';
import { useAuthHandoff } from '@/shell/auth-handoff';
import { InfoPanel } from '@/shell/public/register/info-panel';
import { StepAccount } from '@/shell/public/register/step-account';
import { StepConfirm } from '@/shell/public/register/step-confirm';
import { StepPassword } from '@/shell/public/register/step-password';
import { StepWorkspace } from '@/shell/public/register/step-workspace';
import {
  REGISTRATION_STEPS,
  registrationFailure,
  suggestSlug,
  validateRegistrationStep,
  type RegistrationField,
  type RegistrationStepId,
  type RegistrationValues,
} from '@/shell/public/validation';
import { AppIcon } from '@/components/theme/app-icon';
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

const stepFields: Record<RegistrationStepId, () => ReactNode> = {
  workspace: StepWorkspace,
  account: StepAccount,
  password: StepPassword,
  confirm: StepConfirm,
};

const stepperSteps = REGISTRATION_STEPS.map((item) => ({ id: item.id, label: item.title }));

export default function RegisterPage() {
  const navigate = useNavigate();
  const { completeRegistration } = useAuthHandoff();
  const { step, slideClass, run, go } = useSlideSteps(0);
  // Errors show from the step's own check on submit until their field changes; a field is
  // never checked as it is typed in.
  const form = useForm<RegistrationValues>({
    defaultValues: emptyValues,
    reValidateMode: 'onSubmit',
    shouldFocusError: false,
  });
  const slugEdited = useRef(false);
  const [status, setStatus] = useState<Status>('idle');
  const [serverError, setServerError] = useState<string | null>(null);

  const formElement = useRef<HTMLFormElement>(null);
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
      const inForm = formElement.current?.contains(active) ?? false;
      if (inForm && active?.matches('input, textarea, select')) return;
      formElement.current?.querySelector<HTMLElement>('[data-first-field]')?.focus();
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

  const { watch, setValue, clearErrors, setError, getValues } = form;
  useEffect(() => {
    const { unsubscribe } = watch((values, { name, type }) => {
      // Only what the user types counts; the suggested address is set from here.
      if (type !== 'change' || name === undefined) return;
      if (name === 'organizationSlug') slugEdited.current = true;
      if (name === 'organizationName' && !slugEdited.current) {
        setValue('organizationSlug', suggestSlug(values.organizationName ?? ''));
      }
      clearErrors(name);
      setServerError(null);
    });
    return unsubscribe;
  }, [watch, setValue, clearErrors]);

  const launch = async () => {
    setStatus('submitting');
    setServerError(null);
    try {
      const session = await auth.register(getValues());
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
    const found = validateRegistrationStep(step, getValues());
    clearErrors();
    for (const [name, message] of Object.entries(found)) {
      setError(name as RegistrationField, { type: 'validate', message });
    }
    if (Object.keys(found).length > 0) {
      // Once the errors are drawn, the first field to fix takes the focus.
      later(0, () =>
        formElement.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus(),
      );
      return;
    }
    if (isLast) void launch();
    else moveTo(step + 1);
  };

  const back = () => {
    clearErrors();
    moveTo(step - 1);
  };

  const StepFields = stepFields[current.id];

  return (
    <FormProvider {...form}>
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
            <InfoPanel step={step} />
          </div>
          <Stepper
            variant="dots"
            label="Registration progress"
            steps={stepperSteps}
            current={step}
          />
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
              <form ref={formElement} noValidate onSubmit={submit}>
                <fieldset disabled={busy} className="flex min-w-0 flex-col gap-6 border-0 p-0">
                  <StepProgress
                    surface="page"
                    label="Registration progress"
                    current={step}
                    total={REGISTRATION_STEPS.length}
                  />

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

                    <StepFields />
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
                    <Button
                      variant="link"
                      className="h-auto px-0"
                      onClick={() => navigate('/login')}
                    >
                      Sign in
                    </Button>
                  </p>
                </fieldset>
              </form>
            )}
          </div>
        </main>
      </div>
    </FormProvider>
  );
}
