import { formatWholeMoney, minorToDecimal, parseMinor } from '@/core/money';

describe('exact money', () => {
  it.each([
    ['1500', 150000],
    ['1500.5', 150050],
    ['1500.50', 150050],
    [' 0.10 ', 10],
    ['.5', null],
    ['-3.10', -310],
    [12.5, 1250],
    ['1500.505', null],
    ['1e3', null],
    ['KES 10', null],
    ['', null],
    [null, null],
    ['99999999999999999999', null],
  ])('parses %j as %j minor units', (text, minor) => {
    expect(parseMinor(text)).toBe(minor);
  });

  it('adds 0.10 and 0.20 to exactly 0.30', () => {
    expect(minorToDecimal((parseMinor('0.10') ?? 0) + (parseMinor('0.20') ?? 0))).toBe('0.30');
  });

  it.each([
    [0, '0.00', 'KES 0'],
    [5, '0.05', 'KES 0'],
    [50, '0.50', 'KES 1'],
    [150000, '1500.00', 'KES 1,500'],
    [123456789, '1234567.89', 'KES 1,234,568'],
    [-2500, '-25.00', 'KES -25'],
  ])('%i minor units travel as %s and read %s', (minor, decimal, text) => {
    expect(minorToDecimal(minor)).toBe(decimal);
    expect(formatWholeMoney(minor)).toBe(text);
  });
});
