// The small animated window beside the landing page's pitch: a shared inbox that is busy
// without anyone touching it. Decorative only, so assistive technology skips it.
import { useEffect, useState } from 'react';
import { cn } from '@/components/lib/cn';
import { BrandMark } from '@/shell/brand/brand-mark';

export const COUNT_UP_MS = 900;
export const HIGHLIGHT_MS = 3_600;
export const TYPING_MS = 1_400;

const conversations = [
  { initial: 'A', name: 'Amina Wanjiku', message: 'Is the blue one back in stock?', time: '09:41' },
  { initial: 'B', name: 'Brian Mutua', message: 'Thank you, order confirmed!', time: '09:38' },
  { initial: 'F', name: 'Faith Chebet', message: 'Can I pay on delivery?', time: '09:32' },
];

const counters = [
  { label: 'Open', value: 24, suffix: '' },
  { label: 'Orders', value: 312, suffix: '' },
  { label: 'Response', value: 2, suffix: 'm' },
];

/** Progress `t` (0…1) of a count-up, eased to slow down at the end. */
export const easeOut = (t: number) => 1 - (1 - t) ** 2;

function useCountUp(): number {
  const [progress, setProgress] = useState(0);
  useEffect(() => {
    let frame = 0;
    const started = performance.now();
    const tick = (now: number) => {
      const t = Math.min(1, (now - started) / COUNT_UP_MS);
      setProgress(easeOut(t));
      if (t < 1) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, []);
  return progress;
}

function useHighlight(): { active: number; typing: boolean } {
  const [active, setActive] = useState(0);
  const [typing, setTyping] = useState(true);
  useEffect(() => {
    const timer = window.setInterval(
      () => setActive((row) => (row + 1) % conversations.length),
      HIGHLIGHT_MS,
    );
    return () => window.clearInterval(timer);
  }, []);
  useEffect(() => {
    // The first customer is still typing at the start of each of their turns.
    if (active !== 0) return;
    setTyping(true);
    const timer = window.setTimeout(() => setTyping(false), TYPING_MS);
    return () => window.clearTimeout(timer);
  }, [active]);
  return { active, typing: active === 0 && typing };
}

function TypingDots() {
  return (
    <span data-testid="typing-dots" className="inline-flex items-center gap-1 py-1">
      {[0, 1, 2].map((dot) => (
        <span
          key={dot}
          className="size-1.5 animate-typing-dot rounded-full bg-accent"
          style={{ animationDelay: `${dot * 160}ms` }}
        />
      ))}
    </span>
  );
}

export function LandingPreview({ className }: { className?: string }) {
  const progress = useCountUp();
  const { active, typing } = useHighlight();

  return (
    <div
      aria-hidden="true"
      data-testid="landing-preview"
      className={cn(
        'w-full max-w-[400px] overflow-hidden rounded-xl border border-line bg-main shadow-lg',
        className,
      )}
    >
      <div className="flex items-center gap-1.5 border-b border-line bg-subtle px-4 py-2.5">
        <span className="size-2.5 rounded-full bg-[#e5675b]" />
        <span className="size-2.5 rounded-full bg-highlight" />
        <span className="size-2.5 rounded-full bg-accent" />
        <span className="ml-3 flex items-center gap-1.5 text-xs font-medium text-fg-secondary">
          <BrandMark size={14} />
          Shared inbox
        </span>
      </div>
      <ul className="flex flex-col gap-1 p-2">
        {conversations.map((row, index) => {
          const highlighted = index === active;
          const rowTyping = index === 0 && typing;
          return (
            <li
              key={row.name}
              data-highlighted={highlighted || undefined}
              className={cn(
                'flex items-center gap-3 rounded-lg px-3 py-2.5 transition-colors duration-base',
                highlighted ? 'bg-accent-soft' : 'bg-transparent',
              )}
            >
              <span
                className={cn(
                  'grid size-9 shrink-0 place-items-center rounded-full text-sm font-semibold transition-colors duration-base',
                  highlighted
                    ? 'bg-accent-strong text-accent-contrast'
                    : 'bg-soft text-fg-secondary',
                )}
              >
                {row.initial}
              </span>
              <span className="min-w-0 flex-1">
                <span className="flex items-baseline justify-between gap-2">
                  <span className="truncate text-sm font-semibold text-fg-primary">{row.name}</span>
                  <span className="text-[0.6875rem] text-muted">{row.time}</span>
                </span>
                <span className="block truncate text-[0.8125rem] text-fg-secondary">
                  {rowTyping ? <TypingDots /> : row.message}
                </span>
              </span>
              {highlighted && !rowTyping ? (
                <span
                  data-testid="row-badge"
                  className="grid size-5 shrink-0 place-items-center rounded-full bg-highlight text-[0.625rem] font-bold text-white"
                >
                  1
                </span>
              ) : null}
            </li>
          );
        })}
      </ul>
      <dl className="grid grid-cols-3 border-t border-line">
        {counters.map((counter) => (
          <div key={counter.label} className="border-l border-line px-4 py-3 first:border-l-0">
            <dt className="text-[0.6875rem] font-medium uppercase tracking-wide text-muted">
              {counter.label}
            </dt>
            <dd className="text-xl font-semibold tabular-nums text-heading">
              {Math.round(counter.value * progress)}
              {counter.suffix}
            </dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
