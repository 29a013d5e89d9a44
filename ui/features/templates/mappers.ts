// Pure functions between the service's template JSON and the workspace's records: the mapping
// with its fallbacks, request bodies, the editor's rules, placeholders, the list's narrowing and
// the display values the screens share.
import type { StatusTone } from '@/components/status-badge';
import type {
  MessageTemplate,
  TemplateCategory,
  TemplateFilters,
  TemplateFormValues,
  TemplateStatus,
} from '@/features/templates/types';

// ---- Vocabularies ------------------------------------------------------------------------

interface Choice<T extends string> {
  value: T;
  label: string;
}

export const TEMPLATE_CATEGORIES: readonly Choice<TemplateCategory>[] = [
  { value: 'marketing', label: 'Marketing' },
  { value: 'utility', label: 'Utility' },
  { value: 'authentication', label: 'Authentication' },
  { value: 'service', label: 'Service' },
];

export const TEMPLATE_STATUSES: readonly Choice<TemplateStatus>[] = [
  { value: 'draft', label: 'Draft' },
  { value: 'approved_mock', label: 'Active' },
  { value: 'archived', label: 'Archived' },
];

/** Most variables a template may declare. */
export const MAX_VARIABLES = 20;

const LANGUAGE_CODE = /^[a-z]{2}(-[A-Z]{2})?$/;
const VARIABLE_NAME = /^[A-Za-z0-9_]+$/;

// ---- Wire shapes -------------------------------------------------------------------------

export interface TemplateWire {
  id: string;
  name: string;
  body: string;
  variables?: string[] | null;
  category: string;
  language: string;
  status: string;
  is_archived: boolean;
  version?: number | null;
  created_at: string;
  updated_at: string;
}

export interface TemplateListWire {
  items: TemplateWire[];
  total?: number;
}

/** What `POST /templates` takes. */
export interface TemplateCreateWire {
  name: string;
  body: string;
  variables: string[];
  category: string;
  language: string;
  status: 'draft' | 'approved_mock';
}

/** What `PATCH /templates/{id}` takes. */
export interface TemplateChangesWire {
  name: string;
  body: string;
  variables: string[];
  category: string;
  language: string;
  status?: 'draft' | 'approved_mock';
  expected_version?: number;
}

// ---- From the wire -----------------------------------------------------------------------

/** Archived is a flag beside the service's status; the workspace reads it as a status. */
export function templateFromWire(wire: TemplateWire): MessageTemplate {
  return {
    id: wire.id,
    name: wire.name,
    body: wire.body,
    variables: wire.variables ?? [],
    category: wire.category,
    language: wire.language,
    status: wire.is_archived
      ? 'archived'
      : wire.status === 'approved_mock'
        ? 'approved_mock'
        : 'draft',
    version: wire.version ?? 0,
    createdAt: wire.created_at,
    updatedAt: wire.updated_at,
  };
}

// ---- The editor --------------------------------------------------------------------------

