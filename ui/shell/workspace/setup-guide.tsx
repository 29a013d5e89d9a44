// The five-step guide shown over the workspace after sign-in, once per application run.
import * as DialogPrimitive from '@radix-ui/react-dialog';
import { ArrowRight, Check, X } from 'lucide-react';
import { useRef, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { cn } from '@/components/lib/cn';
import { usePortalContainer } from '@/components/lib/portal-container';
import { AppIcon } from '@/shell/theme/app-icon';
import { useSlideSteps } from '@/shell/use-slide-steps';
import { SETUP_STEPS, shortHeadline } from '@/shell/workspace/setup-steps';

export function SetupGuide({
  organizationName,
  onClose,
}: {
  organizationName: string;
  onClose: () => void;
}) {
  const navigate = useNavigate();
  const container = usePortalContainer();
  const { step, slideClass, run, go } = useSlideSteps(0);
  const current = SETUP_STEPS[step] ?? SETUP_STEPS[0]!;
  const last = step === SETUP_STEPS.length - 1;
  const Illustration = current.illustration;
  const headlineId = 'setup-guide-headline';
  const nextButton = useRef<HTMLButtonElement>(null);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowRight' && step < SETUP_STEPS.length - 1) {
      event.preventDefault();
      go(step + 1);
    } else if (event.key === 'ArrowLeft' && step > 0) {
      event.preventDefault();
      go(step - 1);
    }
  };

  return (
    <DialogPrimitive.Root open onOpenChange={(open) => !open && onClose()}>
      <DialogPrimitive.Portal container={container}>
        <DialogPrimitive.Overlay className="fixed inset-0 z-dialog bg-overlay animate-fade-in" />
        <DialogPrimitive.Content
          aria-labelledby={headlineId}
          aria-describedby={undefined}
          onKeyDown={onKeyDown}
          onOpenAutoFocus={(event) => {
            // Keyboard users start on the way forward, not on the step list.
            event.preventDefault();
            nextButton.current?.focus();
          }}
          className="fixed inset-0 z-dialog flex bg-main text-fg outline-none animate-fade-in"
        >
          <aside className="hidden w-[320px] shrink-0 flex-col gap-8 bg-sidebar px-7 py-8 text-sidebar-text md:flex">
            <div className="flex items-center gap-3">
              <AppIcon size={36} />
              <div>
                <p className="text-[0.9375rem] font-semibold leading-tight">Corvel CRM</p>
                <p className="text-xs text-sidebar-muted">By Nortessa</p>
              </div>
            </div>

            <nav aria-label="Setup steps">
              <ol className="flex flex-col gap-1">
                {SETUP_STEPS.map((item, index) => {
                  const done = index < step;
                  const active = index === step;
                  return (
                    <li key={item.headline}>
                      <button
                        type="button"
                        aria-current={active ? 'step' : undefined}
                        onClick={() => go(index)}
                        className={cn(
                          'flex w-full items-center gap-3 rounded-md px-2.5 py-2 text-left text-sm outline-none transition-colors duration-fast',
                          'text-sidebar-muted hover:bg-sidebar-active hover:text-sidebar-active-text focus-visible:ring-2 focus-visible:ring-focus',
                          active && 'bg-sidebar-active font-medium text-sidebar-active-text',
                        )}
                      >
                        <span
                          className={cn(
                            'grid size-6 shrink-0 place-items-center rounded-full border text-xs font-semibold',
                            done && 'border-accent-strong bg-accent-strong text-accent-contrast',
                            active && 'border-accent text-accent',
                            !done && !active && 'border-sidebar-border',
                          )}
                        >
                          {done ? (
                            <>
                              <Check aria-hidden className="size-3.5" strokeWidth={3} />
                              <span className="sr-only">Done: </span>
                            </>
                          ) : (
                            index + 1
                          )}
                        </span>
                        <span className="min-w-0 truncate">{shortHeadline(item.headline)}</span>
                      </button>
                    </li>
                  );
                })}
              </ol>
            </nav>

            <div className="mt-auto flex flex-col gap-5">
              <div className="flex flex-col gap-2">
                <div
                  role="progressbar"
                  aria-label="Setup progress"
                  aria-valuemin={1}
                  aria-valuemax={SETUP_STEPS.length}
                  aria-valuenow={step + 1}
                  className="h-1.5 overflow-hidden rounded-full bg-sidebar-border"
                >
                  <div
                    className="h-full rounded-full bg-accent transition-[width] duration-base"
                    style={{ width: `${((step + 1) / SETUP_STEPS.length) * 100}%` }}
                  />
                </div>
                <p className="text-xs text-sidebar-muted">
                  {step + 1} of {SETUP_STEPS.length}
                </p>
              </div>
              <button
                type="button"
                onClick={onClose}
                className="self-start rounded-sm text-sm font-medium text-sidebar-muted underline-offset-4 outline-none hover:text-sidebar-active-text hover:underline focus-visible:ring-2 focus-visible:ring-focus"
              >
                Skip setup — explore first
              </button>
            </div>
          </aside>

          <div className="relative flex min-w-0 flex-1 items-center justify-center overflow-y-auto px-8 py-12">
            <DialogPrimitive.Close
              aria-label="Close setup guide"
              className="focus-ring absolute right-5 top-5 grid size-9 place-items-center rounded-md text-muted transition-colors hover:bg-soft hover:text-fg-primary"
            >
              <X aria-hidden className="size-5" />
            </DialogPrimitive.Close>

            <div className="flex w-full max-w-[560px] flex-col gap-7">
              {/* The step's content slides; the buttons stay put, so the focus stays on them. */}
              <div key={run} className={cn('flex flex-col gap-5', slideClass)}>
                <Illustration className="w-[320px]" />
                <p className="text-xs font-semibold uppercase tracking-[0.08em] text-accent-strong dark:text-accent">
                  {current.eyebrow}
                </p>
                {step === 0 ? (
                  <p className="-mb-3 text-base text-fg-secondary">Welcome, {organizationName}.</p>
                ) : null}
                <DialogPrimitive.Title
                  id={headlineId}
                  className="text-[1.75rem] font-semibold leading-tight tracking-[-0.02em] text-heading"
                >
                  {current.headline}
                </DialogPrimitive.Title>
                <p className="text-[0.9375rem] leading-relaxed text-fg-secondary">{current.body}</p>
              </div>

              <div className="flex flex-wrap items-center gap-3">
                <Button
                  variant="primary"
                  size="lg"
                  onClick={() => {
                    onClose();
                    navigate(current.route);
                  }}
                >
                  {current.action}
                  <ArrowRight aria-hidden />
                </Button>
                <div className="ml-auto flex items-center gap-2">
                  {step > 0 ? (
                    <Button variant="ghost" onClick={() => go(step - 1)}>
                      <span aria-hidden>←</span> Back
                    </Button>
                  ) : null}
                  <Button ref={nextButton} onClick={() => (last ? onClose() : go(step + 1))}>
                    {last ? (
                      'Finish setup'
                    ) : (
                      <>
                        Next step <span aria-hidden>→</span>
                      </>
                    )}
                  </Button>
                </div>
              </div>
            </div>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
