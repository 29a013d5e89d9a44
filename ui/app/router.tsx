import { createHashRouter } from 'react-router-dom';
import { appRoutes } from '@/app/routes';
import { hearAddressChangesFirst } from '@/core/address-changes';

// Adopt the next major version's behaviour now, so moving to it changes nothing.
export const routerFuture = {
  v7_relativeSplatPath: true,
  v7_fetcherPersist: true,
  v7_normalizeFormMethod: true,
  v7_partialHydration: true,
  v7_skipActionErrorRevalidation: true,
} as const;

/** Routes live in the fragment: the host serves one page, and a reload keeps the route. */
export function createAppRouter() {
  hearAddressChangesFirst();
  return createHashRouter(appRoutes, { future: routerFuture });
}