/** The editor's variable text as a list: split at commas, trimmed, empty parts dropped. */
export function parseVariables(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

export function formValuesOf(template?: MessageTemplate | null): TemplateFormValues {
  if (!template) {
    return {
      name: '',
      category: 'marketing',
      language: 'en',
      body: '',
      variables: [],
      status: 'draft',
    };
  }
  const category = TEMPLATE_CATEGORIES.find((choice) => choice.value === template.category);
  return {
    name: template.name,
    category: category?.value ?? 'marketing',
    language: template.language,
    body: template.body,
    variables: [...template.variables],
    status: template.status,
  };
}

/** The first rule the values break, in the order the service checks them too; null when none. */
export function templateValidationError(
  values: Pick<TemplateFormValues, 'name' | 'language' | 'body' | 'variables'>,
): string | null {
  if (values.name.trim() === '') return 'Template name is required.';
  if (!LANGUAGE_CODE.test(values.language.trim())) {
    return 'Language must use a supported code such as en or en-KE.';
  }
  if (values.body.trim() === '') return 'Template body is required.';
  if (values.variables.length > MAX_VARIABLES) {
    return `Templates can define at most ${MAX_VARIABLES} variables.`;
  }
  const seen = new Set<string>();
  for (const name of values.variables) {
    const folded = name.toLowerCase();
    if (seen.has(folded)) return 'Variable names must be unique.';
    seen.add(folded);
  }
  if (values.variables.some((name) => !VARIABLE_NAME.test(name))) {
    return 'Variable names may only contain letters, numbers, and underscores.';
  }
  return null;
}

/** The values as they are saved: name, language and body trimmed. */
export function cleanFormValues(values: TemplateFormValues): TemplateFormValues {
  return {
    ...values,
    name: values.name.trim(),
    language: values.language.trim(),
    body: values.body.trim(),
  };
}

/** Archived is not a status the service stores: it goes through the archive call. */
function storedStatus(status: TemplateStatus): 'draft' | 'approved_mock' {
  return status === 'approved_mock' ? 'approved_mock' : 'draft';
}

export function templateCreateBody(values: TemplateFormValues): TemplateCreateWire {
  return {
    name: values.name,
    body: values.body,
    variables: values.variables,
    category: values.category,
    language: values.language,
    status: storedStatus(values.status),
  };
}

/**
 * An edit: every field the editor holds, the status unless the choice is Archived (which keeps
 * the status under the archive), and the version the editor started from.
 */
export function templateChangesBody(
  values: TemplateFormValues,
  version?: number,
): TemplateChangesWire {
  return {
    name: values.name,
    body: values.body,
    variables: values.variables,
    category: values.category,
    language: values.language,
    ...(values.status === 'archived' ? {} : { status: values.status }),
    ...(version === undefined ? {} : { expected_version: version }),
  };
}

// ---- Placeholders ------------------------------------------------------------------------

/** Every positional placeholder of a body, as written, in order, repeats kept. */
export function positionalPlaceholders(body: string): string[] {
  return Array.from(body.matchAll(/\{\{\d+\}\}/g), (match) => match[0]);
}

const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/g;

/** The keys of a body's placeholders (`1`, `customer_name`), each once, in order of appearance. */
export function placeholderKeys(body: string): string[] {
  return [...new Set(Array.from(body.matchAll(PLACEHOLDER), (match) => match[1] ?? ''))];
}

/**
 * The body with each placeholder that has a value put in, in one pass, so a value that itself
 * looks like a placeholder stays as typed; placeholders without a value stay as written.
 */
export function fillPlaceholders(body: string, values: Readonly<Record<string, string>>): string {
  return body.replace(PLACEHOLDER, (written, key: string) => {
    const value = Object.hasOwn(values, key) ? values[key] : undefined;
    return value === undefined || value === '' ? written : value;
  });
}

// ---- The list ----------------------------------------------------------------------------

export function filterTemplates(
  templates: readonly MessageTemplate[],
  filters: TemplateFilters,
): MessageTemplate[] {
  const search = filters.search.trim().toLowerCase();
  const language = filters.language.toLowerCase();
  return templates.filter(
    (template) =>
      (search === '' ||
        [template.name, template.body, template.language].some((text) =>
          text.toLowerCase().includes(search),
        )) &&
      (filters.status === '' || template.status === filters.status) &&
      (filters.category === '' || template.category === filters.category) &&
      (language === '' || template.language.toLowerCase() === language),
  );
}

/** The distinct languages of the held templates, sorted, for the language filter. */
export function templateLanguages(templates: readonly MessageTemplate[]): string[] {
  return [...new Set(templates.map((template) => template.language))].sort();
}

// ---- Display values ----------------------------------------------------------------------

export function variablesLabel(count: number): string {
  if (count === 0) return '—';
  return count === 1 ? '1 var' : `${count} vars`;
}

const CATEGORY_TONES: Readonly<Record<string, StatusTone>> = {
  marketing: 'warning',
  utility: 'info',
  authentication: 'error',
  service: 'success',
};

export function categoryTone(category: string): StatusTone {
  return Object.hasOwn(CATEGORY_TONES, category)
    ? (CATEGORY_TONES[category] ?? 'neutral')
    : 'neutral';
}

export function categoryLabel(category: string): string {
  return TEMPLATE_CATEGORIES.find((choice) => choice.value === category)?.label ?? category;
}

/** Active shows as such; other statuses as their value with underscores as blanks. */
export function templateStatusBadge(status: string): { label: string; tone: StatusTone } {
  if (status === 'approved_mock') return { label: 'Active', tone: 'success' };
  return { label: status.replace(/_/g, ' '), tone: 'neutral' };
}
