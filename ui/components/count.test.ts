import { countText } from './count';

describe('countText', () => {
  it.each([
    [1, '1 order'],
    [0, '0 orders'],
    [1234, '1,234 orders'],
  ])('%i reads "%s"', (count, text) => {
    expect(countText(count, 'order', 'orders')).toBe(text);
  });
});
