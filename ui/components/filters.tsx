import { X } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { Button } from './button';
import { Select } from './input';
import { cn } from './lib/cn';

export interface FilterBarProps {
  /** Shows the caption "Filters" before the controls. */
  showCaption?: boolean;
  className?: string;
  children: ReactNode;
}

export function FilterBar({ showCaption = false, className, children }: FilterBarProps) {
  return (
    <div
      role="group"
      aria-label="Table filters"
      className={cn('flex flex-wrap items-end gap-3', className)}
    >
      {showCaption ? (
        <span className="self-center text-xs font-semibold uppercase tracking-wider text-muted">
          Filters
        </span>
      ) : null}
      {children}
    </div>
  );
}

export interface FilterOption {
  value: string;
  label: string;
}

export interface FilterSelectProps {
  label: string;
  value: string;
  options: readonly FilterOption[];
  onChange: (value: string) => void;
  /** The text of the empty first option that means "no restriction". */
  placeholder?: string;
  className?: string;
}

export function FilterSelect({
  label,
  value,
  options,
  onChange,
  placeholder = 'All',
  className,
}: FilterSelectProps) {
  const id = useId();
  return (
    <div className={cn('flex min-w-40 flex-col gap-1', className)}>
      <label htmlFor={id} className="text-xs font-medium text-fg-secondary">
        {label}
      </label>
      <Select id={id} value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">{placeholder}</option>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </Select>
    </div>
  );
}

export interface ClearFiltersButtonProps {
  onClick: () => void;
  disabled?: boolean;
  label?: string;
  className?: string;
}

export function ClearFiltersButton({
  onClick,
  disabled,
  label = 'Clear all filters',
  className,
}: ClearFiltersButtonProps) {
  return (
    <Button
      variant="ghost"
      aria-label={label}
      onClick={onClick}
      disabled={disabled}
      className={cn('text-fg-secondary', className)}
    >
      <X aria-hidden />
      Clear filters
    </Button>
  );
}
