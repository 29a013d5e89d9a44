// The drawing rules of the analytics screen: rate colours, sparklines, distribution bars.

export type RateTone = 'success' | 'warning' | 'error';

/** Judged on the rate itself, not its rounded text: 79.96 reads "80.0%" but is not yet 80. */
export function rateTone(rate: number): RateTone {
  if (rate >= 80) return 'success';
  if (rate >= 50) return 'warning';
  return 'error';
}

export function rateText(rate: number): string {
  return `${rate.toFixed(1)}%`;
}

export const SPARK_WIDTH = 200;
export const SPARK_HEIGHT = 60;

/** The polyline's points attribute, "x,y x,y …"; empty for an empty series. */
export function sparklinePoints(values: readonly number[]): string {
  if (values.length === 0) return '';
  const min = Math.min(...values);
  const max = Math.max(...values);
  const range = max - min || 1;
  const step = 192 / Math.max(values.length - 1, 1);
  return values
    .map(
      (value, i) =>
        `${(4 + step * i).toFixed(1)},${(56 - ((value - min) / range) * 52).toFixed(1)}`,
    )
    .join(' ');
}

export interface DistributionRow {
  key: string;
  label: string;
  count: number;
  max: number;
  /** Whole percent of the largest count. */
  width: number;
}

export function distributionRows(
  distribution: Readonly<Record<string, number>>,
): DistributionRow[] {
  // Array.prototype.sort is stable: ties keep the answer's order.
  const entries = Object.entries(distribution).sort((a, b) => b[1] - a[1]);
  const max = entries.length > 0 ? Math.max(...entries.map(([, count]) => count)) || 1 : 1;
  return entries.map(([key, count]) => ({
    key,
    label: key.replace(/_/g, ' '),
    count,
    max,
    width: Math.round((count / max) * 100),
  }));
}
