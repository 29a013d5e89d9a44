import { IllustrationFrame, ink, type IllustrationProps } from './frame';

/** Three products on a catalogue shelf, one tagged with its price. */
export function CatalogueIllustration({ className }: IllustrationProps) {
  return (
    <IllustrationFrame className={className}>
      <path d="M36 160 h248" strokeWidth="2.5" className={ink.soft} />

      {/* A boxed item. */}
      <rect x="46" y="58" width="70" height="86" rx="12" strokeWidth="2.5" className={ink.card} />
      <path d="M62 84 l19 -10 19 10 v22 l-19 10 -19 -10z" strokeWidth="2.5" className={ink.line} />
      <path d="M62 84 l19 10 19 -10 M81 94 v22" strokeWidth="2" className={ink.line} />
      <path d="M60 130 h30" strokeWidth="2.5" className={ink.soft} />

      {/* A bottle: the featured item, raised. */}
      <rect x="126" y="42" width="70" height="102" rx="12" strokeWidth="2.5" className={ink.card} />
      <rect x="152" y="56" width="16" height="10" rx="3" className={ink.tint} />
      <path
        d="M154 66 v8 c-8 4 -10 10 -10 16 v24 h32 v-24 c0 -6 -2 -12 -10 -16 v-8"
        strokeWidth="2.5"
        className={ink.line}
      />
      <path d="M144 102 h32" strokeWidth="2" className={ink.line} />
      <path d="M140 130 h42" strokeWidth="2.5" className={ink.soft} />

      {/* A shirt. */}
      <rect x="206" y="58" width="70" height="86" rx="12" strokeWidth="2.5" className={ink.card} />
      <path
        d="M228 76 l-10 8 6 8 4 -3 v25 h24 v-25 l4 3 6 -8 -10 -8 c-2 5 -6 7 -12 7 s-10 -2 -12 -7z"
        strokeWidth="2.5"
        className={ink.line}
      />
      <path d="M220 130 h30" strokeWidth="2.5" className={ink.soft} />

      {/* The price tag. */}
      <path d="M182 30 h38 l10 10 -10 10 h-38z" className="fill-highlight" />
      <circle cx="189" cy="40" r="3" className="fill-raised" />
      <path d="M198 40 h16" strokeWidth="2.5" className={ink.white} />
    </IllustrationFrame>
  );
}
