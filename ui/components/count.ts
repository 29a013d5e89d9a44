// Counts as the screens say them: digit grouping of the Kenyan English locale, and the noun that
// agrees with the number.
const grouping = new Intl.NumberFormat('en-KE');

/** A whole number with digit grouping: "1,234". */
export const groupDigits = (value: number): string => grouping.format(value);

/** "1 order", "0 orders", "1,234 orders". */
export const countText = (count: number, one: string, many: string): string =>
  `${groupDigits(count)} ${count === 1 ? one : many}`;
