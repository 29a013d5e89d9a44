import { IllustrationFrame, ink, type IllustrationProps } from './frame';

/** A stack of customer profiles, the top one with its history and tags. */
export function CustomersIllustration({ className }: IllustrationProps) {
  return (
    <IllustrationFrame className={className}>
      <rect x="104" y="26" width="170" height="112" rx="14" strokeWidth="2" className={ink.paper} />
      <rect x="88" y="38" width="176" height="116" rx="14" strokeWidth="2" className={ink.paper} />

      <rect x="64" y="52" width="184" height="122" rx="14" strokeWidth="2.5" className={ink.card} />
      <circle
        cx="102"
        cy="92"
        r="22"
        strokeWidth="2.5"
        className="fill-accent-soft stroke-accent"
      />
      <circle cx="102" cy="86" r="7.5" strokeWidth="2.5" className={ink.line} />
      <path d="M89 105 a14 12 0 0 1 26 0" strokeWidth="2.5" className={ink.line} />
      <path d="M136 82 h82" strokeWidth="4" className={ink.line} />
      <path d="M136 96 h58" strokeWidth="2.5" className={ink.soft} />
      <path d="M136 108 h70" strokeWidth="2.5" className={ink.soft} />
      <path d="M80 128 h152" strokeWidth="2" className={ink.soft} />

      <rect x="80" y="140" width="46" height="18" rx="9" strokeWidth="2" className={ink.gold} />
      <path d="M92 149 h22" strokeWidth="2" className={ink.gold} />
      <rect x="134" y="140" width="58" height="18" rx="9" className={ink.tint} />
      <path d="M146 149 h34" strokeWidth="2" className={ink.line} />
      <rect x="200" y="140" width="32" height="18" rx="9" strokeWidth="2" className={ink.soft} />

      {/* A new conversation adds a profile by itself. */}
      <circle cx="262" cy="62" r="17" className={ink.solid} />
      <path d="M262 54 v16 M254 62 h16" strokeWidth="3" className={ink.white} />
      <path
        d="M34 150 c10 -6 18 -6 26 -2"
        strokeWidth="2.5"
        strokeDasharray="4 6"
        className={ink.gold}
      />
    </IllustrationFrame>
  );
}
