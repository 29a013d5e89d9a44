// The templates a message may be sent from: the active ones of the held list, read again each
// time a sender needs them.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { refusalText } from '@/core/api-client';
import { useTemplatesStore } from '@/features/templates/slice';
import type { MessageTemplate } from '@/features/templates/types';

export interface ActiveTemplates {
  templates: MessageTemplate[];
  loading: boolean;
  /** Why the list could not be read; null otherwise. */
  error: string | null;
  reload: () => void;
}

export function useActiveTemplates(): ActiveTemplates {
  const held = useTemplatesStore((state) => state.templates);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const reload = useCallback(() => {
    setLoading(true);
    setError(null);
    useTemplatesStore
      .getState()
      .loadTemplates()
      .then(
        () => setLoading(false),
        (failure: unknown) => {
          setError(refusalText(failure));
          setLoading(false);
        },
      );
  }, []);
  useEffect(reload, [reload]);

  const templates = useMemo(
    () => held.filter((template) => template.status === 'approved_mock'),
    [held],
  );
  return { templates, loading, error, reload };
}
