// Money held exactly: integer minor units (cents) in the workspace's records, decimal text on the
// wire. Binary floating point never does money arithmetic here: 0.10 + 0.20 must be 0.30.

/** An amount in minor units (cents); always a safe integer. */
export type Minor = number;

const DECIMAL = /^([+-]?)(\d+)(?:\.(\d{0,2}))?$/;

/**
 * Parses decimal text ("1500", "1500.5", "1500.50", "-3.10") into minor units exactly; null for
 * anything else, including more than two decimals or a number too large to hold exactly.
 */
export function parseMinor(text: string | number | null | undefined): Minor | null {
  if (text === null || text === undefined) return null;
  // A JSON number is read through its shortest decimal text, which is what the sender wrote.
  const match = DECIMAL.exec(typeof text === 'number' ? String(text) : text.trim());
  if (!match) return null;
  const [, sign = '', whole = '0', fraction = ''] = match;
  const minor = Number(whole) * 100 + Number(fraction.padEnd(2, '0'));
  if (!Number.isSafeInteger(minor)) return null;
  return sign === '-' && minor !== 0 ? -minor : minor;
}

/** Minor units as decimal text with two decimals, as the service takes it: 1500 → "15.00". */
export function minorToDecimal(minor: Minor): string {
  const negative = minor < 0;
  const digits = String(Math.abs(Math.trunc(minor))).padStart(3, '0');
  return `${negative ? '-' : ''}${digits.slice(0, -2)}.${digits.slice(-2)}`;
}

const grouping = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 });

/**
 * "KES 1,500": the currency code, then the amount rounded to whole units (half away from
 * zero) with the en-KE digit grouping.
 */
export function formatWholeMoney(minor: Minor, currency = 'KES'): string {
  const negative = minor < 0;
  const whole = Math.floor((Math.abs(minor) + 50) / 100);
  return `${currency} ${negative && whole !== 0 ? '-' : ''}${grouping.format(whole)}`;
}
