import { useVirtualizer } from '@tanstack/react-virtual';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import {
  useWatch,
  type FieldValues,
  type Path,
  type PathValue,
  type UseFormReturn,
} from 'react-hook-form';
import { cn } from '../lib/cn';
import {
  buildMatrix,
  cellAt,
  cellsIn,
  coordKey,
  firstCell,
  inRect,
  moved,
  sameCoord,
  type CellMatrix,
} from './cell-matrix';
import { cellText, converted, copiedText, pastedValues } from './clipboard';
import { emptyHistory, recorded, redone, undone, type Command, type History } from './history';
import type { CellCoord, Direction, GridColumn } from './types';

const ROW_HEIGHT = 40;
const HEADER_HEIGHT = 40;
const DEFAULT_WIDTH = 160;
const MAX_WIDTH = 320;
// Before the scroll area has been measured (the first frame, or no layout at all) this many
// rows and columns are drawn, enough to fill the area the grid is given.
const UNMEASURED_ROWS = 14;
const UNMEASURED_COLUMNS = 12;

export interface DataGridProps<Row, Values extends FieldValues> {
  /** Names the grid for assistive technology. */
  label: string;
  rows: readonly Row[];
  columns: readonly GridColumn<Row>[];
  rowKey: (row: Row) => string;
  /** The row's name in a cell's name, as "Blue" in "Price of Blue". */
  rowLabel: (row: Row) => string;
  /** The values live here; the grid reads and writes them only by field path. */
  form: Pick<UseFormReturn<Values>, 'control' | 'getValues' | 'setValue'>;
  /** Whether a selection may span several columns. */
  multiColumnSelection?: boolean;
  /**
   * Take keys, copy and paste from the whole window, so the grid answers wherever the focus is
   * (for a dialog that is about the grid). Off: only while the focus is inside the grid.
   */
  captureWindowKeys?: boolean;
  className?: string;
}

interface Selection {
  anchor: CellCoord | null;
  end: CellCoord | null;
  selecting: boolean;
  fillEnd: CellCoord | null;
  editing: boolean;
  /** The field's value when editing began, put back by Escape. */
  editStart: unknown;
}

const widthOf = (column: { width?: number }) => Math.min(column.width ?? DEFAULT_WIDTH, MAX_WIDTH);

