// The local time zone of a test file. Node reads TZ afresh when it is assigned, so the days
// and midnights a test computes are those of the zone it names, whatever the machine's is.
import { afterAll, beforeAll } from 'vitest';

export function inTimeZone(zone: string): void {
  const before = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  });
}
