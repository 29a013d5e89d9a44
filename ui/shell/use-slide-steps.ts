// Step-by-step screens (registration, setup guide) slide their content between steps: out to
// the left and in from the right going forward, the other way going back. The content swaps
// at the halfway mark, while it is invisible.
import { useCallback, useEffect, useRef, useState } from 'react';

export const SLIDE_MS = 160;

export type SlideDirection = 'forward' | 'back';

export interface SlideSteps {
  /** The step on screen. */
  step: number;
  /** Class of the sliding container; restart the animation by keying it with `run`. */
  slideClass: string;
  run: number;
  /** Goes to another step; a move during a slide takes over from it. */
  go(next: number): void;
}

export function useSlideSteps(initial = 0): SlideSteps {
  const [step, setStep] = useState(initial);
  const [motion, setMotion] = useState<{ direction: SlideDirection; run: number } | null>(null);
  const current = useRef(initial);
  const timers = useRef<number[]>([]);

  useEffect(
    () => () => {
      for (const timer of timers.current) window.clearTimeout(timer);
    },
    [],
  );

  const go = useCallback((next: number) => {
    if (next === current.current) return;
    const direction: SlideDirection = next > current.current ? 'forward' : 'back';
    current.current = next;
    for (const timer of timers.current) window.clearTimeout(timer);
    setMotion((previous) => ({ direction, run: (previous?.run ?? 0) + 1 }));
    timers.current = [window.setTimeout(() => setStep(next), SLIDE_MS / 2)];
  }, []);

  const slideClass =
    motion === null
      ? ''
      : motion.direction === 'forward'
        ? 'animate-slide-forward'
        : 'animate-slide-back';
  return { step, slideClass, run: motion?.run ?? 0, go };
}
