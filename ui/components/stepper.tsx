// Where the user is in a run of steps (registration, the setup guide): the steps themselves,
// drawn on the dark side panel, and a progress bar with its count.
import { Check } from 'lucide-react';
import { cn } from './lib/cn';

export interface StepperStep {
  id: string;
  /** The step's name as the list shows it and a screen reader reads it. */
  label: string;
}

interface StepperBase {
  steps: readonly StepperStep[];
  /** Index of the step on screen; those before it count as done. */
  current: number;
  /** Names the list for assistive technology. */
  label: string;
}

export type StepperProps =
  /** A row of dots that only shows the position; each step is named for screen readers. */
  | (StepperBase & { variant: 'dots' })
  /** The steps as a numbered list of buttons, done ones ticked, for jumping between them. */
  | (StepperBase & { variant: 'list'; onSelect: (index: number) => void });

export function Stepper(props: StepperProps) {
  const { steps, current, label } = props;
  if (props.variant === 'dots') {
    return (
      <ol aria-label={label} className="flex items-center gap-2">
        {steps.map((item, index) => {
          const state = index < current ? ' (complete)' : index === current ? ' (current)' : '';
          return (
            <li key={item.id}>
              <span
                aria-hidden
                className={cn(
                  'block h-2 rounded-full transition-all duration-base',
                  index === current ? 'w-7 bg-accent' : 'w-2',
                  index < current && 'bg-accent/70',
                  index > current && 'bg-sidebar-border',
                )}
              />
              <span className="sr-only">{`Step ${index + 1}: ${item.label}${state}`}</span>
            </li>
          );
        })}
      </ol>
    );
  }
  const { onSelect } = props;
  return (
    <nav aria-label={label}>
      <ol className="flex flex-col gap-1">
        {steps.map((item, index) => {
          const done = index < current;
          const active = index === current;
          return (
            <li key={item.id}>
              <button
                type="button"
                aria-current={active ? 'step' : undefined}
                onClick={() => onSelect(index)}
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
                <span className="min-w-0 truncate">{item.label}</span>
              </button>
            </li>
          );
        })}
      </ol>
    </nav>
  );
}

export interface StepProgressProps {
  /** Index of the step on screen. */
  current: number;
  total: number;
  /** Names the bar for assistive technology. */
  label: string;
  /**
   * `page`: on the light page, the count beside the bar ("2 / 4"). `sidebar`: on the dark
   * side panel, the count under it ("2 of 5").
   */
  surface: 'page' | 'sidebar';
}

export function StepProgress({ current, total, label, surface }: StepProgressProps) {
  const position = current + 1;
  const onPage = surface === 'page';
  return (
    <div className={onPage ? 'flex items-center gap-3' : 'flex flex-col gap-2'}>
      <div
        role="progressbar"
        aria-label={label}
        aria-valuemin={1}
        aria-valuemax={total}
        aria-valuenow={position}
        aria-valuetext={`Step ${position} of ${total}`}
        className={cn(
          'h-1.5 overflow-hidden rounded-full',
          onPage ? 'flex-1 bg-soft' : 'bg-sidebar-border',
        )}
      >
        <div
          className="h-full rounded-full bg-accent transition-[width] duration-base"
          style={{ width: `${(position / total) * 100}%` }}
        />
      </div>
      {onPage ? (
        <span className="text-xs font-medium tabular-nums text-fg-secondary">
          {position} / {total}
        </span>
      ) : (
        <p className="text-xs text-sidebar-muted">
          {position} of {total}
        </p>
      )}
    </div>
  );
}
