// Organization: the general settings form (name, support contact, regional defaults) and the
// workspace's identity card. The only form whose unsaved changes the workspace guards.
import { Lock } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select } from '@/components/input';
import { refusalText } from '@/core/api-client';
import { WORKSPACE_ADDRESS_PREFIX } from '@/core/workspace';
import {
  AuditNote,
  PolicyList,
  PolicyRow,
  SectionFrame,
  SettingsCard,
  StatusTile,
  TileGrid,
} from '@/features/settings/blocks';
import { DATE_FORMATS, timeFormats, WEEK_STARTS } from '@/features/settings/choices';
import { useHeldForm } from '@/features/settings/held-form';
import { changedSettings } from '@/features/settings/mappers';
import type {
  DateFormat,
  OrganizationSettings,
  TimeFormat,
  WeekStart,
} from '@/features/settings/types';
import { useSettingsWorkspace } from '@/features/settings/workspace-view';

type ProfileValues = Pick<
  OrganizationSettings,
  | 'organizationName'
  | 'supportEmail'
  | 'supportPhone'
  | 'country'
  | 'currency'
  | 'timezone'
  | 'locale'
  | 'dateFormat'
  | 'timeFormat'
  | 'weekStartsOn'
>;

const profileValues = (held: OrganizationSettings, sessionName: string): ProfileValues => ({
  organizationName: held.organizationName || sessionName,
  supportEmail: held.supportEmail,
  supportPhone: held.supportPhone,
  country: held.country,
  currency: held.currency,
  timezone: held.timezone,
  locale: held.locale,
  dateFormat: held.dateFormat,
  timeFormat: held.timeFormat,
  weekStartsOn: held.weekStartsOn,
});

/** The workspace's address name, else one made from the organization's name, else a dash. */
export function workspaceAddress(workspaceName: string, organizationName: string): string {
  if (workspaceName) return `${WORKSPACE_ADDRESS_PREFIX}${workspaceName}`;
  const fromName = organizationName.toLowerCase().replace(/ +/g, '-');
  return fromName ? `${WORKSPACE_ADDRESS_PREFIX}${fromName}` : '—';
}

