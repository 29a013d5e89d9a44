import { IllustrationFrame, ink, type IllustrationProps } from './frame';

/** A phone's WhatsApp chat linked to the workspace, the link confirmed. */
export function ConnectIllustration({ className }: IllustrationProps) {
  return (
    <IllustrationFrame className={className}>
      {/* The phone with its conversation. */}
      <rect x="46" y="28" width="84" height="146" rx="14" strokeWidth="2.5" className={ink.card} />
      <path d="M76 40 h24" strokeWidth="2.5" className={ink.soft} />
      <rect x="56" y="56" width="50" height="18" rx="9" strokeWidth="2" className={ink.paper} />
      <rect x="70" y="82" width="50" height="18" rx="9" className={ink.solid} />
      <path d="M80 91 h26" strokeWidth="2" className={ink.white} />
      <rect x="56" y="108" width="38" height="18" rx="9" strokeWidth="2" className={ink.paper} />
      <circle cx="66" cy="117" r="1.8" className={ink.solid} />
      <circle cx="74" cy="117" r="1.8" className={ink.solid} />
      <circle cx="82" cy="117" r="1.8" className={ink.solid} />
      <path d="M78 162 h20" strokeWidth="2.5" className={ink.soft} />

      {/* The link between number and workspace. */}
      <path
        d="M134 101 C 156 101, 166 101, 192 101"
        strokeWidth="2.5"
        strokeDasharray="6 6"
        className={ink.gold}
      />
      <circle cx="134" cy="101" r="4" className={ink.goldFill} />
      <circle cx="192" cy="101" r="4" className={ink.goldFill} />
      <path
        d="M150 66 a14 14 0 1 1 6 11.5 l-8 3 3-7.5 a14 14 0 0 1 -1-7z"
        strokeWidth="2.5"
        className={ink.card}
      />
      <path d="M158 66 h12 M158 72 h8" strokeWidth="2" className={ink.line} />

      {/* The workspace window. */}
      <rect x="196" y="50" width="98" height="100" rx="12" strokeWidth="2.5" className={ink.card} />
      <path d="M196 70 h98" strokeWidth="2" className={ink.line} />
      <circle cx="208" cy="60" r="2.5" className={ink.solid} />
      <circle cx="217" cy="60" r="2.5" className={ink.goldFill} />
      <circle cx="226" cy="60" r="2.5" className="fill-line-strong" />
      <circle cx="214" cy="88" r="7" className={ink.tint} />
      <path d="M228 85 h44 M228 92 h28" strokeWidth="2.5" className={ink.soft} />
      <circle cx="214" cy="114" r="7" className={ink.tint} />
      <path d="M228 111 h50 M228 118 h34" strokeWidth="2.5" className={ink.soft} />
      <path d="M208 136 h60" strokeWidth="2.5" className={ink.line} />

      <circle cx="290" cy="54" r="15" className={ink.solid} />
      <path d="M283 54 l5 5 9-10" strokeWidth="3" className={ink.white} />
    </IllustrationFrame>
  );
}
