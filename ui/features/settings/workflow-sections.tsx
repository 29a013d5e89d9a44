// The organization sections with a form each: Localization, Business hours, Customers, Inbox,
// and Tasks & tickets. Every save goes through the one settings load state.
import { useState, type FormEvent, type ReactNode, type SelectHTMLAttributes } from 'react';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select } from '@/components/input';
import { refusalText } from '@/core/api-client';
import {
  AuditNote,
  Notice,
  PolicyList,
  PolicyRow,
  SectionFrame,
  SettingsCard,
  StatusTile,
} from '@/features/settings/blocks';
import {
  ARCHIVE_BEHAVIORS,
  CONVERSATION_STARTS,
  DATE_FORMATS,
  TICKET_PRIORITIES,
  timeFormats,
  WEEK_STARTS,
  type Choice,
} from '@/features/settings/choices';
import { SaveButton, useHeldForm } from '@/features/settings/held-form';
import {
  businessHoursError,
  capitalise,
  changedSettings,
  daysInWeekOrder,
  ticketTargetErrors,
} from '@/features/settings/mappers';
import type { OrganizationSettings, SettingsChanges, Weekday } from '@/features/settings/types';
import { useSettingsWorkspace } from '@/features/settings/workspace-view';

function useHeldSettings() {
  const held = useSettingsWorkspace((state) => state.organizationSettings);
  const saving = useSettingsWorkspace((state) => state.settingsState === 'loading');
  return { held, saving };
}

/**
 * Saves the changes and reports a refusal in the form's own words. The answer replaces the held
 * record, which starts every open form again.
 */
function useSave() {
  const [error, setError] = useState<string | null>(null);
  const save = async (changes: SettingsChanges) => {
    setError(null);
    try {
      await useSettingsWorkspace.getState().saveOrganizationSettings(changes);
    } catch (failure) {
      setError(refusalText(failure));
    }
  };
  return { error, setError, save };
}

