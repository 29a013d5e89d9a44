import { Search, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { controlClasses } from './input';
import { cn } from './lib/cn';

export interface SearchFieldProps {
  /** The owner's current search text. */
  value: string;
  /** Called with the text once typing has paused, and at once when cleared. */
  onChange: (value: string) => void;
  label?: string;
  placeholder?: string;
  /** How long typing must pause before the text is reported. */
  debounceMs?: number;
  className?: string;
}

export function SearchField({
  value,
  onChange,
  label = 'Search',
  placeholder = 'Search…',
  debounceMs = 300,
  className,
}: SearchFieldProps) {
  const [text, setText] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const inputRef = useRef<HTMLInputElement>(null);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  // Follow the owner when its value changes from outside (back button, "Clear filters"), and
  // drop any report still waiting: it would undo that change. Owners trim the text, so a
  // trailing blank the user is still typing is not an outside change.
  const [seenValue, setSeenValue] = useState(value);
  if (value !== seenValue) {
    setSeenValue(value);
    if (value.trim() !== text.trim()) {
      clearTimeout(timer.current);
      setText(value);
    }
  }

  useEffect(() => () => clearTimeout(timer.current), []);

  const report = (next: string) => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => onChangeRef.current(next), debounceMs);
  };

  const clear = () => {
    clearTimeout(timer.current);
    setText('');
    onChangeRef.current('');
    inputRef.current?.focus();
  };

  return (
    <div className={cn('relative w-full min-w-48 sm:w-72', className)}>
      <Search
        aria-hidden
        className="pointer-events-none absolute left-3 top-1/2 size-4 -translate-y-1/2 text-muted"
      />
      <input
        ref={inputRef}
        type="search"
        aria-label={label}
        placeholder={placeholder}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          report(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape' && text) {
            event.preventDefault();
            clear();
          }
        }}
        className={cn(
          controlClasses,
          'h-control pl-9 pr-9 [&::-webkit-search-cancel-button]:hidden',
        )}
      />
      {text ? (
        <button
          type="button"
          aria-label="Clear search"
          onClick={clear}
          className="focus-ring absolute right-1.5 top-1/2 grid size-6 -translate-y-1/2 place-items-center rounded-sm text-muted transition-colors hover:bg-soft hover:text-fg-primary"
        >
          <X aria-hidden className="size-3.5" />
        </button>
      ) : null}
    </div>
  );
}
