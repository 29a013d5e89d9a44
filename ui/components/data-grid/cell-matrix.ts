import type { CellCoord, Direction, GridCellType, GridColumn } from './types';

export interface MatrixCell {
  field: string;
  type: GridCellType;
  enabled: boolean;
}

/** Row by row, column by column: the editable cell at each place, or null where there is none. */
export type CellMatrix = readonly (readonly (MatrixCell | null)[])[];

export function buildMatrix<Row>(rows: readonly Row[], columns: readonly GridColumn<Row>[]) {
  return rows.map((row) =>
    columns.map(({ editor }): MatrixCell | null =>
      editor
        ? { field: editor.field(row), type: editor.type, enabled: editor.enabled?.(row) ?? true }
        : null,
    ),
  );
}

export const coordKey = ({ row, col }: CellCoord) => `${row}:${col}`;

export const sameCoord = (a: CellCoord | null, b: CellCoord | null) =>
  a !== null && b !== null && a.row === b.row && a.col === b.col;

export function cellAt(matrix: CellMatrix, { row, col }: CellCoord): MatrixCell | null {
  return matrix[row]?.[col] ?? null;
}

/** The first cell in reading order: where a grid without a selection starts. */
export function firstCell(matrix: CellMatrix): CellCoord | null {
  for (let row = 0; row < matrix.length; row++) {
    const col = matrix[row]!.findIndex((cell) => cell !== null);
    if (col >= 0) return { row, col };
  }
  return null;
}

const steps: Record<Direction, CellCoord> = {
  up: { row: -1, col: 0 },
  down: { row: 1, col: 0 },
  left: { row: 0, col: -1 },
  right: { row: 0, col: 1 },
};

/**
 * The next cell from `from` in a direction, passing over places without a cell; with `toEnd`,
 * the last cell that way. Null when there is no cell that way.
 */
export function moved(
  matrix: CellMatrix,
  from: CellCoord,
  direction: Direction,
  toEnd = false,
): CellCoord | null {
  const step = steps[direction];
  let found: CellCoord | null = null;
  for (
    let at = { row: from.row + step.row, col: from.col + step.col };
    at.row >= 0 && at.row < matrix.length && at.col >= 0 && at.col < (matrix[at.row]?.length ?? 0);
    at = { row: at.row + step.row, col: at.col + step.col }
  ) {
    if (cellAt(matrix, at)) {
      found = at;
      if (!toEnd) break;
    }
  }
  return found;
}

/** The rectangle's corners, top left then bottom right. */
export function bounds(a: CellCoord, b: CellCoord) {
  return {
    top: Math.min(a.row, b.row),
    bottom: Math.max(a.row, b.row),
    left: Math.min(a.col, b.col),
    right: Math.max(a.col, b.col),
  };
}

export function inRect(at: CellCoord, a: CellCoord, b: CellCoord): boolean {
  const { top, bottom, left, right } = bounds(a, b);
  return at.row >= top && at.row <= bottom && at.col >= left && at.col <= right;
}

/** The cells of the rectangle between two corners in reading order, places without one left out. */
export function cellsIn(
  matrix: CellMatrix,
  a: CellCoord,
  b: CellCoord,
): (CellCoord & { cell: MatrixCell })[] {
  const { top, bottom, left, right } = bounds(a, b);
  const found: (CellCoord & { cell: MatrixCell })[] = [];
  for (let row = top; row <= bottom; row++) {
    for (let col = left; col <= right; col++) {
      const cell = cellAt(matrix, { row, col });
      if (cell) found.push({ row, col, cell });
    }
  }
  return found;
}
