// The Automations screen's dialogs: creating a draft, a rule's execution history and the
// outcome of a dry run. Each is mounted per opening, so it starts from its initial values.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogPerOpening,
  DialogTitle,
} from '@/components/dialog';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { isApiError, refusalText } from '@/core/api-client';
import { AutomationStatusBadge } from '@/features/automations/columns';
import { AUTOMATION_TRIGGERS, executionDuration } from '@/features/automations/mappers';
import { automationService } from '@/features/automations/service';
import type { Automation, AutomationExecution, DryRunResult } from '@/features/automations/types';

/** The service's words for a failure when it gave any, else the screen's own fallback. */
export function failureText(error: unknown, fallback: string): string {
  return isApiError(error) ? refusalText(error) : fallback;
}

// ---- Create ------------------------------------------------------------------------------

export interface CreateAutomationDialogProps {
  open: boolean;
  onClose: () => void;
  /** Resolves with the created rule; a rejection is shown in the dialog, input kept. */
  onCreate: (values: { name: string; description: string; trigger: string }) => Promise<unknown>;
}

export function CreateAutomationDialog({ open, onClose, onCreate }: CreateAutomationDialogProps) {
  return (
    <DialogPerOpening open={open} onClose={onClose}>
      <CreateContent onClose={onClose} onCreate={onCreate} />
    </DialogPerOpening>
  );
}

function CreateContent({ onClose, onCreate }: Omit<CreateAutomationDialogProps, 'open'>) {
  const [name, setName] = useState('');
  const [trigger, setTrigger] = useState('customer_created');
  const [description, setDescription] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating) return;
    if (name.trim() === '') {
      setProblem('Name is required.');
      nameRef.current?.focus();
      return;
    }
    setProblem(null);
    setCreating(true);
    try {
      await onCreate({ name, description, trigger });
    } catch (error) {
      setProblem(failureText(error, 'Failed to create automation.'));
      setCreating(false);
    }
  };

  return (
    <DialogContent
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        nameRef.current?.focus();
      }}
      onInteractOutside={(event) => {
        if (creating) event.preventDefault();
      }}
    >
      <DialogTitle>Create automation draft</DialogTitle>
      <DialogDescription>
        Define a trigger type to get started. Conditions and actions can be configured after saving
        the draft.
      </DialogDescription>
      <form
        noValidate
        aria-label="Create automation draft"
        onSubmit={(event) => void submit(event)}
        className="mt-4 flex flex-col gap-4"
      >
        <InlineErrorBanner message={problem} />
        <FormField label="Name" required>
          <Input
            ref={nameRef}
            autoComplete="off"
            maxLength={120}
            placeholder="e.g. Create follow-up task on new customer"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </FormField>
        <FormField label="Trigger">
          <Select value={trigger} onChange={(event) => setTrigger(event.target.value)}>
            {AUTOMATION_TRIGGERS.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </Select>
        </FormField>
        <FormField label="Description" hint="Optional — describe what this automation does.">
          <Textarea
            rows={3}
            maxLength={1000}
            placeholder="When a new customer is created, create a follow-up task."
            value={description}
            onChange={(event) => setDescription(event.target.value)}
          />
        </FormField>
        <FormActions>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" variant="primary" disabled={creating || name.trim() === ''}>
            {creating ? 'Creating…' : 'Create draft'}
          </Button>
        </FormActions>
      </form>
    </DialogContent>
  );
}

// ---- History -----------------------------------------------------------------------------

type HistoryState =
  | { state: 'loading' }
  | { state: 'loaded'; items: AutomationExecution[] }
  | { state: 'failed'; message: string };

export function HistoryDialog({
  automation,
  onClose,
}: {
  automation: Automation | null;
  onClose: () => void;
}) {
  return (
    <Dialog open={automation !== null} onOpenChange={(next) => (next ? undefined : onClose())}>
      {automation ? <HistoryContent automation={automation} /> : null}
    </Dialog>
  );
}