/** Indexes to draw: those in view, those the selection needs, in order, each once. */
function drawn(inView: number[], count: number, fallback: number, pinned: (number | undefined)[]) {
  const indexes = new Set(
    inView.length > 0 ? inView : Array.from({ length: Math.min(count, fallback) }, (_, i) => i),
  );
  for (const index of pinned) if (index !== undefined && index < count) indexes.add(index);
  return [...indexes].sort((a, b) => a - b);
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A spreadsheet-like grid over a form's values: cells are selected with the mouse or the
 * keyboard, edited in place, copied and pasted as tab-separated text, filled by dragging the
 * anchor's handle, and every change can be undone.
 */
export function DataGrid<Row, Values extends FieldValues>({
  label,
  rows,
  columns,
  rowKey,
  rowLabel,
  form,
  multiColumnSelection = false,
  captureWindowKeys = false,
  className,
}: DataGridProps<Row, Values>) {
  const matrix: CellMatrix = useMemo(() => buildMatrix(rows, columns), [rows, columns]);
  const { control, getValues, setValue } = form;
  const read = useCallback(
    (field: string): unknown => getValues(field as Path<Values>),
    [getValues],
  );
  const write = useCallback(
    (field: string, value: unknown) =>
      setValue(field as Path<Values>, value as PathValue<Values, Path<Values>>, {
        shouldDirty: true,
      }),
    [setValue],
  );

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);

  // Window listeners and quick key sequences need the latest selection before React renders
  // it, so the ref is the truth and the state only asks for a render.
  const [selection, setSelectionState] = useState<Selection>(() => {
    const start = firstCell(matrix);
    return {
      anchor: start,
      end: start,
      selecting: false,
      fillEnd: null,
      editing: false,
      editStart: undefined,
    };
  });
  const selectionRef = useRef(selection);
  const setSelection = useCallback((change: Partial<Selection>) => {
    selectionRef.current = { ...selectionRef.current, ...change };
    setSelectionState(selectionRef.current);
  }, []);
  const [draft, setDraftState] = useState('');
  const draftRef = useRef('');
  const setDraft = useCallback((text: string) => {
    draftRef.current = text;
    setDraftState(text);
  }, []);
  const [capturing, setCapturingState] = useState(captureWindowKeys);
  const capturingRef = useRef(captureWindowKeys);
  const setCapturing = useCallback((on: boolean) => {
    capturingRef.current = on;
    setCapturingState(on);
  }, []);
  const history = useRef<History>(emptyHistory);
  const focusPending = useRef(false);
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const focusAnchorSoon = useCallback(() => {
    focusPending.current = true;
    rerender();
  }, []);

  // Rows that arrive or go away after opening leave the grid a cell to start from.
  useEffect(() => {
    const { anchor } = selectionRef.current;
    if (anchor && cellAt(matrix, anchor)) return;
    const start = firstCell(matrix);
    setSelection({ anchor: start, end: start, fillEnd: null, editing: false });
  }, [matrix, setSelection]);

  const apply = useCallback(
    (command: Command, direction: 'next' | 'previous') => {
      const changes = direction === 'next' ? command.changes : [...command.changes].reverse();
      for (const change of changes) write(change.field, change[direction]);
    },
    [write],
  );

  const execute = useCallback(
    (command: Command) => {
      if (command.changes.length === 0) return;
      apply(command, 'next');
      history.current = recorded(history.current, command);
    },
    [apply],
  );

  const setAll = useCallback(
    (targets: { field: string; value: unknown }[]) =>
      execute({
        changes: targets.map(({ field, value }) => ({
          field,
          previous: read(field),
          next: value,
        })),
      }),
    [execute, read],
  );

  const clampColumn = useCallback(
    (at: CellCoord): CellCoord => {
      const { anchor } = selectionRef.current;
      return multiColumnSelection || !anchor ? at : { row: at.row, col: anchor.col };
    },
    [multiColumnSelection],
  );

  const editableCellsOf = useCallback(
    (a: CellCoord, b: CellCoord) => cellsIn(matrix, a, b).filter(({ cell }) => cell.enabled),
    [matrix],
  );

  const selectAlone = useCallback(
    (at: CellCoord) => {
      focusPending.current = true;
      setSelection({ anchor: at, end: at, fillEnd: null });
    },
    [setSelection],
  );

  const startEditing = useCallback(
    (text: string) => {
      const { anchor } = selectionRef.current;
      const cell = anchor && cellAt(matrix, anchor);
      if (!cell?.enabled) return;
      setDraft(text);
      setSelection({ editing: true, editStart: read(cell.field) });
    },
    [matrix, read, setDraft, setSelection],
  );

  /** Ends editing, writing the typed text as one step (even when it is what the cell held). */
  const commitEdit = useCallback(() => {
    const { anchor, editing } = selectionRef.current;
    if (!editing || !anchor) return;
    setSelection({ editing: false });
    const cell = cellAt(matrix, anchor);
    if (cell) setAll([{ field: cell.field, value: draftRef.current }]);
  }, [matrix, setAll, setSelection]);

  const cancelEdit = useCallback(() => {
    const { anchor, editing, editStart } = selectionRef.current;
    if (!editing || !anchor) return;
    setSelection({ editing: false });
    const cell = cellAt(matrix, anchor);
    if (cell && read(cell.field) !== editStart) write(cell.field, editStart);
    focusAnchorSoon();
  }, [focusAnchorSoon, matrix, read, setSelection, write]);

  const step = useCallback(
    (fn: (history: History) => { history: History; command: Command } | null, undo: boolean) => {
      const result = fn(history.current);
      if (!result) return;
      history.current = result.history;
      apply(result.command, undo ? 'previous' : 'next');
    },
    [apply],
  );

  /** Hands the focus to the control after (or before) the grid and lets keys go their way. */
  const leave = useCallback(
    (where: 'after' | 'before') => {
      const root = rootRef.current;
      if (!root) return;
      commitEdit();
      setCapturing(false);
      const scope = root.closest('[role="dialog"]') ?? root.ownerDocument.body;
      const candidates = [...scope.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
        (element) => !root.contains(element),
      );
      const target =
        where === 'after'
          ? candidates.find(
              (element) => root.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING,
            )
          : candidates
              .filter(
                (element) =>
                  root.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING,
              )
              .at(-1);
      target?.focus();
    },
    [commitEdit, setCapturing],
  );

  const fill = useCallback(() => {
    const { anchor, fillEnd } = selectionRef.current;
    setSelection({ fillEnd: null });
    if (!anchor || !fillEnd) return;
    const source = cellAt(matrix, anchor);
    if (!source) return;
    const value = converted(cellText(read(source.field)), source.type);
    if (value === undefined) return;
    setAll(
      editableCellsOf(anchor, fillEnd)
        .filter((at) => !sameCoord(at, anchor))
        .map(({ cell }) => ({ field: cell.field, value })),
    );
    setSelection({ end: fillEnd });
  }, [editableCellsOf, matrix, read, setAll, setSelection]);

  const handleKey = (event: KeyboardEvent) => {
    const root = rootRef.current;
    if (!root) return;
    const inside = event.target instanceof Node && root.contains(event.target);
    if (!capturingRef.current && !inside) return;
    const consume = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    const modifier = event.ctrlKey || event.metaKey;
    if (event.ctrlKey && event.altKey && (event.code === 'Period' || event.key === '.')) {
      consume();
      leave('after');
      return;
    }
    if (event.ctrlKey && event.altKey && (event.code === 'Comma' || event.key === ',')) {
      consume();
      leave('before');
      return;
    }
    const { anchor, end, editing } = selectionRef.current;
    if (!anchor || !end) return;
    if (modifier && !event.altKey && event.key.toLowerCase() === 'z') {
      consume();
      cancelEdit();
      step(event.shiftKey ? redone : undone, !event.shiftKey);
      return;
    }
    const moveTo = (direction: Direction, toEnd: boolean) => {
      const next = moved(matrix, anchor, direction, toEnd);
      if (next) selectAlone(next);
      else focusAnchorSoon();
    };

    if (editing) {
      if (event.key === 'Tab') {
        consume();
        commitEdit();
        moveTo(event.shiftKey ? 'left' : 'right', modifier);
      } else if (event.key === 'Enter') {
        consume();
        commitEdit();
        moveTo(event.shiftKey ? 'up' : 'down', false);
      } else if (event.key === 'Escape') {
        consume();
        cancelEdit();
      }
      // Everything else is typed into the cell.
      return;
    }

    const arrows: Record<string, Direction> = {
      ArrowUp: 'up',
      ArrowDown: 'down',
      ArrowLeft: 'left',
      ArrowRight: 'right',
    };
    const direction = arrows[event.key];
    if (direction) {
      consume();
      const vertical = direction === 'up' || direction === 'down';
      if (event.shiftKey && (vertical || multiColumnSelection)) {
        const next = moved(matrix, end, direction, modifier);
        if (next) setSelection({ end: next });
      } else {
        moveTo(direction, modifier);
      }
      return;
    }
    if (event.altKey) return;
    if (event.key === 'Tab') {
      // A grid that does not hold the window lets Tab leave it at its edge, as any control would.
      if (!captureWindowKeys && !moved(matrix, anchor, event.shiftKey ? 'left' : 'right')) return;
      consume();
      moveTo(event.shiftKey ? 'left' : 'right', modifier);
    } else if (modifier) {
      // Copy and paste arrive as their own events; other shortcuts belong to the page.
    } else if (event.key === 'Enter') {
      consume();
      const cell = cellAt(matrix, anchor);
      if (cell) startEditing(cellText(read(cell.field)));
    } else if (event.key === ' ') {
      consume();
      const cell = cellAt(matrix, anchor);
      if (!cell?.enabled) return;
      setAll([{ field: cell.field, value: '' }]);
      startEditing('');
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      consume();
      setAll(editableCellsOf(anchor, end).map(({ cell }) => ({ field: cell.field, value: '' })));
    } else if (/^[0-9]$/.test(event.key)) {
      consume();
      startEditing(event.key);
    }
  };

  const handleCopy = (event: ClipboardEvent) => {
    const root = rootRef.current;
    const { anchor, end, editing } = selectionRef.current;
    if (!root || !anchor || !end || editing) return;
    if (!root.contains(root.ownerDocument.activeElement)) return;
    // Text the user selected elsewhere on the page is theirs to copy.
    if (root.ownerDocument.getSelection()?.toString()) return;
    event.preventDefault();
    event.clipboardData?.setData(
      'text/plain',
      copiedText(cellsIn(matrix, anchor, end).map(({ cell }) => read(cell.field))),
    );
  };

  const handlePaste = (event: ClipboardEvent) => {
    const root = rootRef.current;
    const { anchor, end, editing } = selectionRef.current;
    if (!root || !anchor || !end || editing) return;
    const inside = event.target instanceof Node && root.contains(event.target);
    if (!capturingRef.current && !inside) return;
    const source = cellAt(matrix, anchor);
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!source || text === '') return;
    event.preventDefault();
    const targets = editableCellsOf(anchor, end);
    const values = pastedValues(text, targets.length, source.type);
    if (!values) return;
    setAll(targets.map(({ cell }, i) => ({ field: cell.field, value: values[i] })));
  };

  const handleMouseUp = () => {
    const { selecting, fillEnd } = selectionRef.current;
    if (fillEnd) fill();
    if (selecting) setSelection({ selecting: false });
  };

  // One set of window listeners for the grid's life, always calling the latest handlers.
  const handlers = useRef({ handleKey, handleCopy, handlePaste, handleMouseUp });
  useLayoutEffect(() => {
    handlers.current = { handleKey, handleCopy, handlePaste, handleMouseUp };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => handlers.current.handleKey(event);
    const onCopy = (event: ClipboardEvent) => handlers.current.handleCopy(event);
    const onPaste = (event: ClipboardEvent) => handlers.current.handlePaste(event);
    const onMouseUp = () => handlers.current.handleMouseUp();
    // Capture phase: the grid answers before the dialog around it (Escape while editing must
    // not close it) and before whatever control has the focus.
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('copy', onCopy);
    window.addEventListener('paste', onPaste);
    window.addEventListener('mouseup', onMouseUp);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('copy', onCopy);
      window.removeEventListener('paste', onPaste);
      window.removeEventListener('mouseup', onMouseUp);
    };
  }, []);

  const rowVirtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 5,
    scrollMargin: HEADER_HEIGHT,
  });
  const widths = useMemo(() => columns.map((column) => widthOf(column)), [columns]);
  const starts = useMemo(
    () => widths.map((_, i) => widths.slice(0, i).reduce((sum, width) => sum + width, 0)),
    [widths],
  );
  const totalWidth = widths.reduce((sum, width) => sum + width, 0);
  const columnVirtualizer = useVirtualizer({
    horizontal: true,
    count: columns.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => widths[index] ?? DEFAULT_WIDTH,
    overscan: 3,
  });

  const { anchor, end, fillEnd, editing } = selection;
  const rowIndexes = drawn(
    rowVirtualizer.getVirtualItems().map((item) => item.index),
    rows.length,
    UNMEASURED_ROWS,
    [anchor?.row, end?.row],
  );
  const columnIndexes = drawn(
    columnVirtualizer.getVirtualItems().map((item) => item.index),
    columns.length,
    UNMEASURED_COLUMNS,
    [0, anchor?.col, end?.col],
  );

  // Keyboard and mouse moves hand the focus to the new anchor once it is drawn; the browser
  // scrolls it into view.
  useEffect(() => {
    if (!focusPending.current || selection.editing) return;
    focusPending.current = false;
    const { anchor: at } = selection;
    if (!at) return;
    rootRef.current?.querySelector<HTMLElement>(`[data-coord="${coordKey(at)}"]`)?.focus();
  });

  const onCellMouseDown = (event: ReactMouseEvent, at: CellCoord) => {
    if (event.button !== 0) return;
    const current = selectionRef.current;
    if (current.editing && sameCoord(current.anchor, at)) return;
    event.preventDefault();
    if (!cellAt(matrix, at)) return;
    commitEdit();
    if (
      event.shiftKey &&
      current.anchor &&
      (multiColumnSelection || at.col === current.anchor.col)
    ) {
      focusPending.current = true;
      setSelection({ end: at });
      return;
    }
    selectAlone(at);
    setSelection({ selecting: true });
  };

  const onCellMouseEnter = (at: CellCoord) => {
    const current = selectionRef.current;
    if (current.fillEnd) setSelection({ fillEnd: clampColumn(at) });
    else if (current.selecting) setSelection({ end: clampColumn(at) });
  };

  const onFillHandleMouseDown = (event: ReactMouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    setSelection({ fillEnd: selectionRef.current.anchor });
  };

  const onCellDoubleClick = (at: CellCoord) => {
    const cell = cellAt(matrix, at);
    if (!cell) return;
    selectAlone(at);
    startEditing(cellText(read(cell.field)));
  };

  // Coming back to the grid after leaving it: keys are the grid's again, from the anchor.
  const reclaim = () => {
    if (!captureWindowKeys || capturingRef.current) return;
    setCapturing(true);
    const { anchor: at } = selectionRef.current;
    if (at) selectAlone(at);
  };

  return (
    <div
      ref={rootRef}
      className={cn('flex min-h-0 flex-col', className)}
      onMouseDownCapture={reclaim}
      onFocus={reclaim}
      data-capturing={capturing || undefined}
    >
      <div ref={scrollRef} className="scrollbar-thin relative min-h-0 flex-1 overflow-auto">
        <div
          role="grid"
          aria-label={label}
          aria-rowcount={rows.length + 1}
          aria-colcount={columns.length}
          aria-multiselectable
          className="relative text-sm"
          // Narrower than its box, the grid still draws its header and row lines across it.
          style={{ width: totalWidth, minWidth: '100%' }}
        >
          <div role="rowgroup" className="sticky top-0 z-20">
            <div
              role="row"
              aria-rowindex={1}
              className="flex border-b border-line bg-subtle"
              style={{ height: HEADER_HEIGHT, width: totalWidth, minWidth: '100%' }}
            >
              {columnIndexes.map((col, i) => (
                <div
                  key={columns[col]!.id}
                  role="columnheader"
                  aria-colindex={col + 1}
                  className={cn(
                    'flex shrink-0 items-center truncate px-3 text-xs font-semibold uppercase tracking-wide text-fg-secondary',
                    columns[col]!.editor && 'justify-end',
                    col === 0 && 'sticky left-0 z-10 border-r border-line bg-subtle',
                  )}
                  style={{
                    width: widths[col],
                    marginLeft: gapBefore(starts, widths, columnIndexes, i),
                  }}
                >
                  {columns[col]!.header}
                </div>
              ))}
            </div>
          </div>
          <div role="rowgroup" className="relative" style={{ height: rows.length * ROW_HEIGHT }}>
            {rowIndexes.map((rowIndex) => {
              const row = rows[rowIndex]!;
              return (
                <div
                  key={rowKey(row)}
                  role="row"
                  aria-rowindex={rowIndex + 2}
                  className="absolute left-0 top-0 flex border-b border-line"
                  style={{
                    height: ROW_HEIGHT,
                    width: totalWidth,
                    minWidth: '100%',
                    transform: `translateY(${rowIndex * ROW_HEIGHT}px)`,
                  }}
                >
                  {columnIndexes.map((col, i) => {
                    const at = { row: rowIndex, col };
                    const column = columns[col]!;
                    const cell = matrix[rowIndex]?.[col] ?? null;
                    const place = {
                      at,
                      pinned: col === 0,
                      width: widths[col]!,
                      marginLeft: gapBefore(starts, widths, columnIndexes, i),
                      scrollMarginLeft: col === 0 ? 0 : widths[0]!,
                      onMouseDown: onCellMouseDown,
                      onMouseEnter: onCellMouseEnter,
                    };
                    if (!cell || !column.editor) {
                      return (
                        <StaticCell key={column.id} {...place}>
                          {column.render?.(row)}
                        </StaticCell>
                      );
                    }
                    const isAnchor = sameCoord(anchor, at);
                    return (
                      <EditableCell
                        key={column.id}
                        {...place}
                        control={control}
                        field={cell.field}
                        name={`${column.editor.name} of ${rowLabel(row)}`}
                        placeholder={column.editor.placeholder}
                        readOnly={!cell.enabled}
                        isAnchor={isAnchor}
                        isSelected={anchor !== null && end !== null && inRect(at, anchor, end)}
                        isFilled={
                          !isAnchor &&
                          anchor !== null &&
                          fillEnd !== null &&
                          inRect(at, anchor, fillEnd)
                        }
                        editing={isAnchor && editing}
                        draft={draft}
                        onDraft={setDraft}
                        onCommit={commitEdit}
                        onDoubleClick={onCellDoubleClick}
                        onFillHandleMouseDown={onFillHandleMouseDown}
                      />
                    );
                  })}
                </div>
              );
            })}
          </div>
        </div>
      </div>
    </div>
  );
}

