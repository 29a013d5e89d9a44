import { Lock } from 'lucide-react';

export interface AccessRestrictedStateProps {
  /** The permission the section needs; named in the explanation when given. */
  permissionKey?: string;
}

/** Shown in place of a section the signed-in user may not see. */
export function AccessRestrictedState({ permissionKey }: AccessRestrictedStateProps) {
  return (
    <section className="flex flex-col items-center justify-center gap-3 px-6 py-16 text-center">
      <Lock aria-hidden="true" className="h-8 w-8 opacity-60" />
      <h2 className="text-lg font-semibold">Access restricted</h2>
      <p className="max-w-md text-sm opacity-80">
        {permissionKey
          ? `You need the "${permissionKey}" permission to view this section.`
          : "You don't have permission to view this section."}
      </p>
    </section>
  );
}