function HistoryContent({ automation }: { automation: Automation }) {
  const [history, setHistory] = useState<HistoryState>({ state: 'loading' });
  useEffect(() => {
    let current = true;
    automationService.executions(automation.id).then(
      (items) => {
        if (current) setHistory({ state: 'loaded', items });
      },
      (error: unknown) => {
        if (current) {
          setHistory({
            state: 'failed',
            message: failureText(error, 'Failed to load execution history.'),
          });
        }
      },
    );
    return () => {
      current = false;
    };
  }, [automation.id]);

  return (
    <DialogContent className="flex max-h-[80vh] flex-col">
      <DialogTitle>Execution history</DialogTitle>
      <DialogDescription>{automation.name}</DialogDescription>
      <div className="scrollbar-thin -mx-1 mt-4 min-h-0 flex-1 overflow-y-auto px-1">
        {history.state === 'loading' ? (
          <p role="status" className="py-6 text-center text-sm text-fg-secondary">
            Loading executions…
          </p>
        ) : history.state === 'failed' ? (
          <InlineErrorBanner message={history.message} />
        ) : history.items.length === 0 ? (
          <EmptyState
            compact
            title="No executions yet"
            description="This automation has not been triggered yet."
          />
        ) : (
          <ul aria-label="Executions" className="flex flex-col divide-y divide-line">
            {history.items.map((execution) => (
              <ExecutionRow key={execution.id} execution={execution} />
            ))}
          </ul>
        )}
      </div>
    </DialogContent>
  );
}

function ExecutionRow({ execution }: { execution: AutomationExecution }) {
  const duration = executionDuration(execution.started_at, execution.finished_at);
  const summary =
    execution.safe_error_summary ?? (execution.finished_at ? 'Completed' : 'Still running');
  return (
    <li className="flex items-center gap-3 py-2.5 text-sm">
      <AutomationStatusBadge status={execution.status} />
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="break-words text-fg-primary">{summary}</span>
        <RelativeTime value={execution.started_at} className="text-xs text-fg-secondary" />
      </div>
      {duration ? (
        <span className="shrink-0 tabular-nums text-xs text-fg-secondary">{duration}</span>
      ) : null}
    </li>
  );
}

// ---- Dry run -----------------------------------------------------------------------------

export type DryRunOutcome =
  { automation: Automation; result: DryRunResult } | { automation: Automation; error: string };

export function DryRunDialog({
  outcome,
  onClose,
}: {
  outcome: DryRunOutcome | null;
  onClose: () => void;
}) {
  return (
    <Dialog open={outcome !== null} onOpenChange={(next) => (next ? undefined : onClose())}>
      {outcome ? (
        <DialogContent>
          <DialogTitle>Dry run — {outcome.automation.name}</DialogTitle>
          <DialogDescription className="font-medium text-[color:lch(from_var(--status-warning)_min(l,44)_c_h)] dark:text-[color:lch(from_var(--status-warning)_max(l,63)_c_h)]">
            No production records were changed
          </DialogDescription>
          <div className="mt-4 flex flex-col gap-4 text-sm">
            {'error' in outcome ? (
              <InlineErrorBanner message={outcome.error} />
            ) : (
              <DryRunBody result={outcome.result} />
            )}
          </div>
          <Button variant="secondary" className="mt-6 w-full" onClick={onClose}>
            Close
          </Button>
        </DialogContent>
      ) : null}
    </Dialog>
  );
}

function DryRunBody({ result }: { result: DryRunResult }) {
  return (
    <>
      <p className="flex items-center gap-2">
        <span className="font-medium text-fg-primary">Trigger matched:</span>
        <StatusBadge
          status={result.matched ? 'matched' : 'not_matched'}
          tone={result.matched ? 'success' : 'neutral'}
          label={result.matched ? 'Yes' : 'No'}
          size="sm"
        />
      </p>
      {result.actions_would_execute.length > 0 ? (
        <section aria-label="Actions that would execute" className="flex flex-col gap-1">
          <h3 className="font-medium text-fg-primary">Actions that would execute:</h3>
          <ul className="flex flex-col gap-1">
            {result.actions_would_execute.map((action, index) => (
              <li key={index} className="break-words text-fg">
                <span aria-hidden className="mr-1.5 text-status-success">
                  ✓
                </span>
                {action}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {result.validation_errors.length > 0 ? (
        <section aria-label="Validation errors" className="flex flex-col gap-1">
          <h3 className="font-medium text-fg-primary">Validation errors:</h3>
          <ul className="flex flex-col gap-1">
            {result.validation_errors.map((problem, index) => (
              <li key={index} className="break-words text-danger">
                <span aria-hidden className="mr-1.5">
                  •
                </span>
                {problem}
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </>
  );
}
