import { IllustrationFrame, ink, type IllustrationProps } from './frame';

function Delivered({
  x,
  y,
  width,
  read = false,
}: {
  x: number;
  y: number;
  width: number;
  read?: boolean;
}) {
  return (
    <g>
      <rect x={x} y={y} width={width} height="30" rx="12" strokeWidth="2.5" className={ink.card} />
      <path d={`M${x + 12} ${y + 12} h${width - 44}`} strokeWidth="2.5" className={ink.soft} />
      <path d={`M${x + 12} ${y + 20} h${width - 60}`} strokeWidth="2" className={ink.soft} />
      <path
        d={`M${x + width - 26} ${y + 16} l3 3 6 -7 M${x + width - 19} ${y + 16} l3 3 6 -7`}
        strokeWidth="2"
        className={read ? ink.line : ink.soft}
      />
    </g>
  );
}

/** One message going out to many customers, ticks coming back. */
export function BroadcastIllustration({ className }: IllustrationProps) {
  return (
    <IllustrationFrame className={className}>
      {/* The megaphone. */}
      <path
        d="M48 88 h18 l50 -30 v84 l-50 -30 h-18 a6 6 0 0 1 -6 -6 v-12 a6 6 0 0 1 6 -6z"
        strokeWidth="2.5"
        className={ink.card}
      />
      <path d="M56 112 l8 26 h12 l-6 -24" strokeWidth="2.5" className={ink.line} />
      <rect x="116" y="82" width="8" height="36" rx="4" className={ink.solid} />

      {/* Its reach. */}
      <path d="M136 84 a22 22 0 0 1 0 32" strokeWidth="2.5" className={ink.gold} />
      <path d="M146 72 a36 36 0 0 1 0 56" strokeWidth="2.5" className={ink.gold} />
      <path
        d="M156 60 a50 50 0 0 1 0 80"
        strokeWidth="2.5"
        strokeDasharray="5 6"
        className={ink.gold}
      />

      <Delivered x={182} y={36} width={104} read />
      <Delivered x={196} y={86} width={96} read />
      <Delivered x={182} y={136} width={104} />
    </IllustrationFrame>
  );
}
