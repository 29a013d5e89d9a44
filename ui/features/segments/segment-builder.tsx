// The segment builder: a panel over the right side of the Segments screen, for a new segment or
// an existing one. Each rule is a field, an operator and a value chosen from what the service
// evaluates; the audience estimate is the service's count for the rules as they stand.
import { Plus, Trash2, X } from 'lucide-react';
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { groupDigits } from '@/components/count';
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
import {
  fieldLabel,
  firstBlankRule,
  newRule,
  operatorChoices,
  operatorLabel,
  RULE_FIELDS,
  ruleCountText,
  ruleField,
  rulesBody,
  segmentDraft,
  segmentValidationError,
  withField,
} from '@/features/segments/mappers';
import { useSegmentsStore } from '@/features/segments/slice';
import type { Segment, SegmentDraft, SegmentRule } from '@/features/segments/types';

const NAME_REQUIRED = 'Segment name is required.';
/** How long the rules must stay unchanged before the service is asked to count them. */
const ESTIMATE_DELAY_MS = 300;

/** The service's own words when it refused the values or the version; else the advice. */
function refusalOf(error: unknown): string | null {
  if (
    isApiError(error) &&
    (error.status === 409 || error.status === 422) &&
    typeof error.detail === 'string' &&
    error.detail.trim() !== ''
  ) {
    return error.detail;
  }
  return null;
}

type Estimate =
  | { state: 'incomplete' }
  | { state: 'counting' }
  | { state: 'counted'; count: number }
  | { state: 'refused'; message: string };

/**
 * The service's count for the rules, asked again once they have rested; an answer for rules
 * that have since changed is dropped, so the card never shows a count for other rules.
 */
