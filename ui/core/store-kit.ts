// How the one application store is put together without core knowing the features.
//
// Each slice (core's own and every feature's) is declared with `defineSlice`: its creator and
// the values sign-out puts back. `ui/app` lists the slices and calls `createAppStore` once;
// core and the features reach the store through typed views (`storeView<...>()`), each view
// naming only the fields its code may read, so nothing below `ui/app` imports the whole.
import { create, type StateCreator, type StoreApi, type UseBoundStore } from 'zustand';

/** The load state of one collection. */
export type LoadState = 'idle' | 'loading' | 'success' | 'error';

/**
 * A slice: `create` builds its fields and actions; `get()` inside sees `Own & Needs`, where
 * `Needs` are the fields and actions of other slices it may call (the toast, the session, a
 * reload of another domain). `signedOut` lists the fields sign-out puts back, with their
 * values; fields it leaves out (filters, the sidebar) survive sign-out.
 */
export interface SliceDefinition<Own extends object, Needs extends object = object> {
  name: string;
  create: StateCreator<Own & Needs, [], [], Own>;
  signedOut: () => Partial<Own>;
}

export function defineSlice<Own extends object, Needs extends object = object>(
  definition: SliceDefinition<Own, Needs>,
): SliceDefinition<Own, Needs> {
  return definition;
}

/** Any slice, whatever it holds and needs (a list of them is what `ui/app` passes). */
interface AnySlice {
  name: string;
  create: (...args: never) => object;
  signedOut: () => object;
}
type OwnOf<S> = S extends { create: (...args: never) => infer Own } ? Own : never;
type Intersect<U> = (U extends unknown ? (part: U) => void : never) extends (whole: infer I) => void
  ? I
  : never;

/** The store made of a list of slices: every slice's own fields, together. */
export type StoreOf<Slices extends readonly AnySlice[]> = Intersect<OwnOf<Slices[number]>>;

/** What a slice's code sees of the store: its own fields and the ones it needs. */
type SeenBy<S> = S extends { create: (set: never, get: () => infer All, api: never) => object }
  ? All
  : never;
type MissingFor<Store, S> = S extends unknown ? Exclude<keyof SeenBy<S>, keyof Store> : never;

/**
 * Fields some slice of the list needs and none declares. A slice listed without the slices it
 * calls fails to compile here, naming the fields, instead of failing when the call runs.
 */
export type UnmetNeeds<Slices extends readonly AnySlice[]> = MissingFor<
  StoreOf<Slices>,
  Slices[number]
>;
type NeedsMet<Slices extends readonly AnySlice[]> = [UnmetNeeds<Slices>] extends [never]
  ? unknown
  : { unmetNeeds: UnmetNeeds<Slices> };

type Bound = UseBoundStore<StoreApi<object>>;

let bound: { store: Bound; signedOut: () => object } | undefined;

function theStore(): Bound {
  if (!bound) throw new Error('The application store has not been created yet.');
  return bound.store;
}

/**
 * Creates the application store from its slices and makes it the one every view reads. Called
 * once, by `ui/app`. Two slices declaring the same field is a mistake in the list, so it throws.
 */
export function createAppStore<const Slices extends readonly AnySlice[]>(
  slices: Slices & NeedsMet<Slices>,
): UseBoundStore<StoreApi<StoreOf<Slices>>> {
  const store = create<object>()((set, get, api) => {
    const state: Record<string, unknown> = {};
    for (const slice of slices) {
      // Each slice sees the whole store as its own fields plus what it needs; the list in
      // `ui/app` is where the two meet, checked by `StoreOf`.
      const part = (slice.create as unknown as StateCreator<object>)(set, get, api);
      for (const [field, value] of Object.entries(part)) {
        if (Object.hasOwn(state, field)) {
          throw new Error(`Field "${field}" of slice "${slice.name}" is declared twice.`);
        }
        state[field] = value;
      }
    }
    return state;
  });
  const signedOut = () => Object.assign({}, ...slices.map((slice) => slice.signedOut())) as object;
  bound = { store, signedOut };
  return store as unknown as UseBoundStore<StoreApi<StoreOf<Slices>>>;
}

/** The values every slice puts back at sign-out, together. */
export function signedOutState(): object {
  if (!bound) throw new Error('The application store has not been created yet.');
  return bound.signedOut();
}

/** Forgets the signed-in user's data in every slice (core's sign-out calls it). */
export function resetToSignedOut(): void {
  theStore().setState(signedOutState());
}

/** Puts the store back to how a fresh page creates it (tests run one after another on it). */
export function resetAppStore(): void {
  const store = theStore();
  store.setState(store.getInitialState(), true);
}

/** A typed window onto the application store: a hook with `getState`/`setState`/`subscribe`. */
export interface StoreView<S> {
  <R>(selector: (state: S) => R): R;
  getState(): S;
  setState(partial: Partial<S> | ((state: S) => Partial<S>)): void;
  subscribe(listener: (state: S, previous: S) => void): () => void;
}

/**
 * A view of the store as `S`, for code that may read and call only `S` (a feature's own slice
 * plus what it needs). The store is looked up on use, so views can be made at module level,
 * before `ui/app` has created it.
 */
export function storeView<S>(): StoreView<S> {
  const view = <R>(selector: (state: S) => R): R => theStore()((state) => selector(state as S));
  return Object.assign(view, {
    getState: () => theStore().getState() as S,
    setState: (partial: Partial<S> | ((state: S) => Partial<S>)) =>
      theStore().setState(partial as Partial<object>),
    subscribe: (listener: (state: S, previous: S) => void) =>
      theStore().subscribe((state, previous) => listener(state as S, previous as S)),
  });
}
