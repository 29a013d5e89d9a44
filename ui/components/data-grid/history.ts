/** One field's value before and after a change. */
export interface FieldChange {
  readonly field: string;
  readonly previous: unknown;
  readonly next: unknown;
}

/** One user action on the grid: every field it changed, undone and redone as one step. */
export interface Command {
  readonly changes: readonly FieldChange[];
}

export interface History {
  readonly past: readonly Command[];
  readonly future: readonly Command[];
}

// Enough to walk back a burst of edits without holding every value a long session typed.
export const UNDO_LIMIT = 19;
export const REDO_LIMIT = 20;

export const emptyHistory: History = { past: [], future: [] };

/** A new action: the oldest step falls off past the limit, and nothing is left to redo. */
export function recorded(history: History, command: Command): History {
  return { past: [...history.past, command].slice(-UNDO_LIMIT), future: [] };
}

/** The newest step taken back, or nothing when there is none. */
export function undone(history: History): { history: History; command: Command } | null {
  const command = history.past.at(-1);
  if (!command) return null;
  return {
    command,
    history: {
      past: history.past.slice(0, -1),
      future: [command, ...history.future].slice(0, REDO_LIMIT),
    },
  };
}

/** The nearest undone step taken again, or nothing when there is none. */
export function redone(history: History): { history: History; command: Command } | null {
  const [command, ...future] = history.future;
  if (!command) return null;
  return { command, history: { past: [...history.past, command].slice(-UNDO_LIMIT), future } };
}
