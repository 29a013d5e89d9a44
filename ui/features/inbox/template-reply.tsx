// A reply from a template, offered by the composer once the customer's 24-hour window has
// closed (WhatsApp then takes only templates). The person picks an active template and fills
// each placeholder of its body; the preview and the sent text are plain text, values put in as
// typed.
import { FileText, RefreshCw } from 'lucide-react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { Button } from '@/components/button';
import { FormField } from '@/components/form';
import { Input, Select } from '@/components/input';
import { refusalText } from '@/core/api-client';
import { useInboxStore } from '@/features/inbox/slice';
import { fillPlaceholders, placeholderKeys, useActiveTemplates } from '@/features/templates/public';

/** The longest value the service takes for a placeholder. */
const VALUE_MAX = 1024;

export interface TemplateReplyProps {
  conversationId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function TemplateReply({ conversationId, open, onOpenChange }: TemplateReplyProps) {
  const openerRef = useRef<HTMLButtonElement>(null);
  const wasOpen = useRef(open);
  useEffect(() => {
    // Closing hands the keyboard back to the button that opened the panel.
    if (wasOpen.current && !open) openerRef.current?.focus();
    wasOpen.current = open;
  }, [open]);

  if (!open) {
    return (
      <Button
        ref={openerRef}
        variant="secondary"
        size="sm"
        className="self-start"
        onClick={() => onOpenChange(true)}
      >
        <FileText aria-hidden />
        Reply with a template
      </Button>
    );
  }
  return (
    <TemplateReplyPanel
      key={conversationId}
      conversationId={conversationId}
      onClose={() => onOpenChange(false)}
    />
  );
}

function TemplateReplyPanel({
  conversationId,
  onClose,
}: {
  conversationId: string;
  onClose: () => void;
}) {
  const { templates, loading, error: loadError, reload } = useActiveTemplates();
  const [templateId, setTemplateId] = useState('');
  const [values, setValues] = useState<Record<string, string>>({});
  const [problem, setProblem] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const chooserRef = useRef<HTMLSelectElement>(null);
  const fieldRefs = useRef(new Map<string, HTMLInputElement>());
  const headingId = useId();

  useEffect(() => chooserRef.current?.focus(), []);

  const template = templates.find((candidate) => candidate.id === templateId);
  const keys = template ? placeholderKeys(template.body) : [];
  const filled = Object.fromEntries(keys.map((key) => [key, (values[key] ?? '').trim()]));

  const send = async () => {
    if (!template || sending) return;
    const missing = keys.find((key) => filled[key] === '');
    if (missing !== undefined) {
      // The service's own words for the same refusal.
      setProblem(`Fill in {{${missing}}}.`);
      fieldRefs.current.get(missing)?.focus();
      return;
    }
    setProblem(null);
    setSending(true);
    try {
      await useInboxStore.getState().sendTemplateMessage(conversationId, template.id, filled);
      onClose();
    } catch (error) {
      setProblem(refusalText(error));
      setSending(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    // The composer around is a form of its own: Enter here sends the template, never a reply.
    if (event.key === 'Enter') {
      event.preventDefault();
      void send();
    }
  };

  return (
    <div
      role="group"
      aria-labelledby={headingId}
      className="flex flex-col gap-3 rounded-lg border border-line bg-subtle p-3"
    >
      <h3 id={headingId} className="text-sm font-semibold text-heading">
        Reply with a template
      </h3>
      {loadError ? (
        <div role="alert" className="flex flex-wrap items-center gap-2 text-sm text-danger">
          Templates could not be loaded. {loadError}
          <Button variant="ghost" size="sm" onClick={reload}>
            <RefreshCw aria-hidden />
            Try again
          </Button>
        </div>
      ) : null}
      <FormField
        label="Template"
        required
        hint={
          loading
            ? 'Loading templates…'
            : templates.length === 0 && !loadError
              ? 'No active templates yet. Mark a template Active on the Templates screen.'
              : undefined
        }
      >
        <Select
          ref={chooserRef}
          value={templateId}
          onChange={(event) => {
            setTemplateId(event.target.value);
            setProblem(null);
          }}
        >
          <option value="">Choose a template</option>
          {templates.map((candidate) => (
            <option key={candidate.id} value={candidate.id}>
              {candidate.name} ({candidate.language.toUpperCase()})
            </option>
          ))}
        </Select>
      </FormField>
      {template ? (
        <>
          {keys.length > 0 ? (
            <div className="grid gap-3 sm:grid-cols-2">
              {keys.map((key) => (
                <FormField key={key} label={`{{${key}}}`} required>
                  <Input
                    ref={(element) => {
                      if (element) fieldRefs.current.set(key, element);
                      else fieldRefs.current.delete(key);
                    }}
                    autoComplete="off"
                    maxLength={VALUE_MAX}
                    value={values[key] ?? ''}
                    onChange={(event) => {
                      const value = event.target.value;
                      setValues((current) => ({ ...current, [key]: value }));
                    }}
                    onKeyDown={onKeyDown}
                  />
                </FormField>
              ))}
            </div>
          ) : null}
          <section aria-label="Template reply preview" className="flex flex-col gap-1">
            <span className="text-xs font-medium text-fg-secondary">Preview</span>
            <p className="whitespace-pre-wrap break-words rounded-md border border-line bg-main px-3 py-2 text-sm text-fg-primary">
              {fillPlaceholders(template.body, filled)}
            </p>
          </section>
        </>
      ) : null}
      {problem ? (
        <p role="alert" className="text-xs font-medium text-danger">
          {problem}
        </p>
      ) : null}
      <div className="flex justify-end gap-2">
        <Button variant="ghost" size="sm" onClick={onClose} disabled={sending}>
          Cancel
        </Button>
        <Button
          variant="primary"
          size="sm"
          disabled={!template || sending}
          onClick={() => void send()}
        >
          {sending ? 'Sending…' : 'Send template'}
        </Button>
      </div>
    </div>
  );
}
