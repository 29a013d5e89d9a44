// The catalogues the workspace holds, for screens outside this domain.
import { useCataloguesStore } from '@/features/catalogues/slice';
import type { Catalogue } from '@/features/catalogues/types';

/** The catalogues of the last list answer, each as the service last sent it. */
export function useHeldCatalogues(): Catalogue[] {
  return useCataloguesStore((state) => state.catalogues);
}
