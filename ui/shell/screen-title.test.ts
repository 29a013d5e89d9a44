import { matchRoutes } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { appRoutes } from '@/shell/routes';
import { screenTitle } from '@/shell/screen-title';

const titleAt = (pathname: string) =>
  screenTitle((matchRoutes(appRoutes, pathname) ?? []).map(({ route }) => route));

describe('the top bar title', () => {
  it.each([
    ['/app/dashboard', 'Dashboard'],
    ['/app/inbox/conv-7', 'Inbox'],
    ['/app/customers', 'Customers'],
    ['/app/customers/c-9', 'Customer detail'],
    ['/app/broadcasts/new', 'New broadcast'],
    ['/app/broadcasts/b-2', 'Broadcast detail'],
    ['/app/settings/security', 'Settings'],
    // Screens that no sidebar item names.
    ['/app/audit', 'Audit log'],
    ['/app/audit/e-1', 'Audit event'],
    ['/app/templates', 'Templates'],
    ['/app/segments', 'Segments'],
    ['/app/roles', 'Roles'],
    ['/app/roles/r-1', 'Role detail'],
    ['/app/teams', 'Page not found'],
    ['/app/customers/c-9/extra', 'Page not found'],
  ])('%s reads %s', (pathname, title) => {
    expect(titleAt(pathname)).toBe(title);
  });

  it('names every workspace route', () => {
    const workspace = appRoutes[0]?.children?.find((route) => route.path === '/app');
    const unnamed = (workspace?.children ?? [])
      .filter((route) => !route.index && route.path !== 'settings')
      .filter((route) => screenTitle([route]) === '')
      .map((route) => route.path);
    expect(unnamed).toEqual([]);
  });

  it('takes the deepest title and ignores handles without one', () => {
    expect(screenTitle([{ handle: { title: 'Outer' } }, { handle: { title: 'Inner' } }])).toBe(
      'Inner',
    );
    expect(screenTitle([{ handle: { title: 'Outer' } }, { handle: { crumb: 1 } }, {}])).toBe(
      'Outer',
    );
    expect(screenTitle([])).toBe('');
  });
});
