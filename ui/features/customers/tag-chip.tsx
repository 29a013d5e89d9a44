import type { CSSProperties, ReactNode } from 'react';
import { cn } from '@/components/lib/cn';

/** A tint of the tag's colour; pair it with `tagInk` for the text. */
export function tagTint(color: string): CSSProperties {
  return {
    '--tag': color,
    backgroundColor: `color-mix(in srgb, ${color} 14%, transparent)`,
    borderColor: `color-mix(in srgb, ${color} 30%, transparent)`,
  } as CSSProperties;
}

/**
 * Text in the tag's hue on its tint. People pick any colour for a tag, so the lightness is held
 * where every colour reads at 4.5:1 on the tint: at most 34 in light, at least 69 in dark.
 */
export const tagInk =
  'text-[color:lch(from_var(--tag)_min(l,34)_c_h)] dark:text-[color:lch(from_var(--tag)_max(l,69)_c_h)]';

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
        tagInk,
        className,
      )}
    >
      {children}
    </span>
  );
}
