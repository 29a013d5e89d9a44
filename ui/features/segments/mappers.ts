// Pure functions between the service's segment JSON and the workspace's records: the mapping
// with its fallbacks, the rule vocabulary with what each value means, request bodies, the
// builder's rules and the list's search.
import type {
  Segment,
  SegmentDraft,
  SegmentRule,
  SegmentRuleValues,
} from '@/features/segments/types';

// ---- Vocabularies ------------------------------------------------------------------------

export interface RuleOperator {
  value: string;
  label: string;
}

export const RULE_OPERATORS: readonly RuleOperator[] = [
  { value: 'equals', label: 'Equals' },
  { value: 'not_equals', label: 'Does not equal' },
  { value: 'contains', label: 'Contains' },
  { value: 'greater_than', label: 'Greater than' },
  { value: 'less_than', label: 'Less than' },
];

export interface RuleField {
  value: string;
  label: string;
  /** The operators the service evaluates for this field, in the vocabulary's order. */
  operators: readonly string[];
  /** What a value of this field stands for, as the service reads it. */
  hint: string;
}

const TEXT_OPERATORS = ['equals', 'not_equals', 'contains'] as const;
const NUMBER_OPERATORS = ['equals', 'not_equals', 'greater_than', 'less_than'] as const;

export const RULE_FIELDS: readonly RuleField[] = [
  {
    value: 'tag',
    label: 'Tag',
    operators: TEXT_OPERATORS,
    hint: 'A tag name (any letter case) or a tag id.',
  },
  {
    value: 'city',
    label: 'City',
    operators: TEXT_OPERATORS,
    hint: 'The customer\'s "City" custom field; "does not equal" also matches customers without one.',
  },
  {
    value: 'assignedAgent',
    label: 'Assigned agent',
    operators: TEXT_OPERATORS,
    hint: "A team member's id or display name; contains looks in the name.",
  },
  {
    value: 'archived',
    label: 'Archived',
    operators: ['equals', 'not_equals'],
    hint: 'true or false. Without this rule archived customers are left out.',
  },
  {
    value: 'orderCount',
    label: 'Order count',
    operators: NUMBER_OPERATORS,
    hint: 'A whole number: orders that are not cancelled.',
  },
  {
    value: 'totalSpend',
    label: 'Total spend',
    operators: NUMBER_OPERATORS,
    hint: 'An amount in KES: the totals of completed orders.',
  },
  {
    value: 'lastActivityDays',
    label: 'Days since last activity',
    operators: NUMBER_OPERATORS,
    hint: 'Whole days since the customer was last active.',
  },
];

export function ruleField(field: string): RuleField | undefined {
  return RULE_FIELDS.find((choice) => choice.value === field);
}

/** A field the vocabulary does not know is shown as its raw value. */
export function fieldLabel(field: string): string {
  return ruleField(field)?.label ?? field;
}

export function operatorLabel(operator: string): string {
  return RULE_OPERATORS.find((choice) => choice.value === operator)?.label ?? operator;
}

/**
 * The operators offered for a rule: the field's own, plus the rule's current one when a stored
 * rule holds something else, so it still shows as chosen.
 */
export function operatorChoices(field: string, current: string): RuleOperator[] {
  const allowed = ruleField(field)?.operators;
  const offered = allowed
    ? RULE_OPERATORS.filter((choice) => allowed.includes(choice.value))
    : [...RULE_OPERATORS];
  return offered.some((choice) => choice.value === current)
    ? offered
    : [...offered, { value: current, label: operatorLabel(current) }];
}

/**
 * A rule moved to another field keeps its operator when the field takes it, else starts from
 * the field's first one.
 */
export function withField(rule: SegmentRule, field: string): SegmentRule {
  const allowed = ruleField(field)?.operators;
  const operator =
    !allowed || allowed.includes(rule.operator) ? rule.operator : (allowed[0] ?? 'equals');
  return { ...rule, field, operator };
}

// ---- Wire shapes -------------------------------------------------------------------------

export interface SegmentRuleWire {
  field: string;
  operator: string;
  value?: string | null;
}

export interface SegmentWire {
  id: string;
  name: string;
  description?: string | null;
  rules?: SegmentRuleWire[] | null;
  estimated_count?: number | null;
  version?: number | null;
  created_at: string;
  updated_at: string;
}

export interface SegmentListWire {
  items: SegmentWire[];
  total?: number;
}

export interface SegmentBodyWire {
  name: string;
  description: string;
  rules: SegmentRuleValues[];
}

// ---- From the wire -----------------------------------------------------------------------

// Rule ids are unique within one run and new on every load, so a reloaded list never reuses
// the rows of an earlier one.
let ruleCounter = 0;

export function ruleFromWire(wire: SegmentRuleWire): SegmentRule {
  ruleCounter += 1;
  return {
    id: `api-rule-${ruleCounter}`,
    field: wire.field,
    operator: wire.operator,
    value: wire.value ?? '',
  };
}

export function segmentFromWire(wire: SegmentWire): Segment {
  const count = wire.estimated_count;
  return {
    id: wire.id,
    name: wire.name,
    description: wire.description ?? '',
    rules: (wire.rules ?? []).map(ruleFromWire),
    customerIds: [],
    estimatedCount: typeof count === 'number' && Number.isFinite(count) ? count : null,
    version: wire.version ?? 0,
    createdAt: wire.created_at,
    updatedAt: wire.updated_at,
  };
}

// ---- The builder -------------------------------------------------------------------------

let newRuleCounter = 0;

/** A new builder row: a tag that equals nothing yet. */
export function newRule(): SegmentRule {
  newRuleCounter += 1;
  return { id: `new-rule-${newRuleCounter}`, field: 'tag', operator: 'equals', value: '' };
}

/** Number (from 1) of the first rule without a value, or 0 when every rule has one. */
export function firstBlankRule(rules: readonly SegmentRuleValues[]): number {
  return rules.findIndex((rule) => rule.value.trim() === '') + 1;
}

/** The first thing that keeps the builder from saving, in the order it is checked; or null. */
export function segmentValidationError(
  name: string,
  rules: readonly SegmentRuleValues[],
): string | null {
  if (name.trim() === '') return 'Segment name is required.';
  const blank = firstBlankRule(rules);
  if (blank > 0) return `Rule ${blank} needs a value.`;
  return null;
}

/** Rules as they are sent: values trimmed, the builder's ids dropped. */
export function rulesBody(rules: readonly SegmentRuleValues[]): SegmentRuleValues[] {
  return rules.map(({ field, operator, value }) => ({ field, operator, value: value.trim() }));
}

export function segmentDraft(
  name: string,
  description: string,
  rules: readonly SegmentRuleValues[],
): SegmentDraft {
  return { name: name.trim(), description: description.trim(), rules: rulesBody(rules) };
}

// ---- The list ----------------------------------------------------------------------------

/**
 * The segments a search finds: by name, description, or a rule read as "field operator value"
 * with the service's values (so "greater_than" finds, "Greater than" does not).
 */
export function filterSegments(segments: readonly Segment[], search: string): Segment[] {
  const text = search.trim().toLowerCase();
  if (text === '') return [...segments];
  return segments.filter(
    (segment) =>
      segment.name.toLowerCase().includes(text) ||
      segment.description.toLowerCase().includes(text) ||
      segment.rules.some((rule) =>
        `${rule.field} ${rule.operator} ${rule.value}`.toLowerCase().includes(text),
      ),
  );
}

/** "1 rule", "3 rules". */
export function ruleCountText(count: number): string {
  return `${count} ${count === 1 ? 'rule' : 'rules'}`;
}
