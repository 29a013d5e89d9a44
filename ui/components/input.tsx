import { ChevronDown } from 'lucide-react';
import {
  forwardRef,
  type InputHTMLAttributes,
  type SelectHTMLAttributes,
  type TextareaHTMLAttributes,
} from 'react';
import { cn } from './lib/cn';

/** The look shared by text inputs, text areas and selects, including the invalid state. */
export const controlClasses = cn(
  'focus-ring w-full rounded-md border border-line-strong bg-main text-sm text-fg-primary shadow-sm',
  'transition-[border-color,box-shadow] duration-fast placeholder:text-muted',
  'hover:border-muted/60 focus-visible:border-focus',
  'disabled:cursor-not-allowed disabled:bg-soft disabled:text-muted',
  'aria-[invalid=true]:border-danger aria-[invalid=true]:focus-visible:ring-danger/40',
);

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(
  ({ className, type = 'text', ...props }, ref) => (
    <input
      ref={ref}
      type={type}
      className={cn(controlClasses, 'h-control px-3', className)}
      {...props}
    />
  ),
);
Input.displayName = 'Input';

export const Textarea = forwardRef<
  HTMLTextAreaElement,
  TextareaHTMLAttributes<HTMLTextAreaElement>
>(({ className, ...props }, ref) => (
  <textarea
    ref={ref}
    className={cn(
      controlClasses,
      'block min-h-[80px] resize-y px-3 py-2 leading-relaxed',
      className,
    )}
    {...props}
  />
));
Textarea.displayName = 'Textarea';

/**
 * A native select in the house look. Native, because the empty "All" option of the filters is
 * a real value and because it behaves like every other select of the platform by keyboard.
 */
export const Select = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(
  ({ className, children, ...props }, ref) => (
    <span className={cn('relative inline-flex w-full', className)}>
      <select
        ref={ref}
        className={cn(controlClasses, 'h-control cursor-pointer appearance-none pl-3 pr-8')}
        {...props}
      >
        {children}
      </select>
      <ChevronDown
        aria-hidden
        className="pointer-events-none absolute right-2.5 top-1/2 size-4 -translate-y-1/2 text-muted"
      />
    </span>
  ),
);
Select.displayName = 'Select';
