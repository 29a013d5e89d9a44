// A list's filters held in the address, declared once as a schema: what each parameter may
// hold and how it reads when absent or unknown. Screens get typed values and setters instead
// of parsing URLSearchParams by hand; every change starts the list from its first page.
import { useCallback, useMemo } from 'react';
import { useSearchParams } from 'react-router-dom';

/** Free text; absent reads as ''. */
export interface TextFilter {
  kind: 'text';
}
/** One of `values`; absent or anything else reads as ''. */
export interface ChoiceFilter {
  kind: 'choice';
  values: readonly string[];
}
/** On when the parameter is `true`; written only when on. */
export interface FlagFilter {
  kind: 'flag';
}
export type FilterField = TextFilter | ChoiceFilter | FlagFilter;
export type FilterSchema = Record<string, FilterField>;

export const textFilter = (): TextFilter => ({ kind: 'text' });
export const choiceFilter = (values: readonly string[]): ChoiceFilter => ({
  kind: 'choice',
  values,
});
export const flagFilter = (): FlagFilter => ({ kind: 'flag' });

export type FilterValues<S extends FilterSchema> = {
  [K in keyof S]: S[K] extends FlagFilter ? boolean : string;
};

export function readFilters<S extends FilterSchema>(
  params: URLSearchParams,
  schema: S,
): FilterValues<S> {
  const values: Record<string, string | boolean> = {};
  for (const [key, field] of Object.entries(schema)) {
    const raw = params.get(key);
    if (field.kind === 'flag') values[key] = raw === 'true';
    else if (field.kind === 'choice')
      values[key] = raw !== null && field.values.includes(raw) ? raw : '';
    else values[key] = raw ?? '';
  }
  return values as FilterValues<S>;
}

/** Writes one value: an empty text, an unknown choice or an off flag leaves the address. */
export function writeFilter(
  params: URLSearchParams,
  key: string,
  field: FilterField,
  value: string | boolean,
): void {
  const text =
    field.kind === 'flag'
      ? value === true
        ? 'true'
        : ''
      : field.kind === 'choice' && !field.values.includes(String(value))
        ? ''
        : String(value).trim();
  if (text) params.set(key, text);
  else params.delete(key);
}

export interface AddressFilters<S extends FilterSchema> {
  values: FilterValues<S>;
  /** True when any filter of the schema is set. */
  active: boolean;
  set<K extends keyof S & string>(key: K, value: FilterValues<S>[K]): void;
  /** Clears the schema's filters, and the named table parameters (`q`) with them. */
  clear(alsoClear?: readonly string[]): void;
}

export function useAddressFilters<S extends FilterSchema>(schema: S): AddressFilters<S> {
  const [params, setParams] = useSearchParams();
  const values = useMemo(() => readFilters(params, schema), [params, schema]);

  // One history entry per change; the page goes back to the first.
  const edit = useCallback(
    (change: (next: URLSearchParams) => void) =>
      setParams((current) => {
        const next = new URLSearchParams(current);
        change(next);
        next.delete('page');
        return next;
      }),
    [setParams],
  );

  return useMemo(
    () => ({
      values,
      active: Object.entries(values).some(([, value]) => value !== '' && value !== false),
      set: (key, value) => {
        const field = schema[key];
        if (field) edit((next) => writeFilter(next, key, field, value));
      },
      clear: (alsoClear = []) =>
        edit((next) => {
          for (const key of [...Object.keys(schema), ...alsoClear]) next.delete(key);
        }),
    }),
    [values, schema, edit],
  );
}
