import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import {
  COUNT_UP_MS,
  HIGHLIGHT_MS,
  LandingPreview,
  TYPING_MS,
} from '@/shell/public/landing-preview';

const counters = () =>
  Array.from(document.querySelectorAll('dd')).map((counter) => counter.textContent);
const highlighted = () =>
  Array.from(document.querySelectorAll('li')).findIndex((row) => row.dataset.highlighted);

describe('landing preview', () => {
  it('counts up once, eased, and cycles the highlight with the first customer typing', () => {
    vi.useFakeTimers();
    render(<LandingPreview />);
    expect(screen.getByTestId('landing-preview')).toHaveAttribute('aria-hidden', 'true');
    expect(counters()).toEqual(['0', '0', '0m']);

    // Halfway through, eased: 1 − (1 − 0.5)² = 0.75 of the way (linear would read 12 and 156).
    act(() => vi.advanceTimersByTime(COUNT_UP_MS / 2));
    const [open, orders] = counters().map((text) => Number.parseInt(text ?? '', 10));
    expect(open).toBe(18);
    expect(orders).toBeGreaterThanOrEqual(230);
    expect(orders).toBeLessThanOrEqual(236);
    act(() => vi.advanceTimersByTime(COUNT_UP_MS));
    expect(counters()).toEqual(['24', '312', '2m']);

    expect(highlighted()).toBe(0);
    expect(screen.getByTestId('typing-dots')).toBeInTheDocument();
    expect(screen.queryByText('Is the blue one back in stock?')).toBeNull();
    act(() => vi.advanceTimersByTime(TYPING_MS - COUNT_UP_MS * 1.5));
    expect(screen.queryByTestId('typing-dots')).toBeNull();
    expect(screen.getByText('Is the blue one back in stock?')).toBeVisible();
    expect(screen.getAllByTestId('row-badge')).toHaveLength(1);

    act(() => vi.advanceTimersByTime(HIGHLIGHT_MS - TYPING_MS));
    expect(highlighted()).toBe(1);
    act(() => vi.advanceTimersByTime(HIGHLIGHT_MS));
    expect(highlighted()).toBe(2);
    act(() => vi.advanceTimersByTime(HIGHLIGHT_MS));
    expect(highlighted()).toBe(0);
    expect(screen.getByTestId('typing-dots')).toBeInTheDocument();
    expect(screen.queryByTestId('row-badge')).toBeNull();
    act(() => vi.advanceTimersByTime(TYPING_MS));
    expect(screen.queryByTestId('typing-dots')).toBeNull();

    // Counted once: nothing starts over with the highlight.
    expect(counters()).toEqual(['24', '312', '2m']);
  });
});
