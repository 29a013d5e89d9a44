// A workspace-address input: the fixed prefix, then the slug. Props go to the input itself,
// so a form field can link its label, error and hint to it.
import { forwardRef, type InputHTMLAttributes } from 'react';
import { controlClasses } from '@/components/input';
import { cn } from '@/components/lib/cn';
import { WORKSPACE_ADDRESS_PREFIX } from '@/shell/config';

export const WorkspaceAddressInput = forwardRef<
  HTMLInputElement,
  InputHTMLAttributes<HTMLInputElement>
>(({ className, ...props }, ref) => (
  <div
    className={cn(
      controlClasses,
      'flex h-control items-stretch overflow-hidden p-0',
      'focus-within:border-focus focus-within:ring-2 focus-within:ring-focus focus-within:ring-offset-1 focus-within:ring-offset-main',
      'has-[[aria-invalid=true]]:border-danger',
      props.disabled && 'bg-soft',
    )}
  >
    <span className="flex select-none items-center border-r border-line bg-soft px-3 text-[0.8125rem] text-fg-secondary">
      {WORKSPACE_ADDRESS_PREFIX}
    </span>
    <input
      ref={ref}
      type="text"
      autoCapitalize="none"
      autoCorrect="off"
      spellCheck={false}
      className={cn(
        'min-w-0 flex-1 bg-transparent px-3 text-sm text-fg-primary outline-none placeholder:text-muted disabled:cursor-not-allowed disabled:text-muted',
        className,
      )}
      {...props}
    />
  </div>
));
WorkspaceAddressInput.displayName = 'WorkspaceAddressInput';
