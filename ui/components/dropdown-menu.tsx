import * as Menu from '@radix-ui/react-dropdown-menu';
import { Check } from 'lucide-react';
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from 'react';
import { cn } from './lib/cn';
import { usePortalContainer } from './lib/portal-container';

/**
 * Not modal: a modal menu hides the rest of the page from assistive technology while leaving it
 * focusable. The menu still takes the focus, and a press outside or Escape closes it.
 */
export function DropdownMenu(props: ComponentPropsWithoutRef<typeof Menu.Root>) {
  return <Menu.Root modal={false} {...props} />;
}
export const DropdownMenuTrigger = Menu.Trigger;
export const DropdownMenuGroup = Menu.Group;
export const DropdownMenuRadioGroup = Menu.RadioGroup;

export const DropdownMenuContent = forwardRef<
  ElementRef<typeof Menu.Content>,
  ComponentPropsWithoutRef<typeof Menu.Content>
>(({ className, sideOffset = 6, ...props }, ref) => {
  const container = usePortalContainer();
  return (
    <Menu.Portal container={container}>
      <Menu.Content
        ref={ref}
        sideOffset={sideOffset}
        className={cn(
          'z-popover min-w-44 overflow-hidden rounded-lg border border-line bg-raised p-1 text-sm text-fg shadow-lg',
          'animate-menu-in',
          className,
        )}
        {...props}
      />
    </Menu.Portal>
  );
});
DropdownMenuContent.displayName = 'DropdownMenuContent';

const itemClasses = cn(
  'relative flex cursor-default select-none items-center gap-2 rounded-sm px-2.5 py-1.5 outline-none',
  'transition-colors duration-fast data-[highlighted]:bg-soft data-[highlighted]:text-fg-primary',
  'data-[disabled]:pointer-events-none data-[disabled]:opacity-45 [&_svg]:size-4 [&_svg]:shrink-0',
);

export const DropdownMenuItem = forwardRef<
  ElementRef<typeof Menu.Item>,
  ComponentPropsWithoutRef<typeof Menu.Item> & { destructive?: boolean }
>(({ className, destructive, ...props }, ref) => (
  <Menu.Item
    ref={ref}
    className={cn(
      itemClasses,
      destructive && 'text-danger data-[highlighted]:bg-danger-soft data-[highlighted]:text-danger',
      className,
    )}
    {...props}
  />
));
DropdownMenuItem.displayName = 'DropdownMenuItem';

export const DropdownMenuRadioItem = forwardRef<
  ElementRef<typeof Menu.RadioItem>,
  ComponentPropsWithoutRef<typeof Menu.RadioItem>
>(({ className, children, ...props }, ref) => (
  <Menu.RadioItem ref={ref} className={cn(itemClasses, 'pr-8', className)} {...props}>
    {children}
    <Menu.ItemIndicator className="absolute right-2.5 inline-flex">
      <Check className="text-accent" />
    </Menu.ItemIndicator>
  </Menu.RadioItem>
));
DropdownMenuRadioItem.displayName = 'DropdownMenuRadioItem';

export const DropdownMenuLabel = forwardRef<
  ElementRef<typeof Menu.Label>,
  ComponentPropsWithoutRef<typeof Menu.Label>
>(({ className, ...props }, ref) => (
  <Menu.Label
    ref={ref}
    className={cn('px-2.5 pb-1 pt-1.5 text-xs font-semibold text-fg-secondary', className)}
    {...props}
  />
));
DropdownMenuLabel.displayName = 'DropdownMenuLabel';

export const DropdownMenuSeparator = forwardRef<
  ElementRef<typeof Menu.Separator>,
  ComponentPropsWithoutRef<typeof Menu.Separator>
>(({ className, ...props }, ref) => (
  <Menu.Separator ref={ref} className={cn('-mx-1 my-1 h-px bg-line', className)} {...props} />
));
DropdownMenuSeparator.displayName = 'DropdownMenuSeparator';
