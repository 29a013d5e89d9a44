import type { ReactNode } from 'react';

/** The kinds of value a cell edits. Only numbers so far. */
export type GridCellType = 'number';

/** How an editable column's cells are named, edited and bound to the form state. */
export interface GridCellEditor<Row> {
  /** What one of these cells holds, as in "Price of Blue". */
  name: string;
  type: GridCellType;
  /** The form-state path the row's cell reads and writes, such as `variants.v1.price`. */
  field: (row: Row) => string;
  placeholder?: string;
  /** A cell the user may not change for now; it is still shown and selectable. */
  enabled?: (row: Row) => boolean;
}

export interface GridColumn<Row> {
  id: string;
  header: ReactNode;
  /** In pixels; 160 when left out, never more than 320. */
  width?: number;
  /** Present on editable columns; a column without one is skipped by selection. */
  editor?: GridCellEditor<Row>;
  /** What a non-editable cell shows. */
  render?: (row: Row) => ReactNode;
}

/** A cell's place: its row among the rows and its column among the columns. */
export interface CellCoord {
  row: number;
  col: number;
}

export type Direction = 'up' | 'down' | 'left' | 'right';
