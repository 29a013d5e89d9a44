// The page side of the host's SQL command set: the only way the UI reaches cache.db.
import { invoke } from '@/core/native';

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface Database {
  readonly name: string;
  execute(query: string, values?: unknown[]): Promise<ExecuteResult>;
  select<T = Record<string, unknown>>(query: string, values?: unknown[]): Promise<T[]>;
  close(): Promise<boolean>;
}

class HostDatabase implements Database {
  constructor(readonly name: string) {}

  async execute(query: string, values: unknown[] = []): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>('plugin:sql|execute', {
      db: this.name,
      query,
      values,
    });
    return { rowsAffected, lastInsertId };
  }

  select<T = Record<string, unknown>>(query: string, values: unknown[] = []): Promise<T[]> {
    return invoke<T[]>('plugin:sql|select', { db: this.name, query, values });
  }

  close(): Promise<boolean> {
    return close(this.name);
  }
}

export async function load(name: string): Promise<Database> {
  const handle = await invoke<string>('plugin:sql|load', { db: name });
  return new HostDatabase(handle);
}

export function close(name: string): Promise<boolean> {
  return invoke<boolean>('plugin:sql|close', { db: name });
}
