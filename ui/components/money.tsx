import { cn } from './lib/cn';

export type MoneyAmount = number | string | null | undefined;

const MISSING = '—';
const COMPACT_FROM = 1_000_000;
const DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** The service sends amounts as numbers or as decimal text ("1250.00"). */
export function parseAmount(amount: MoneyAmount): number | null {
  if (amount === null || amount === undefined) return null;
  if (typeof amount === 'number') return Number.isFinite(amount) ? amount : null;
  const text = amount.trim();
  if (!DECIMAL.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

export interface FormatMoneyOptions {
  /** "Ksh 2.5M" instead of "Ksh 2,500,000.00" from a magnitude of one million. */
  compact?: boolean;
}

// Built once per currency and style: a formatter costs far more to make than to use, and a
// screen of orders or an inbox thread's customer panel formats many amounts in one drawing.
const formatters = new Map<string, Intl.NumberFormat>();

function formatterFor(currency: string, compact: boolean): Intl.NumberFormat {
  const key = `${currency}|${compact ? 'compact' : 'exact'}`;
  let formatter = formatters.get(key);
  if (formatter === undefined) {
    formatter = new Intl.NumberFormat(
      'en-KE',
      compact
        ? {
            style: 'currency',
            currency,
            notation: 'compact',
            minimumFractionDigits: 0,
            maximumFractionDigits: 1,
          }
        : { style: 'currency', currency, minimumFractionDigits: 2, maximumFractionDigits: 2 },
    );
    formatters.set(key, formatter);
  }
  return formatter;
}

/** Formats an amount for the `en-KE` locale, falling back to "CODE 12.50" for a refused code. */
export function formatMoney(
  amount: MoneyAmount,
  currency = 'KES',
  { compact = false }: FormatMoneyOptions = {},
): string {
  const value = parseAmount(amount);
  if (value === null) return MISSING;
  try {
    return formatterFor(currency, compact && Math.abs(value) >= COMPACT_FROM).format(value);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    return `${currency} ${value.toFixed(2)}`;
  }
}

export interface MoneyProps extends FormatMoneyOptions {
  amount: MoneyAmount;
  currency?: string;
  className?: string;
}

export function Money({ amount, currency = 'KES', compact, className }: MoneyProps) {
  const text = formatMoney(amount, currency, { compact });
  // The compact form hides the exact amount; keep it reachable on hover.
  const exact = compact ? formatMoney(amount, currency) : undefined;
  return (
    <span
      className={cn('whitespace-nowrap tabular-nums', className)}
      title={exact !== undefined && exact !== text ? exact : undefined}
    >
      {text}
    </span>
  );
}
