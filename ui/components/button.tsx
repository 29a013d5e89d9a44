import { Slot } from '@radix-ui/react-slot';
import { cva, type VariantProps } from 'class-variance-authority';
import { forwardRef, type ButtonHTMLAttributes } from 'react';
import { cn } from './lib/cn';

export const buttonVariants = cva(
  [
    'focus-ring inline-flex shrink-0 select-none items-center justify-center gap-2 whitespace-nowrap',
    'rounded-md text-sm font-medium transition-colors duration-fast',
    'disabled:pointer-events-none disabled:opacity-50 [&_svg]:size-4 [&_svg]:shrink-0',
  ],
  {
    variants: {
      variant: {
        primary: 'bg-accent-strong text-accent-contrast shadow-sm hover:brightness-90',
        secondary: 'border border-line bg-raised text-fg-primary shadow-sm hover:bg-soft',
        ghost: 'text-fg hover:bg-soft hover:text-fg-primary',
        danger: 'bg-status-error text-white shadow-sm hover:bg-status-error/90',
        'danger-outline':
          'border border-danger/40 bg-raised text-danger hover:border-danger/70 hover:bg-danger-soft',
        link: 'h-auto px-0 text-accent-strong underline-offset-4 hover:underline dark:text-accent',
      },
      size: {
        sm: 'h-8 px-3 text-[0.8125rem]',
        md: 'h-control px-3.5',
        lg: 'h-control-lg px-5',
        icon: 'size-control',
        'icon-sm': 'size-8',
      },
    },
    defaultVariants: { variant: 'secondary', size: 'md' },
  },
);

export interface ButtonProps
  extends ButtonHTMLAttributes<HTMLButtonElement>, VariantProps<typeof buttonVariants> {
  /** Renders the only child (a link, say) with the button's look instead of a button. */
  asChild?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(
  ({ className, variant, size, asChild = false, type, ...props }, ref) => {
    const Component = asChild ? Slot : 'button';
    return (
      <Component
        ref={ref}
        className={cn(buttonVariants({ variant, size }), className)}
        // A button inside a form must not submit it unless it says so.
        type={asChild ? type : (type ?? 'button')}
        {...props}
      />
    );
  },
);
Button.displayName = 'Button';
