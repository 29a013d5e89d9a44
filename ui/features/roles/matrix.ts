// The permission matrix's rules, pure so the editor dialog and the role detail agree on them:
// a group's tick state, and what ticking a group or a key does to the working set.
import type { PermissionGroup } from '@/core/permissions';

export type GroupState = 'all' | 'some' | 'none';

export function groupState(group: PermissionGroup, working: readonly string[]): GroupState {
  const held = group.keys.filter((key) => working.includes(key)).length;
  if (held === 0) return 'none';
  return held === group.keys.length ? 'all' : 'some';
}

/**
 * Ticking a group's header: a whole group is taken away; otherwise only the missing keys are
 * added, after the keys already held and in catalogue order, so no key appears twice.
 */
export function toggleGroup(working: readonly string[], group: PermissionGroup): string[] {
  const keys: readonly string[] = group.keys;
  if (groupState(group, working) === 'all') return working.filter((key) => !keys.includes(key));
  return [...working, ...keys.filter((key) => !working.includes(key))];
}

/** A key is taken away, or added at the end. */
export function toggleKey(working: readonly string[], key: string): string[] {
  return working.includes(key) ? working.filter((held) => held !== key) : [...working, key];
}
