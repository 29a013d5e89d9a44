// The template editor: a panel over the right side of the Templates screen, for a new template
// or an existing one, with a live preview. The preview and every text here are React text, so a
// body holding markup shows its characters and nothing runs.
import { X } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import {
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogPerOpening,
  DialogTitle,
} from '@/components/dialog';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { isApiError } from '@/core/api-client';
import { CategoryChip } from '@/features/templates/columns';
import {
  cleanFormValues,
  formValuesOf,
  parseVariables,
  positionalPlaceholders,
  TEMPLATE_CATEGORIES,
  TEMPLATE_STATUSES,
  templateValidationError,
} from '@/features/templates/mappers';
import type {
  MessageTemplate,
  TemplateCategory,
  TemplateFormValues,
  TemplateStatus,
} from '@/features/templates/types';

const NAME_REQUIRED = 'Template name is required.';

/**
 * What a failed save tells the person: the service's own words when it refused the values or
 * the version (they say what to change), else the general advice.
 */
function saveFailureText(error: unknown): string {
  if (
    isApiError(error) &&
    (error.status === 409 || error.status === 422) &&
    typeof error.detail === 'string' &&
    error.detail.trim() !== ''
  ) {
    return error.detail;
  }
  return 'The template could not be saved. Refresh and try again.';
}

export interface TemplateEditorProps {
  open: boolean;
  /** The template being edited; absent to create one. */
  template?: MessageTemplate | null;
  onClose: () => void;
  /** Resolves when saved; a rejection is shown in the editor. */
  onSave: (values: TemplateFormValues) => Promise<unknown>;
}

export function TemplateEditor({ open, ...props }: TemplateEditorProps) {
  return (
    <DialogPerOpening open={open} onClose={props.onClose}>
      <EditorContent {...props} />
    </DialogPerOpening>
  );
}

