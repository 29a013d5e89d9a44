// How the sidebar reads the navigation items the features declare.
import type { NavGroup, NavItem } from '@/core/workspace';

const startsWithRoute = (pathname: string, route: string) =>
  pathname === route || pathname.startsWith(`${route}/`);

export function isNavItemActive(item: NavItem, pathname: string): boolean {
  return [item.route, ...(item.alsoActiveOn ?? [])].some((route) =>
    startsWithRoute(pathname, route),
  );
}

export interface NavSection {
  group: NavGroup;
  items: NavItem[];
}

/** Consecutive items of one group form a section headed by the group's name. */
export function navSections(items: readonly NavItem[]): NavSection[] {
  const sections: NavSection[] = [];
  for (const item of items) {
    const last = sections.at(-1);
    if (last && last.group === item.group) last.items.push(item);
    else sections.push({ group: item.group, items: [item] });
  }
  return sections;
}