/** A select of fixed choices; the field's id and description reach the select itself. */
function ChoiceSelect<T extends string>({
  choices,
  value,
  onChange,
  ...field
}: {
  choices: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
} & Omit<SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange'>) {
  return (
    <Select {...field} value={value} onChange={(event) => onChange(event.target.value as T)}>
      {choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </Select>
  );
}

function CheckboxField({
  label,
  checked,
  onChange,
  disabled,
}: {
  label: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}) {
  return (
    <label className="flex items-center gap-2 text-sm text-fg-primary">
      <Checkbox
        checked={checked}
        disabled={disabled}
        onCheckedChange={(next) => onChange(next === true)}
      />
      {label}
    </label>
  );
}

function SettingsForm({
  label,
  onSubmit,
  children,
}: {
  label: string;
  onSubmit: () => void;
  children: ReactNode;
}) {
  return (
    <form
      noValidate
      aria-label={label}
      onSubmit={(event: FormEvent) => {
        event.preventDefault();
        onSubmit();
      }}
      className="flex flex-col gap-5"
    >
      {children}
    </form>
  );
}

type LocalizationValues = Pick<
  OrganizationSettings,
  'country' | 'currency' | 'timezone' | 'locale' | 'dateFormat' | 'timeFormat' | 'weekStartsOn'
>;

export function LocalizationSection() {
  const { held, saving } = useHeldSettings();
  const form = useHeldForm<LocalizationValues>(held, () => ({
    country: held.country,
    currency: held.currency,
    timezone: held.timezone,
    locale: held.locale,
    dateFormat: held.dateFormat,
    timeFormat: held.timeFormat,
    weekStartsOn: held.weekStartsOn,
  }));
  const { error, setError, save } = useSave();
  const { values, set } = form;

  return (
    <SectionFrame title="Regional and localization">
      <SettingsForm
        label="Regional and localization"
        onSubmit={() => void save(changedSettings(held, values))}
      >
        <InlineErrorBanner message={error} />
        <SettingsCard title="Regional defaults">
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Country">
              <Input
                value={values.country}
                onChange={(event) => set('country', event.target.value)}
              />
            </FormField>
            <FormField label="Default currency">
              <Input
                maxLength={5}
                value={values.currency}
                onChange={(event) => set('currency', event.target.value.toUpperCase())}
              />
            </FormField>
            <FormField label="Organization timezone">
              <Input
                value={values.timezone}
                onChange={(event) => set('timezone', event.target.value)}
              />
            </FormField>
            <FormField label="Locale">
              <Input
                value={values.locale}
                onChange={(event) => set('locale', event.target.value)}
              />
            </FormField>
            <FormField label="Date format">
              <ChoiceSelect
                choices={DATE_FORMATS}
                value={values.dateFormat}
                onChange={(value) => set('dateFormat', value)}
              />
            </FormField>
            <FormField label="Time format">
              <ChoiceSelect
                choices={timeFormats('12-hour')}
                value={values.timeFormat}
                onChange={(value) => set('timeFormat', value)}
              />
            </FormField>
            <FormField label="Week starts on">
              <ChoiceSelect
                choices={WEEK_STARTS}
                value={values.weekStartsOn}
                onChange={(value) => set('weekStartsOn', value)}
              />
            </FormField>
          </div>
        </SettingsCard>
        <FormActions>
          <Button
            onClick={() => {
              form.reset();
              setError(null);
            }}
          >
            Cancel
          </Button>
          <SaveButton label="Save localization" saving={saving} disabled={!form.changed} />
        </FormActions>
      </SettingsForm>
    </SectionFrame>
  );
}

export function BusinessHoursSection() {
  const { held, saving } = useHeldSettings();
  const form = useHeldForm(held, () => ({ days: daysInWeekOrder(held.businessHours) }));
  const { error, setError, save } = useSave();
  const days = form.values.days;

  const change = (day: Weekday, patch: Partial<(typeof days)[number]>) => {
    form.set(
      'days',
      days.map((entry) => (entry.day === day ? { ...entry, ...patch } : entry)),
    );
    setError(null);
  };

  const submit = () => {
    const problem = businessHoursError(days);
    if (problem) {
      setError(problem);
      return;
    }
    void save({ businessHours: days });
  };

  return (
    <SectionFrame
      title="Business hours"
      hint="These hours are displayed as operational availability. They do not trigger automatic WhatsApp replies."
    >
      <SettingsForm label="Business hours" onSubmit={submit}>
        <InlineErrorBanner message={error} />
        <SettingsCard title="Weekly schedule">
          <ul className="flex flex-col gap-3">
            {days.map((entry) => {
              const name = capitalise(entry.day);
              return (
                <li
                  key={entry.day}
                  className="grid grid-cols-[9rem_minmax(0,1fr)] items-center gap-3 sm:grid-cols-[9rem_8rem_auto_8rem_auto]"
                >
                  <CheckboxField
                    label={name}
                    checked={entry.enabled}
                    onChange={(enabled) => change(entry.day, { enabled })}
                  />
                  <Input
                    type="time"
                    aria-label={`${name} opening time`}
                    disabled={!entry.enabled}
                    value={entry.openTime}
                    onChange={(event) => change(entry.day, { openTime: event.target.value })}
                  />
                  <span aria-hidden className="text-sm text-fg-secondary">
                    to
                  </span>
                  <Input
                    type="time"
                    aria-label={`${name} closing time`}
                    disabled={!entry.enabled}
                    value={entry.closeTime}
                    onChange={(event) => change(entry.day, { closeTime: event.target.value })}
                  />
                  {entry.enabled ? (
                    <span />
                  ) : (
                    <span className="text-sm text-fg-secondary">Closed</span>
                  )}
                </li>
              );
            })}
          </ul>
        </SettingsCard>
        <FormActions>
          <Button
            onClick={() => {
              form.reset();
              setError(null);
            }}
          >
            Cancel
          </Button>
          <SaveButton label="Save business hours" saving={saving} disabled={!form.changed} />
        </FormActions>
      </SettingsForm>
    </SectionFrame>
  );
}

export function CustomersSection() {
  const { held, saving } = useHeldSettings();
  const form = useHeldForm(held, () => ({
    customerArchiveBehavior: held.customerArchiveBehavior,
  }));
  const { error, save } = useSave();

  return (
    <SectionFrame title="Customer management">
      <SettingsCard
        title="Duplicate detection"
        description="Current backend customer validation checks normalized primary phone numbers."
      >
        <StatusTile
          label="Strategy"
          value="Telephone"
          detail="Email-only duplicate rules are not implemented yet."
          tone="success"
        />
        <PolicyList>
          <PolicyRow
            label="Merge policy"
            detail="Customer merge endpoints are not exposed yet, so merge decisions stay manual."
          />
          <PolicyRow
            label="Reference-number rules"
            detail="Customer reference number generation is not organization-configurable yet."
          />
        </PolicyList>
      </SettingsCard>
      <SettingsForm
        label="Archive behavior"
        onSubmit={() => void save(changedSettings(held, form.values))}
      >
        <SettingsCard title="Archive behavior">
          <InlineErrorBanner message={error} />
          <FormField label="Archived customers in lists" className="max-w-sm">
            <ChoiceSelect
              choices={ARCHIVE_BEHAVIORS}
              value={form.values.customerArchiveBehavior}
              onChange={(value) => form.set('customerArchiveBehavior', value)}
            />
          </FormField>
          <FormActions>
            <SaveButton label="Save customer rules" saving={saving} disabled={!form.changed} />
          </FormActions>
        </SettingsCard>
      </SettingsForm>
      <SettingsCard title="Fields, tags, and segmentation">
        <PolicyList>
          <PolicyRow
            label="Required customer fields"
            detail="The customer form owns required-field validation today."
            status="Module-owned"
            tone="neutral"
          />
          <PolicyRow
            label="Custom fields"
            detail="Schema builder and typed custom fields require a backend contract."
          />
          <PolicyRow
            label="Tag governance"
            detail="Tag creation is currently inline in customer workflows, not centrally governed."
          />
        </PolicyList>
      </SettingsCard>
      <AuditNote label="Customer rules" permission="settings.manage_workflows" />
    </SectionFrame>
  );
}

export function InboxSection() {
  const { held, saving } = useHeldSettings();
  const form = useHeldForm(held, () => ({
    autoAssign: held.autoAssign,
    defaultConversationStatus: held.defaultConversationStatus,
    allowTicketCreationFromInbox: held.allowTicketCreationFromInbox,
  }));
  const { error, save } = useSave();
  const { values, set } = form;

  return (
    <SectionFrame title="Inbox and conversations">
      <SettingsForm
        label="Inbox defaults"
        onSubmit={() => void save(changedSettings(held, values))}
      >
        <InlineErrorBanner message={error} />
        <SettingsCard title="Conversation defaults">
          <FormField label="Default conversation status" className="max-w-sm">
            <ChoiceSelect
              choices={CONVERSATION_STARTS}
              value={values.defaultConversationStatus}
              onChange={(value) => set('defaultConversationStatus', value)}
            />
          </FormField>
          <CheckboxField
            label="Auto-assignment preference"
            checked={values.autoAssign}
            onChange={(checked) => set('autoAssign', checked)}
          />
          <CheckboxField
            label="Allow ticket creation from Inbox"
            checked={values.allowTicketCreationFromInbox}
            onChange={(checked) => set('allowTicketCreationFromInbox', checked)}
          />
        </SettingsCard>
        <SettingsCard title="Conversation rules">
          <PolicyList>
            <PolicyRow
              label="Reopen window"
              detail="A time-bound reopen policy is not enforced by the backend yet."
            />
            <PolicyRow
              label="Auto-close after inactivity"
              detail="Automatic closure needs scheduled workers before it can be enabled."
            />
            <PolicyRow
              label="Required resolution note"
              detail="Ticket close-note policy is saved under Tasks & tickets; conversation-level close notes are not separate yet."
              status="Partly available"
              tone="neutral"
            />
            <PolicyRow
              label="Outbound auto-replies"
              detail="Auto-replies are intentionally unavailable until provider and consent rules exist."
            />
          </PolicyList>
        </SettingsCard>
        <Notice>
          Automatic assignment workers and outbound auto-replies are not enabled by these settings.
        </Notice>
        <FormActions>
          <SaveButton label="Save inbox defaults" saving={saving} />
        </FormActions>
      </SettingsForm>
    </SectionFrame>
  );
}

export function TasksTicketsSection() {
  const { held, saving } = useHeldSettings();
  const form = useHeldForm(held, () => ({
    defaultTicketPriority: held.defaultTicketPriority,
    defaultTicketCategory: held.defaultTicketCategory,
    slaHours: String(held.slaHours || 24),
    firstResponseMinutes: String(held.firstResponseMinutes || 60),
    requireNotesOnClose: held.requireNotesOnClose,
  }));
  const { error, save } = useSave();
  const [rangeErrors, setRangeErrors] = useState<ReturnType<typeof ticketTargetErrors>>(null);
  const { values, set } = form;

  const submit = () => {
    const slaHours = Number(values.slaHours.trim() === '' ? NaN : values.slaHours);
    const firstResponseMinutes = Number(
      values.firstResponseMinutes.trim() === '' ? NaN : values.firstResponseMinutes,
    );
    const problems = ticketTargetErrors(slaHours, firstResponseMinutes);
    setRangeErrors(problems);
    if (problems) return;
    void save(
      changedSettings(held, {
        defaultTicketPriority: values.defaultTicketPriority,
        defaultTicketCategory: values.defaultTicketCategory,
        slaHours,
        firstResponseMinutes,
        requireNotesOnClose: values.requireNotesOnClose,
      }),
    );
  };

  return (
    <SectionFrame title="Tasks and tickets">
      <SettingsForm label="Ticket defaults" onSubmit={submit}>
        <InlineErrorBanner message={error} />
        <SettingsCard title="Ticket defaults">
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Default ticket priority">
              <ChoiceSelect
                choices={TICKET_PRIORITIES}
                value={values.defaultTicketPriority}
                onChange={(value) => set('defaultTicketPriority', value)}
              />
            </FormField>
            <FormField label="Default ticket category">
              <Input
                value={values.defaultTicketCategory}
                onChange={(event) => set('defaultTicketCategory', event.target.value)}
              />
            </FormField>
            <FormField label="SLA warning window, hours" error={rangeErrors?.slaHours ?? null}>
              <Input
                type="number"
                min={1}
                max={168}
                step={1}
                value={values.slaHours}
                onChange={(event) => set('slaHours', event.target.value)}
              />
            </FormField>
            <FormField
              label="First response target, minutes"
              error={rangeErrors?.firstResponseMinutes ?? null}
            >
              <Input
                type="number"
                min={1}
                max={1440}
                step={1}
                value={values.firstResponseMinutes}
                onChange={(event) => set('firstResponseMinutes', event.target.value)}
              />
            </FormField>
          </div>
          <CheckboxField
            label="Require notes before closing tickets"
            checked={values.requireNotesOnClose}
            onChange={(checked) => set('requireNotesOnClose', checked)}
          />
        </SettingsCard>
        <Notice>
          SLA values are persisted and surfaced, but automatic SLA enforcement is still limited to
          supported dashboard calculations.
        </Notice>
        <FormActions>
          <SaveButton label="Save ticket defaults" saving={saving} />
        </FormActions>
      </SettingsForm>
    </SectionFrame>
  );
}
