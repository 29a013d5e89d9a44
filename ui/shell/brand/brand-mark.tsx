// The Corvel mark drawn inline: the open "C" of a conversation with its speech tail and the
// gold dot of a reply on its way, on the dark brand square. Crisp at any size, and usable
// where the raster application icon would be too heavy (bubbles, illustrations).
import { useId } from 'react';

export interface BrandMarkProps {
  size?: number;
  className?: string;
  /** Draw the mark without its square, for dark surfaces of our own. */
  bare?: boolean;
}

export function BrandMark({ size = 28, className, bare = false }: BrandMarkProps) {
  // React's ids carry punctuation that a url(#…) reference would have to escape.
  const gradient = `brand-mark-${useId().replace(/[^\w-]/g, '')}`;
  return (
    <svg
      viewBox="0 0 1024 1024"
      width={size}
      height={size}
      className={className}
      aria-hidden="true"
      focusable="false"
    >
      <defs>
        <linearGradient
          id={gradient}
          gradientUnits="userSpaceOnUse"
          x1="0"
          y1="190"
          x2="0"
          y2="842"
        >
          <stop offset="0" stopColor="#3fcf86" />
          <stop offset="1" stopColor="#1fa463" />
        </linearGradient>
      </defs>
      {bare ? null : <rect width="1024" height="1024" rx="225" fill="#071713" />}
      <path d="M300 640 L226 842 L430 762 Z" fill={`url(#${gradient})`} />
      <path
        d="M688.8 323.2 A250 250 0 1 0 688.8 676.8"
        fill="none"
        stroke={`url(#${gradient})`}
        strokeWidth="124"
        strokeLinecap="round"
      />
      <circle cx="768" cy="500" r="62" fill="#d99a14" />
    </svg>
  );
}
