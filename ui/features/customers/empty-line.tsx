import type { ReactNode } from 'react';

/** What a detail card says in place of a list it has nothing for. */
export function EmptyLine({ children }: { children: ReactNode }) {
  return <p className="text-sm text-fg-secondary">{children}</p>;
}
