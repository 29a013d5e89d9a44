import type { CSSProperties, ReactNode } from 'react';
import { cn } from '@/components/lib/cn';

/** Text in the tag's colour on a tint of it; readable in both appearances. */
export function tagTint(color: string): CSSProperties {
  return {
    color: `color-mix(in srgb, ${color} 78%, var(--color-text-primary, currentColor))`,
    backgroundColor: `color-mix(in srgb, ${color} 14%, transparent)`,
    borderColor: `color-mix(in srgb, ${color} 30%, transparent)`,
  };
}

export function TagChip({
  color,
  children,
  className,
}: {
  color: string;
  children: ReactNode;
  className?: string;
}) {
  return (
    <span
      style={tagTint(color)}
      className={cn(
        'inline-flex max-w-40 items-center truncate rounded-full border px-2 py-0.5 text-xs font-medium leading-4',
        className,
      )}
    >
      {children}
    </span>
  );
}
