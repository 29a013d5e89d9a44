// A settings form's values: they start from the held record and start again whenever the held
// record changes (a load, a save), so a saved answer resets every open form. With `keepEdits`
// a form follows the held record only until the person edits it.
import { useState } from 'react';
import { Button } from '@/components/button';

export interface HeldForm<T> {
  values: T;
  changed: boolean;
  set<K extends keyof T>(field: K, value: T[K]): void;
  /** Back to the held values, unchanged. */
  reset(): void;
  /** The values are what is held now (a save of them succeeded). */
  markUnchanged(): void;
}

export function useHeldForm<T>(
  held: unknown,
  start: () => T,
  { keepEdits = false }: { keepEdits?: boolean } = {},
): HeldForm<T> {
  const [values, setValues] = useState(start);
  const [changed, setChanged] = useState(false);
  const [seen, setSeen] = useState(held);
  if (seen !== held) {
    setSeen(held);
    if (!(keepEdits && changed)) {
      setValues(start());
      setChanged(false);
    }
  }
  return {
    values,
    changed,
    markUnchanged: () => setChanged(false),
    set: (field, value) => {
      setValues((current) => ({ ...current, [field]: value }));
      setChanged(true);
    },
    reset: () => {
      setValues(start());
      setChanged(false);
    },
  };
}

/** A section's save button: "Saving..." and disabled while any settings save runs. */
export function SaveButton({
  label,
  saving,
  disabled = false,
}: {
  label: string;
  saving: boolean;
  disabled?: boolean;
}) {
  return (
    <Button type="submit" variant="primary" disabled={saving || disabled}>
      {saving ? 'Saving...' : label}
    </Button>
  );
}
