import { IllustrationFrame, ink, type IllustrationProps } from './frame';

function Person({ x, y, r, lead = false }: { x: number; y: number; r: number; lead?: boolean }) {
  return (
    <g>
      <circle
        cx={x}
        cy={y}
        r={r}
        strokeWidth="2.5"
        className={lead ? 'fill-accent-soft stroke-accent' : ink.card}
      />
      <circle cx={x} cy={y - r * 0.22} r={r * 0.3} strokeWidth="2.5" className={ink.line} />
      <path
        d={`M${x - r * 0.55} ${y + r * 0.55} a${r * 0.55} ${r * 0.45} 0 0 1 ${r * 1.1} 0`}
        strokeWidth="2.5"
        className={ink.line}
      />
    </g>
  );
}

/** The owner at the centre with agents around, each with a role. */
export function TeamIllustration({ className }: IllustrationProps) {
  return (
    <IllustrationFrame className={className}>
      <path
        d="M160 96 L84 64 M160 96 L236 64 M160 96 L92 150 M160 96 L228 150"
        strokeWidth="2"
        strokeDasharray="5 6"
        className={ink.gold}
      />

      <Person x={84} y={64} r={22} />
      <Person x={236} y={64} r={22} />
      <Person x={92} y={150} r={20} />
      <Person x={228} y={150} r={20} />
      <Person x={160} y={96} r={32} lead />

      {/* Role badges. */}
      <rect x="134" y="136" width="52" height="18" rx="9" className={ink.solid} />
      <path d="M146 145 h28" strokeWidth="2.5" className={ink.white} />
      <rect x="60" y="92" width="48" height="14" rx="7" strokeWidth="2" className={ink.paper} />
      <path d="M70 99 h28" strokeWidth="2" className={ink.soft} />
      <rect x="212" y="92" width="48" height="14" rx="7" strokeWidth="2" className={ink.paper} />
      <path d="M222 99 h28" strokeWidth="2" className={ink.soft} />

      <circle cx="270" cy="118" r="13" className="fill-highlight" />
      <path d="M270 111 v14 M263 118 h14" strokeWidth="3" className={ink.white} />
    </IllustrationFrame>
  );
}
