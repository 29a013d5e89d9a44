// The only code that touches the desktop host's command bridge. In a plain browser the
// bridge is absent and every call rejects, so callers (the offline cache) can skip quietly.

export interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __CORVEL__?: NativeBridge;
  }
}

export class NativeUnavailableError extends Error {
  constructor(command: string) {
    super(`The desktop host is not available (${command})`);
    this.name = 'NativeUnavailableError';
  }
}

function bridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__CORVEL__;
}

export function hasNativeBridge(): boolean {
  return bridge() !== undefined;
}

/** Calls a host command; resolves with its JSON result or rejects with its error text. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = bridge();
  if (!host) throw new NativeUnavailableError(command);
  return (await host.invoke(command, args)) as T;
}