/** Space left for the columns not drawn between this one and the one drawn before it. */
function gapBefore(starts: number[], widths: number[], drawnColumns: number[], i: number) {
  const col = drawnColumns[i]!;
  const previous = drawnColumns[i - 1];
  const previousEnd = previous === undefined ? 0 : starts[previous]! + widths[previous]!;
  return starts[col]! - previousEnd;
}

interface CellPlace {
  at: CellCoord;
  pinned: boolean;
  width: number;
  marginLeft: number;
  scrollMarginLeft: number;
  onMouseDown: (event: ReactMouseEvent, at: CellCoord) => void;
  onMouseEnter: (at: CellCoord) => void;
}

const cellClasses = (pinned: boolean) =>
  cn(
    'relative flex shrink-0 select-none items-center bg-main px-3 text-fg-primary outline-none',
    pinned && 'sticky left-0 z-10 border-r border-line',
  );

/** A cell the grid shows but does not edit or select, such as a row's name. */
function StaticCell({
  at,
  pinned,
  width,
  marginLeft,
  onMouseDown,
  onMouseEnter,
  children,
}: CellPlace & { children: ReactNode }) {
  return (
    <div
      role="gridcell"
      aria-colindex={at.col + 1}
      aria-readonly
      onMouseDown={(event) => onMouseDown(event, at)}
      onMouseEnter={() => onMouseEnter(at)}
      className={cn(cellClasses(pinned), 'min-w-0')}
      style={{ width, marginLeft }}
    >
      {children}
    </div>
  );
}