function useAudienceEstimate(rules: readonly SegmentRule[]): Estimate {
  const body = JSON.stringify(rulesBody(rules));
  const incomplete = firstBlankRule(rules) > 0;
  const [estimate, setEstimate] = useState<Estimate>({ state: 'counting' });
  useEffect(() => {
    if (incomplete) {
      setEstimate({ state: 'incomplete' });
      return undefined;
    }
    let current = true;
    setEstimate({ state: 'counting' });
    const timer = window.setTimeout(() => {
      useSegmentsStore
        .getState()
        .estimateSegment(JSON.parse(body) as SegmentDraft['rules'])
        .then(
          (count) => {
            if (current) setEstimate({ state: 'counted', count });
          },
          (error: unknown) => {
            if (!current) return;
            setEstimate({
              state: 'refused',
              message: refusalOf(error) ?? 'The estimate is unavailable right now.',
            });
          },
        );
    }, ESTIMATE_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [body, incomplete]);
  return estimate;
}

export interface SegmentBuilderProps {
  open: boolean;
  /** The segment being edited; absent to create one. */
  segment?: Segment | null;
  onClose: () => void;
  /** Resolves when saved; a rejection is shown in the builder. */
  onSave: (draft: SegmentDraft) => Promise<unknown>;
}

export function SegmentBuilder({ open, ...props }: SegmentBuilderProps) {
  return (
    <DialogPerOpening open={open} onClose={props.onClose}>
      <BuilderContent {...props} />
    </DialogPerOpening>
  );
}

function BuilderContent({ segment, onClose, onSave }: Omit<SegmentBuilderProps, 'open'>) {
  const editing = Boolean(segment);
  const [name, setName] = useState(segment?.name ?? '');
  const [description, setDescription] = useState(segment?.description ?? '');
  const [rules, setRules] = useState<SegmentRule[]>(() =>
    (segment?.rules ?? []).map((rule) => ({ ...rule })),
  );
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const estimate = useAudienceEstimate(rules);

  const changeRule = (id: string, change: (rule: SegmentRule) => SegmentRule) =>
    setRules((current) => current.map((rule) => (rule.id === id ? change(rule) : rule)));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const broken = segmentValidationError(name, rules);
    setProblem(broken);
    if (broken) {
      if (broken === NAME_REQUIRED) nameRef.current?.focus();
      return;
    }
    setSaving(true);
    try {
      await onSave(segmentDraft(name, description, rules));
    } catch (error) {
      setProblem(refusalOf(error) ?? 'The segment could not be saved. Refresh and try again.');
      setSaving(false);
    }
  };

  const title = editing ? 'Edit segment' : 'Create segment';

  return (
    <DialogContent
      className="left-auto right-0 top-0 flex h-full max-h-none w-full max-w-[760px] translate-x-0 translate-y-0 flex-col rounded-none border-y-0 border-r-0 p-0 animate-sheet-in"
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
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription className="mt-0.5">
            Dynamic audience rules are evaluated by the backend. The browser never runs raw
            expressions.
          </DialogDescription>
        </div>
        <DialogClose asChild>
          <Button variant="ghost" size="icon-sm" aria-label="Close segment builder">
            <X aria-hidden />
          </Button>
        </DialogClose>
      </div>

      <form
        noValidate
        aria-label={title}
        onSubmit={(event) => void submit(event)}
        className="flex min-h-0 flex-1 flex-col"
      >
        <div className="scrollbar-thin grid min-h-0 flex-1 gap-6 overflow-y-auto px-6 py-5 md:grid-cols-[minmax(0,1fr)_14rem]">
          <div className="flex min-w-0 flex-col gap-4">
            <FormField
              label="Segment name"
              required
              error={problem === NAME_REQUIRED ? NAME_REQUIRED : null}
            >
              <Input
                ref={nameRef}
                autoComplete="off"
                maxLength={120}
                placeholder="High value customers"
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </FormField>
            <FormField label="Description">
              <Textarea
                rows={3}
                maxLength={1000}
                placeholder="Optional internal description for this audience."
                value={description}
                onChange={(event) => setDescription(event.target.value)}
              />
            </FormField>

            <section aria-labelledby="segment-rules-heading" className="flex flex-col gap-3">
              <div className="flex flex-wrap items-start justify-between gap-3">
                <div className="min-w-0">
                  <h3 id="segment-rules-heading" className="text-sm font-semibold text-heading">
                    Match all rules
                  </h3>
                  <p className="text-xs text-fg-secondary">
                    Fields and operators are selected from the backend-supported rule schema.
                  </p>
                </div>
                <Button
                  variant="secondary"
                  size="sm"
                  onClick={() => setRules((current) => [...current, newRule()])}
                >
                  <Plus aria-hidden />
                  Add rule
                </Button>
              </div>
              {rules.length === 0 ? (
                <p className="rounded-lg border border-dashed border-line px-4 py-3 text-sm text-fg-secondary">
                  No rules selected. The saved segment will match all customers the backend is
                  allowed to evaluate.
                </p>
              ) : (
                <ol className="flex flex-col gap-3">
                  {rules.map((rule, index) => (
                    <RuleRow
                      key={rule.id}
                      rule={rule}
                      number={index + 1}
                      onChange={(change) => changeRule(rule.id, change)}
                      onRemove={() =>
                        setRules((current) => current.filter((each) => each.id !== rule.id))
                      }
                    />
                  ))}
                </ol>
              )}
            </section>

            <InlineErrorBanner message={problem === NAME_REQUIRED ? null : problem} />
          </div>

          <aside aria-label="Segment review" className="flex min-w-0 flex-col gap-4">
            <EstimateCard estimate={estimate} />
            <section
              aria-labelledby="segment-schema-heading"
              className="flex flex-col gap-2 rounded-lg border border-line p-3"
            >
              <h3 id="segment-schema-heading" className="text-sm font-semibold text-heading">
                Rule schema
              </h3>
              <p className="text-sm tabular-nums text-fg-primary">{ruleCountText(rules.length)}</p>
              {rules.length > 0 ? (
                <ul className="flex flex-col gap-1 text-xs text-fg-secondary">
                  {rules.slice(0, 5).map((rule) => (
                    <li key={rule.id} className="break-words">
                      {fieldLabel(rule.field)} {operatorLabel(rule.operator).toLowerCase()}{' '}
                      {rule.value.trim() === '' ? '—' : rule.value}
                    </li>
                  ))}
                  {rules.length > 5 ? <li>+{rules.length - 5} more</li> : null}
                </ul>
              ) : null}
            </section>
          </aside>
        </div>

        <FormActions className="border-t border-line px-6 py-4">
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            Cancel
          </Button>
          <Button type="submit" variant="primary" disabled={saving}>
            {saving ? 'Saving...' : editing ? 'Save segment' : 'Create segment'}
          </Button>
        </FormActions>
      </form>
    </DialogContent>
  );
}

function RuleRow({
  rule,
  number,
  onChange,
  onRemove,
}: {
  rule: SegmentRule;
  number: number;
  onChange: (change: (rule: SegmentRule) => SegmentRule) => void;
  onRemove: () => void;
}) {
  const hintId = useId();
  const known = ruleField(rule.field);
  const fields = known
    ? RULE_FIELDS
    : [...RULE_FIELDS, { value: rule.field, label: rule.field, operators: [], hint: '' }];
  return (
    <li className="flex flex-col gap-1 rounded-lg border border-line p-3">
      <div className="grid grid-cols-[minmax(0,1fr)_minmax(0,1fr)_minmax(0,1fr)_auto] items-center gap-2">
        <Select
          aria-label={`Rule ${number} field`}
          value={rule.field}
          onChange={(event) => {
            const field = event.target.value;
            onChange((current) => withField(current, field));
          }}
        >
          {fields.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </Select>
        <Select
          aria-label={`Rule ${number} operator`}
          value={rule.operator}
          onChange={(event) => {
            const operator = event.target.value;
            onChange((current) => ({ ...current, operator }));
          }}
        >
          {operatorChoices(rule.field, rule.operator).map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </Select>
        <Input
          aria-label={`Rule ${number} value`}
          aria-describedby={known ? hintId : undefined}
          autoComplete="off"
          placeholder="Value"
          value={rule.value}
          onChange={(event) => {
            const value = event.target.value;
            onChange((current) => ({ ...current, value }));
          }}
        />
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={`Remove rule ${number}`}
          onClick={onRemove}
        >
          <Trash2 aria-hidden />
        </Button>
      </div>
      {known ? (
        <p id={hintId} className="text-xs text-fg-secondary">
          {known.hint}
        </p>
      ) : null}
    </li>
  );
}

function EstimateCard({ estimate }: { estimate: Estimate }) {
  return (
    <section
      aria-labelledby="segment-estimate-heading"
      className="flex flex-col gap-2 rounded-lg border border-line p-3"
    >
      <h3 id="segment-estimate-heading" className="text-sm font-semibold text-heading">
        Audience estimate
      </h3>
      <p
        data-testid="segment-estimate"
        aria-live="polite"
        className={
          estimate.state === 'counted'
            ? 'text-lg font-semibold tabular-nums text-fg-primary'
            : estimate.state === 'refused'
              ? 'text-sm text-danger'
              : 'text-sm text-fg-secondary'
        }
      >
        {estimate.state === 'incomplete'
          ? 'Give every rule a value to see who it reaches.'
          : estimate.state === 'counting'
            ? 'Estimating…'
            : estimate.state === 'counted'
              ? `${groupDigits(estimate.count)} ${estimate.count === 1 ? 'customer' : 'customers'}`
              : estimate.message}
      </p>
      <p className="text-xs text-fg-secondary">
        Estimates are calculated server-side after validation. The UI does not fabricate membership.
      </p>
    </section>
  );
}
