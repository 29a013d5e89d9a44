// A stand-in for the desktop host's SQL command set, holding cache_entries in memory.
import { vi } from 'vitest';

export interface FakeHost {
  entries: Map<string, { payload: string; cachedAt: number }>;
  commands: string[];
}

export function fakeCacheHost({ failLoad = false } = {}): FakeHost {
  const host: FakeHost = { entries: new Map(), commands: [] };
  window.__CORVEL__ = {
    invoke: vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
      host.commands.push(command);
      const values = (args.values ?? []) as unknown[];
      const id = `${String(values[0])}/${String(values[1])}`;
      switch (command) {
        case 'plugin:sql|load':
          if (failLoad) throw new Error('migration 1 failed');
          return args.db;
        case 'plugin:sql|select': {
          const entry = host.entries.get(id);
          return entry ? [{ payload_json: entry.payload }] : [];
        }
        case 'plugin:sql|execute':
          host.entries.set(id, { payload: String(values[2]), cachedAt: Number(values[3]) });
          return [1, 0];
        default:
          throw new Error(`unexpected command ${command}`);
      }
    }),
  };
  return host;
}