interface EditableCellProps<Values extends FieldValues> extends CellPlace {
  control: UseFormReturn<Values>['control'];
  field: string;
  name: string;
  placeholder?: string;
  readOnly: boolean;
  isAnchor: boolean;
  isSelected: boolean;
  isFilled: boolean;
  editing: boolean;
  draft: string;
  onDraft: (text: string) => void;
  onCommit: () => void;
  onDoubleClick: (at: CellCoord) => void;
  onFillHandleMouseDown: (event: ReactMouseEvent) => void;
}

function EditableCell<Values extends FieldValues>({
  at,
  pinned,
  width,
  marginLeft,
  scrollMarginLeft,
  onMouseDown,
  onMouseEnter,
  control,
  field,
  name,
  placeholder,
  readOnly,
  isAnchor,
  isSelected,
  isFilled,
  editing,
  draft,
  onDraft,
  onCommit,
  onDoubleClick,
  onFillHandleMouseDown,
}: EditableCellProps<Values>) {
  const value: unknown = useWatch({ control, name: field as Path<Values> });
  const text = cellText(value);
  return (
    <div
      role="gridcell"
      aria-colindex={at.col + 1}
      // The value is part of the name: moving through the grid reads what each cell holds.
      aria-label={`${name}: ${text === '' ? 'empty' : text}`}
      aria-selected={isSelected}
      aria-readonly={readOnly || undefined}
      data-coord={coordKey(at)}
      tabIndex={isAnchor ? 0 : -1}
      onMouseDown={(event) => onMouseDown(event, at)}
      onMouseEnter={() => onMouseEnter(at)}
      onDoubleClick={() => onDoubleClick(at)}
      className={cn(
        cellClasses(pinned),
        'cursor-cell justify-end tabular-nums',
        isFilled && 'bg-subtle',
        (isSelected || isAnchor) && 'bg-accent-soft',
        // Reached by keyboard, the anchor's ring takes the focus colour every control shows.
        isAnchor && 'ring-2 ring-inset ring-accent focus-visible:ring-focus',
      )}
      style={{ width, marginLeft, scrollMarginTop: HEADER_HEIGHT, scrollMarginLeft }}
    >
      {editing ? (
        <input
          ref={(input) => {
            if (input && input.ownerDocument.activeElement !== input) {
              input.focus();
              input.setSelectionRange(input.value.length, input.value.length);
            }
          }}
          aria-label={name}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          placeholder={placeholder}
          value={draft}
          onChange={(event) => onDraft(event.target.value)}
          onBlur={onCommit}
          className="h-full w-full bg-transparent text-right tabular-nums text-fg-primary outline-none placeholder:text-muted"
        />
      ) : (
        <span aria-hidden className="truncate">
          {text === '' ? <span className="text-muted">{placeholder}</span> : text}
        </span>
      )}
      {isAnchor && !editing ? (
        <span
          aria-hidden
          data-fill-handle
          onMouseDown={onFillHandleMouseDown}
          className="absolute bottom-0 right-0 size-1.5 cursor-crosshair bg-accent"
        />
      ) : null}
    </div>
  );
}