export function ProfileSection({
  onChangedChange,
}: {
  onChangedChange: (changed: boolean) => void;
}) {
  const held = useSettingsWorkspace((state) => state.organizationSettings);
  const saving = useSettingsWorkspace((state) => state.settingsState === 'loading');
  const sessionName = useSettingsWorkspace((state) => state.session?.organization.name ?? '');
  const form = useHeldForm(held, () => profileValues(held, sessionName));
  const [error, setError] = useState<string | null>(null);
  const { values, set } = form;

  useEffect(() => onChangedChange(form.changed), [form.changed, onChangedChange]);
  // Leaving the section leaves nothing unsaved behind.
  useEffect(() => () => onChangedChange(false), [onChangedChange]);

  const edit = <K extends keyof ProfileValues>(field: K, value: ProfileValues[K]) => {
    set(field, value);
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    try {
      // The answer replaces the held record, which starts the form again, unchanged.
      await useSettingsWorkspace.getState().saveOrganizationSettings(changedSettings(held, values));
    } catch (failure) {
      setError(refusalText(failure) || 'Failed to save.');
    }
  };

  return (
    <SectionFrame
      title="General settings"
      hint="Manage your organization profile, contact details, and regional preferences."
    >
      <form
        noValidate
        aria-label="General settings"
        onSubmit={(event) => void submit(event)}
        className="flex flex-col gap-5"
      >
        <InlineErrorBanner message={error} />
        <SettingsCard title="Organization identity">
          <div className="grid gap-4 md:grid-cols-2">
            <FormField
              label="Organization name"
              hint="Shown in notifications, reports, and emails."
            >
              <Input
                placeholder="e.g. Acme Commerce"
                value={values.organizationName}
                onChange={(event) => edit('organizationName', event.target.value)}
              />
            </FormField>
            <FormField
              label={
                <>
                  Workspace URL
                  <span className="ml-2 inline-flex items-center gap-1 text-xs font-normal text-fg-secondary">
                    <Lock aria-hidden className="size-3" /> Set at registration
                  </span>
                </>
              }
              hint="Workspace URL cannot be changed after registration."
            >
              <Input
                readOnly
                value={workspaceAddress(held.workspaceName, sessionName)}
                className="bg-soft"
              />
            </FormField>
          </div>
        </SettingsCard>
        <SettingsCard title="Support contact">
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Support email">
              <Input
                type="email"
                placeholder="support@yourbusiness.co.ke"
                value={values.supportEmail}
                onChange={(event) => edit('supportEmail', event.target.value)}
              />
            </FormField>
            <FormField label="Support phone">
              <Input
                type="tel"
                placeholder="+254 700 000 000"
                value={values.supportPhone}
                onChange={(event) => edit('supportPhone', event.target.value)}
              />
            </FormField>
          </div>
        </SettingsCard>
        <SettingsCard title="Regional & localization">
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Country">
              <Input
                placeholder="Kenya"
                value={values.country}
                onChange={(event) => edit('country', event.target.value)}
              />
            </FormField>
            <FormField label="Currency">
              <Input
                placeholder="KES"
                value={values.currency}
                onChange={(event) => edit('currency', event.target.value)}
              />
            </FormField>
            <FormField label="Timezone">
              <Input
                placeholder="Africa/Nairobi"
                value={values.timezone}
                onChange={(event) => edit('timezone', event.target.value)}
              />
            </FormField>
            <FormField label="Locale">
              <Input
                placeholder="en-KE"
                value={values.locale}
                onChange={(event) => edit('locale', event.target.value)}
              />
            </FormField>
          </div>
        </SettingsCard>
        <SettingsCard title="Date & time display">
          <div className="grid gap-4 md:grid-cols-3">
            <FormField label="Date format">
              <Select
                value={values.dateFormat}
                onChange={(event) => edit('dateFormat', event.target.value as DateFormat)}
              >
                {DATE_FORMATS.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField label="Time format">
              <Select
                value={values.timeFormat}
                onChange={(event) => edit('timeFormat', event.target.value as TimeFormat)}
              >
                {timeFormats('12-hour (AM/PM)').map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField label="Week starts on">
              <Select
                value={values.weekStartsOn}
                onChange={(event) => edit('weekStartsOn', event.target.value as WeekStart)}
              >
                {WEEK_STARTS.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
          </div>
        </SettingsCard>
        {form.changed ? (
          <FormActions>
            <Button
              onClick={() => {
                form.reset();
                setError(null);
              }}
            >
              Discard
            </Button>
            <Button type="submit" variant="primary" disabled={saving}>
              {saving ? 'Saving…' : 'Save changes'}
            </Button>
          </FormActions>
        ) : null}
      </form>

      <WorkspaceIdentityCard />
    </SectionFrame>
  );
}

function WorkspaceIdentityCard() {
  return (
    <Card className="flex flex-col gap-4">
      <h3 className="text-base font-semibold text-heading">Workspace identity and audit</h3>
      <TileGrid>
        <StatusTile
          label="Workspace logo"
          value="Planned"
          detail="Logo upload needs media storage and validation."
          tone="warning"
        />
        <StatusTile
          label="Brand color"
          value="Planned"
          detail="Theme tokens are not organization-scoped yet."
          tone="warning"
        />
        <StatusTile
          label="Public support name"
          value="Uses organization name"
          detail="Separate public sender identity is not implemented yet."
        />
      </TileGrid>
      <SettingsCard title="Branding controls">
        <PolicyList>
          <PolicyRow
            label="Logo upload"
            detail="Requires backend media upload and image scanning before it can be enabled."
          />
          <PolicyRow
            label="Brand color"
            detail="Would apply to outbound templates and customer-facing surfaces once those exist."
          />
          <PolicyRow
            label="Public support display name"
            detail="Useful for email/SMS later; currently Corvel CRM uses organization identity."
            status="Read-only"
            tone="neutral"
          />
        </PolicyList>
      </SettingsCard>
      <AuditNote label="Organization identity" permission="settings.manage_general" />
    </Card>
  );
}