function EditorContent({ template, onClose, onSave }: Omit<TemplateEditorProps, 'open'>) {
  const editing = Boolean(template);
  const start = formValuesOf(template);
  const [name, setName] = useState(start.name);
  const [category, setCategory] = useState<TemplateCategory>(start.category);
  const [language, setLanguage] = useState(start.language);
  const [body, setBody] = useState(start.body);
  const [variableText, setVariableText] = useState(start.variables.join(', '));
  const [status, setStatus] = useState<TemplateStatus>(start.status);
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);

  const variables = parseVariables(variableText);
  const positional = positionalPlaceholders(body);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const values: TemplateFormValues = { name, category, language, body, variables, status };
    const broken = templateValidationError(values);
    setProblem(broken);
    if (broken) {
      if (broken === NAME_REQUIRED) nameRef.current?.focus();
      return;
    }
    setSaving(true);
    try {
      await onSave(cleanFormValues(values));
    } catch (error) {
      setProblem(saveFailureText(error));
      setSaving(false);
    }
  };

  return (
    <DialogContent
      className="left-auto right-0 top-0 flex h-full max-h-none w-full max-w-[720px] translate-x-0 translate-y-0 flex-col rounded-none border-y-0 border-r-0 p-0 animate-sheet-in"
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        nameRef.current?.focus();
      }}
      onInteractOutside={(event) => {
        if (saving) event.preventDefault();
      }}
    >
      <div className="flex items-start justify-between gap-4 border-b border-line px-6 py-4">
        <div className="min-w-0">
          <DialogTitle>{editing ? 'Edit template' : 'Create template'}</DialogTitle>
          <DialogDescription className="mt-0.5">
            Internal broadcast templates only. Meta provider submission is not part of this surface.
          </DialogDescription>
        </div>
        <DialogClose asChild>
          <Button variant="ghost" size="icon-sm" aria-label="Close template editor">
            <X aria-hidden />
          </Button>
        </DialogClose>
      </div>

      <form
        noValidate
        aria-label={editing ? 'Edit template' : 'Create template'}
        onSubmit={(event) => void submit(event)}
        className="flex min-h-0 flex-1 flex-col"
      >
        <div className="scrollbar-thin grid min-h-0 flex-1 gap-6 overflow-y-auto px-6 py-5 md:grid-cols-[minmax(0,1fr)_15rem]">
          <div className="flex min-w-0 flex-col gap-4">
            <FormField
              label="Template name"
              required
              error={problem === NAME_REQUIRED ? NAME_REQUIRED : null}
            >
              <Input
                ref={nameRef}
                autoComplete="off"
                maxLength={120}
                placeholder="Order status update"
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </FormField>
            <div className="grid gap-4 sm:grid-cols-2">
              <FormField label="Category" required>
                <Select
                  value={category}
                  onChange={(event) => setCategory(event.target.value as TemplateCategory)}
                >
                  {TEMPLATE_CATEGORIES.map((choice) => (
                    <option key={choice.value} value={choice.value}>
                      {choice.label}
                    </option>
                  ))}
                </Select>
              </FormField>
              <FormField label="Language" required hint="Use a language code such as en or en-KE.">
                <Input
                  autoComplete="off"
                  placeholder="en"
                  value={language}
                  onChange={(event) => setLanguage(event.target.value)}
                />
              </FormField>
            </div>
            <FormField
              label="Body"
              required
              hint="Use neutral variables like {{1}} or {{customer_name}}. Do not paste scripts or HTML."
            >
              <Textarea
                rows={8}
                maxLength={4096}
                placeholder="Hello {{1}}, your order {{2}} is ready for review."
                value={body}
                onChange={(event) => setBody(event.target.value)}
              />
            </FormField>
            <FormField label="Variable names" hint="Comma-separated, unique, and non-executable.">
              <Input
                autoComplete="off"
                placeholder="customer_name, order_number"
                value={variableText}
                onChange={(event) => setVariableText(event.target.value)}
              />
            </FormField>
            <FormField label="Internal status">
              <Select
                value={status}
                onChange={(event) => setStatus(event.target.value as TemplateStatus)}
              >
                {TEMPLATE_STATUSES.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
            <InlineErrorBanner message={problem} />
          </div>

          <section aria-label="Template preview" className="flex min-w-0 flex-col gap-5">
            <section aria-labelledby="template-preview-heading" className="flex flex-col gap-2">
              <h3 id="template-preview-heading" className="text-sm font-semibold text-heading">
                Preview
              </h3>
              <p
                data-testid="template-preview"
                className="whitespace-pre-wrap break-words rounded-lg border border-line bg-subtle px-3 py-2 text-sm text-fg-primary"
              >
                {body === '' ? (
                  <span className="text-fg-secondary">Template body preview appears here.</span>
                ) : (
                  body
                )}
              </p>
              <p className="text-xs text-fg-secondary">
                Preview uses only the template content you entered. It is not a delivered WhatsApp
                message.
              </p>
            </section>
            <section aria-labelledby="template-validation-heading" className="flex flex-col gap-2">
              <h3 id="template-validation-heading" className="text-sm font-semibold text-heading">
                Validation
              </h3>
              <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-3 gap-y-2 text-sm">
                <dt className="text-fg-secondary">Category</dt>
                <dd>
                  <CategoryChip category={category} />
                </dd>
                <dt className="text-fg-secondary">Variables</dt>
                <dd className="tabular-nums">{variables.length}</dd>
                <dt className="text-fg-secondary">Positional</dt>
                <dd className="break-words">
                  {positional.length === 0 ? 'None' : positional.join(', ')}
                </dd>
                <dt className="text-fg-secondary">Provider</dt>
                <dd>Not managed</dd>
              </dl>
            </section>
          </section>
        </div>

        <FormActions className="px-6 pb-5">
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            Cancel
          </Button>
          <Button type="submit" variant="primary" disabled={saving}>
            {saving ? 'Saving...' : editing ? 'Save changes' : 'Create template'}
          </Button>
        </FormActions>
      </form>
    </DialogContent>
  );
}
