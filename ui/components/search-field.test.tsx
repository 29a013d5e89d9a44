import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { SearchField } from './search-field';

describe('search field', () => {
  // Typing goes through fireEvent: Testing Library's async helpers wait on real timers.
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reports once, 300 ms after the last key, while showing every key at once', () => {
    const onChange = vi.fn();
    render(<SearchField value="" onChange={onChange} />);
    const field = screen.getByRole('searchbox', { name: 'Search' });
    expect(field).toHaveAttribute('placeholder', 'Search…');

    for (const typed of ['a', 'ab', 'abc']) {
      fireEvent.change(field, { target: { value: typed } });
      act(() => vi.advanceTimersByTime(120));
    }
    expect(field).toHaveValue('abc');
    expect(onChange).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(299 - 120));
    expect(onChange).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenCalledWith('abc');
  });

  it('clears at once and drops the report still waiting', () => {
    const onChange = vi.fn();
    render(<SearchField value="" onChange={onChange} label="Search customers" />);
    const field = screen.getByRole('searchbox', { name: 'Search customers' });
    expect(screen.queryByRole('button', { name: 'Clear search' })).not.toBeInTheDocument();

    fireEvent.change(field, { target: { value: 'njeri' } });
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(field).toHaveValue('');
    expect(field).toHaveFocus();
    expect(onChange).toHaveBeenCalledExactlyOnceWith('');
    act(() => vi.advanceTimersByTime(1000));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Clear search' })).not.toBeInTheDocument();
  });

  it('shows a value changed by its owner and forgets the typing it replaces', () => {
    const reported: string[] = [];
    let setOutside: (value: string) => void = () => undefined;
    function Owner() {
      const [value, setValue] = useState('otieno');
      setOutside = setValue;
      return (
        <SearchField
          value={value}
          onChange={(next) => {
            reported.push(next);
            setValue(next.trim());
          }}
        />
      );
    }
    render(<Owner />);
    const field = screen.getByRole('searchbox');
    expect(field).toHaveValue('otieno');

    fireEvent.change(field, { target: { value: 'otieno k' } });
    act(() => setOutside(''));
    expect(field).toHaveValue('');
    act(() => vi.advanceTimersByTime(1000));
    expect(reported).toEqual([]);

    // The owner trims what it is told; a blank the user is still typing stays in the field.
    fireEvent.change(field, { target: { value: 'wanjiru ' } });
    act(() => vi.advanceTimersByTime(300));
    expect(reported).toEqual(['wanjiru ']);
    expect(field).toHaveValue('wanjiru ');
  });
});
