import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { StepProgress, Stepper } from './stepper';

const steps = [
  { id: 'one', label: 'Name' },
  { id: 'two', label: 'Account' },
  { id: 'three', label: 'Review' },
];

describe('stepper', () => {
  it.each([
    [0, ['Step 1: Name (current)', 'Step 2: Account', 'Step 3: Review']],
    [1, ['Step 1: Name (complete)', 'Step 2: Account (current)', 'Step 3: Review']],
    [2, ['Step 1: Name (complete)', 'Step 2: Account (complete)', 'Step 3: Review (current)']],
  ])('as dots on step %i, names each step and where it stands', (current, names) => {
    render(<Stepper variant="dots" label="Progress" steps={steps} current={current} />);
    const list = screen.getByRole('list', { name: 'Progress' });
    expect(
      within(list)
        .getAllByRole('listitem')
        .map((item) => item.textContent),
    ).toEqual(names);
  });

  it('as a list, ticks the done steps, marks the current one and jumps on a click', async () => {
    const onSelect = vi.fn();
    render(<Stepper variant="list" label="Steps" steps={steps} current={1} onSelect={onSelect} />);
    const nav = within(screen.getByRole('navigation', { name: 'Steps' }));
    expect(nav.getAllByRole('button').map((button) => button.textContent)).toEqual([
      'Done: Name',
      '2Account',
      '3Review',
    ]);
    expect(nav.getByRole('button', { name: /Account/ })).toHaveAttribute('aria-current', 'step');
    expect(nav.getByRole('button', { name: /Review/ })).not.toHaveAttribute('aria-current');

    await userEvent.setup().click(nav.getByRole('button', { name: /Name/ }));
    expect(onSelect).toHaveBeenCalledWith(0);
  });

  it.each([
    ['page', '2 / 3'],
    ['sidebar', '2 of 3'],
  ] as const)('on the %s, counts the steps in the bar and in words', (surface, count) => {
    render(<StepProgress surface={surface} label="Progress" current={1} total={3} />);
    const bar = screen.getByRole('progressbar', { name: 'Progress' });
    expect(bar).toHaveAttribute('aria-valuenow', '2');
    expect(bar).toHaveAttribute('aria-valuemax', '3');
    expect(bar).toHaveAttribute('aria-valuetext', 'Step 2 of 3');
    expect(screen.getByText(count)).toBeVisible();
  });
});
