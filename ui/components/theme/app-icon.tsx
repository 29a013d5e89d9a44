import { cn } from '@/components/lib/cn';

/** The 1024 × 1024 application icon, shipped beside the page (source: corvel-crm-icon.svg). */
export const APP_ICON_URL = `${import.meta.env.BASE_URL}corvel-crm-icon.png`;

export interface AppIconProps {
  /** Edge length in pixels. */
  size?: number;
  className?: string;
}

/** The application icon as a square with the platform's corner rounding (22 % of its size). */
export function AppIcon({ size = 28, className }: AppIconProps) {
  return (
    <img
      src={APP_ICON_URL}
      alt="Corvel CRM"
      width={size}
      height={size}
      draggable={false}
      className={cn('shrink-0 select-none', className)}
      style={{ width: size, height: size, borderRadius: Math.round(size * 0.22) }}
    />
  );
}
