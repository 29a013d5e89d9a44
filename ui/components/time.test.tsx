import { render, screen } from '@testing-library/react';
import { AbsoluteTime, RelativeTime, formatAbsoluteTime } from './time';

describe('time', () => {
  it.each([
    ['2026-03-07T14:05:00', '7 Mar 2026, 14:05'],
    [new Date(2026, 11, 31, 9, 3), '31 Dec 2026, 09:03'],
    [null, '—'],
    [undefined, '—'],
    ['', '—'],
    ['not a time', '—'],
    ['2026-02-30T10:00:00', '—'],
  ])('formats %j as %j', (value, expected) => {
    expect(formatAbsoluteTime(value)).toBe(expected);
  });

  it('puts the absolute time in a time element', () => {
    render(<AbsoluteTime value="2026-03-07T14:05:00" />);
    const time = screen.getByText('7 Mar 2026, 14:05');
    expect(time.tagName).toBe('TIME');
    expect(time).toHaveAttribute('dateTime', new Date(2026, 2, 7, 14, 5).toISOString());
  });

  it('says how long ago, with the exact time on hover', () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 7, 14, 5) });
    try {
      const { rerender } = render(<RelativeTime value={new Date(2026, 2, 7, 12, 0)} />);
      expect(screen.getByText('about 2 hours ago')).toHaveAttribute('title', '7 Mar 2026, 12:00');
      rerender(<RelativeTime value={new Date(2026, 2, 10, 14, 5)} />);
      expect(screen.getByText('in 3 days')).toBeInTheDocument();
      rerender(<RelativeTime value="garbage" />);
      expect(screen.getByText('—')).not.toHaveAttribute('title');
    } finally {
      vi.useRealTimers();
    }
  });
});
