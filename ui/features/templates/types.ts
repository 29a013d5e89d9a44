// The message template records as the workspace holds them. The service's own shapes and the
// mapping between the two live in mappers.ts.

export type TemplateCategory = 'marketing' | 'utility' | 'authentication' | 'service';

/** `approved_mock` is shown as Active; `archived` stands for the service's archived flag. */
export type TemplateStatus = 'draft' | 'approved_mock' | 'archived';

export interface MessageTemplate {
  id: string;
  name: string;
  /** May hold placeholders such as `{{1}}` or `{{customer_name}}`. */
  body: string;
  /** The declared variable names. */
  variables: string[];
  /** Usually a `TemplateCategory`; passed through as the service sends it. */
  category: string;
  /** A language code such as `en` or `en-KE`. */
  language: string;
  status: TemplateStatus;
  /** The service's revision, sent back with an edit so a stale one is refused. */
  version: number;
  createdAt: string;
  updatedAt: string;
}

/** What the template editor edits. */
export interface TemplateFormValues {
  name: string;
  category: TemplateCategory;
  language: string;
  body: string;
  variables: string[];
  status: TemplateStatus;
}

/** The list screen's narrowing of the held templates, as its address says. */
export interface TemplateFilters {
  search: string;
  /** A status, or empty for all. */
  status: string;
  /** A category, or empty for all. */
  category: string;
  /** A language code, or empty for all. */
  language: string;
}
