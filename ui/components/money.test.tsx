import { render, screen } from '@testing-library/react';
import { Money, formatMoney, type MoneyAmount } from './money';

// Intl puts a no-break space between the symbol and the figures.
const plain = (text: string) => text.replace(/\u00a0/g, ' ');

describe('money', () => {
  it.each<[MoneyAmount, string | undefined, boolean, string]>([
    [1250, undefined, false, 'Ksh 1,250.00'],
    ['1250.5', undefined, false, 'Ksh 1,250.50'],
    [' 99.999 ', undefined, false, 'Ksh 100.00'],
    [-86.4, 'USD', false, '-US$86.40'],
    [0, undefined, false, 'Ksh 0.00'],
    // Compact only from a magnitude of one million, with at most one decimal.
    [999_999.99, undefined, true, 'Ksh 999,999.99'],
    [1_000_000, undefined, true, 'Ksh 1M'],
    [2_450_000, undefined, true, 'Ksh 2.5M'],
    [-3_260_000, undefined, true, '-Ksh 3.3M'],
    [2_450_000, undefined, false, 'Ksh 2,450,000.00'],
    // A code the formatter refuses: the code, a blank and two decimals.
    [12.5, 'KSHS', false, 'KSHS 12.50'],
    ['7', '', false, ' 7.00'],
    [5_000_000, 'NOT-A-CODE', true, 'NOT-A-CODE 5000000.00'],
    // Nothing to show.
    [null, undefined, false, '—'],
    [undefined, undefined, false, '—'],
    ['', undefined, false, '—'],
    ['   ', undefined, false, '—'],
    ['12abc', undefined, false, '—'],
    ['0x10', undefined, false, '—'],
    [Number.NaN, undefined, false, '—'],
    [Number.POSITIVE_INFINITY, undefined, false, '—'],
  ])('formats %j %s (compact %s) as %j', (amount, currency, compact, expected) => {
    expect(plain(formatMoney(amount, currency, { compact }))).toBe(expected);
  });

  it('shows tabular figures and keeps the exact amount on hover when compact', () => {
    render(<Money amount={2_450_000} compact />);
    const text = screen.getByText((content) => plain(content) === 'Ksh 2.5M');
    expect(text).toHaveClass('tabular-nums');
    expect(plain(text.getAttribute('title') ?? '')).toBe('Ksh 2,450,000.00');
  });
});
