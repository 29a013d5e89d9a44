// The shared canvas of the setup guide's line illustrations: 320 × 200, decorative, drawn
// with the brand tokens so they follow the workspace's light or dark appearance.
import type { ReactNode } from 'react';
import { cn } from '@/components/lib/cn';

export interface IllustrationProps {
  className?: string;
}

/** Stroke and fill classes shared by every illustration. */
export const ink = {
  line: 'fill-none stroke-accent [stroke-linecap:round] [stroke-linejoin:round]',
  soft: 'fill-none stroke-line-strong [stroke-linecap:round] [stroke-linejoin:round]',
  gold: 'fill-none stroke-highlight [stroke-linecap:round] [stroke-linejoin:round]',
  card: 'fill-raised stroke-accent [stroke-linejoin:round]',
  paper: 'fill-raised stroke-line-strong [stroke-linejoin:round]',
  tint: 'fill-accent-soft',
  solid: 'fill-accent',
  goldFill: 'fill-highlight',
  white: 'fill-none stroke-accent-contrast [stroke-linecap:round] [stroke-linejoin:round]',
} as const;

export function IllustrationFrame({
  className,
  children,
}: IllustrationProps & { children: ReactNode }) {
  return (
    <svg
      viewBox="0 0 320 200"
      width="320"
      height="200"
      aria-hidden="true"
      focusable="false"
      className={cn('h-auto max-w-full', className)}
    >
      <rect x="1" y="1" width="318" height="198" rx="18" className="fill-accent-soft/60" />
      {/* A faint dot grid gives the line drawing a surface to sit on. */}
      <g className="fill-accent/20">
        {Array.from({ length: 7 }, (_, row) =>
          Array.from({ length: 12 }, (_, col) => (
            <circle key={`${row}-${col}`} cx={28 + col * 24} cy={28 + row * 24} r="1.2" />
          )),
        )}
      </g>
      {children}
    </svg>
  );
}
