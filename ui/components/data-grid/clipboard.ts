import type { GridCellType } from './types';

/** A cell's value as clipboard text: objects as JSON, nothing as empty text. */
export function cellText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** Selected values on one line, a tab between each, the way spreadsheets read a row. */
export function copiedText(values: readonly unknown[]): string {
  return values.map(cellText).join('\t');
}

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/**
 * Text converted for a cell of the given type: empty text stays empty; a number cell takes only
 * text that reads as a finite number. `undefined` when the text does not fit.
 */
export function converted(text: string, type: GridCellType): number | '' | undefined {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  switch (type) {
    case 'number': {
      if (!DECIMAL.test(trimmed)) return undefined;
      const value = Number(trimmed);
      return Number.isFinite(value) ? value : undefined;
    }
  }
}

/**
 * The values pasted text gives `count` fields, in order, repeated from the first when the text
 * holds fewer; null when any of them does not fit, so the paste changes nothing.
 */
export function pastedValues(
  text: string,
  count: number,
  type: GridCellType,
): (number | '')[] | null {
  const values = text.split('\t').map((part) => converted(part, type));
  if (values.some((value) => value === undefined)) return null;
  const fitting = values as (number | '')[];
  return Array.from({ length: count }, (_, i) => fitting[i % fitting.length]!);
}
