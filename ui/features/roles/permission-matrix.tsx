// The permission matrix: every catalogue group in catalogue order, each with a tri-state header
// and its keys. It edits a working set it is given; saving is its owner's business.
import { memo, useCallback, useId, useRef } from 'react';
import { Checkbox } from '@/components/checkbox';
import { cn } from '@/components/lib/cn';
import { StatusBadge } from '@/components/status-badge';
import {
  isHighRiskPermission,
  permissionLabel,
  PERMISSION_GROUPS,
  type PermissionGroup,
} from '@/core/permissions';
import { groupState, toggleGroup, toggleKey } from '@/features/roles/matrix';

export interface PermissionMatrixProps {
  value: readonly string[];
  onChange: (next: string[]) => void;
  /** Read-only: every tick box is shown but none can change. */
  disabled?: boolean;
}

/**
 * Memoised, and each group redraws only when its own keys change: typing a role's name or
 * ticking one box must not redraw a hundred tick boxes.
 */
export const PermissionMatrix = memo(function PermissionMatrix({
  value,
  onChange,
  disabled = false,
}: PermissionMatrixProps) {
  // Groups that did not redraw still act on the set as it is now.
  const latest = useRef(value);
  latest.current = value;
  const onGroup = useCallback(
    (group: PermissionGroup) => onChange(toggleGroup(latest.current, group)),
    [onChange],
  );
  const onKey = useCallback((key: string) => onChange(toggleKey(latest.current, key)), [onChange]);
  return (
    <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
      {PERMISSION_GROUPS.map((group) => (
        <MatrixGroup
          key={group.label}
          group={group}
          held={heldOf(group, value)}
          onGroup={onGroup}
          onKey={onKey}
          disabled={disabled}
        />
      ))}
    </div>
  );
});

/** The group's keys in the set, as one text: equal texts mean nothing to redraw. */
const heldOf = (group: PermissionGroup, value: readonly string[]) =>
  group.keys.filter((key) => value.includes(key)).join(' ');

const MatrixGroup = memo(function MatrixGroup({
  group,
  held,
  onGroup,
  onKey,
  disabled,
}: {
  group: PermissionGroup;
  held: string;
  onGroup: (group: PermissionGroup) => void;
  onKey: (key: string) => void;
  disabled: boolean;
}) {
  const id = useId();
  const value = held === '' ? [] : held.split(' ');
  const state = groupState(group, value);
  return (
    <div
      role="group"
      aria-labelledby={`${id}-label`}
      className="flex flex-col gap-2 rounded-lg border border-line bg-main p-3"
    >
      <div className="flex items-center gap-2 border-b border-line pb-2">
        <Checkbox
          id={`${id}-all`}
          aria-label={`Select all ${group.label} permissions`}
          checked={state === 'all' ? true : state === 'some' ? 'indeterminate' : false}
          disabled={disabled}
          onCheckedChange={() => onGroup(group)}
        />
        <label
          id={`${id}-label`}
          htmlFor={`${id}-all`}
          className="text-sm font-semibold text-heading"
        >
          {group.label}
        </label>
      </div>
      <ul className="flex flex-col gap-1.5">
        {group.keys.map((key) => {
          const risky = isHighRiskPermission(key);
          return (
            <li
              key={key}
              className={cn('flex items-center gap-2', risky && 'permission-high-risk')}
            >
              <Checkbox
                id={`${id}-${key}`}
                checked={value.includes(key)}
                disabled={disabled}
                onCheckedChange={() => onKey(key)}
              />
              <label
                htmlFor={`${id}-${key}`}
                className="min-w-0 flex-1 text-sm text-fg"
                title={key}
              >
                {permissionLabel(key)}
              </label>
              {risky ? (
                <StatusBadge status="error" tone="error" label="High risk" size="sm" />
              ) : null}
            </li>
          );
        })}
      </ul>
    </div>
  );
});
