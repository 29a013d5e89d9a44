// The person's own sections: Appearance (saved to their account, then put on the document) and
// Notifications (each channel of each event, saved as it is ticked).
import { useState } from 'react';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Select } from '@/components/input';
import { refusalText } from '@/core/api-client';
import { PolicyList, PolicyRow, SectionFrame, SettingsCard } from '@/features/settings/blocks';
import {
  APPEARANCE_CHOICES,
  FONT_SIZES,
  LANDING_PAGES,
  type Choice,
} from '@/features/settings/choices';
import { useHeldForm } from '@/features/settings/held-form';
import { NOTIFICATION_CHANNELS } from '@/features/settings/types';
import { useSettingsWorkspace } from '@/features/settings/workspace-view';

function LabelledSelect<T extends string>({
  label,
  choices,
  value,
  onChange,
}: {
  label: string;
  choices: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
}) {
  return (
    <FormField label={label}>
      <Select value={value} onChange={(event) => onChange(event.target.value as T)}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </Select>
    </FormField>
  );
}

function Toggle({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="flex items-center gap-2 text-sm text-fg-primary">
      <Checkbox checked={checked} onCheckedChange={(next) => onChange(next === true)} />
      {label}
    </label>
  );
}

export function AppearanceSection() {
  const held = useSettingsWorkspace((state) => state.userPreferences);
  // Follows the held preferences until edited, so a load that lands after the section opened
  // is what the person edits, and a save never writes back values they did not choose.
  const form = useHeldForm(
    held,
    () => ({
      appearance: held.appearance,
      fontSize: held.fontSize,
      compactMode: held.compactMode,
      sidebarDefaultCollapsed: held.sidebarDefaultCollapsed,
      reduceMotion: held.reduceMotion,
      defaultLandingPage: held.defaultLandingPage,
    }),
    { keepEdits: true },
  );
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { values, set } = form;

  const save = async () => {
    setSaving(true);
    setError(null);
    try {
      await useSettingsWorkspace.getState().saveUserPreferences(values);
      form.markUnchanged();
    } catch (failure) {
      setError(refusalText(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <SectionFrame
      title="Appearance & accessibility"
      hint="Theme, density, and accessibility preferences apply immediately and are saved to your account."
    >
      <form
        noValidate
        aria-label="Appearance & accessibility"
        onSubmit={(event) => {
          event.preventDefault();
          if (!saving) void save();
        }}
        className="flex flex-col gap-5"
      >
        <InlineErrorBanner message={error} />
        <SettingsCard title="Display">
          <div className="grid gap-4 md:grid-cols-2">
            <LabelledSelect
              label="Appearance"
              choices={APPEARANCE_CHOICES}
              value={values.appearance}
              onChange={(value) => set('appearance', value)}
            />
            <LabelledSelect
              label="Text size"
              choices={FONT_SIZES}
              value={values.fontSize}
              onChange={(value) => set('fontSize', value)}
            />
            <LabelledSelect
              label="Default landing page"
              choices={LANDING_PAGES}
              value={values.defaultLandingPage}
              onChange={(value) => set('defaultLandingPage', value)}
            />
          </div>
          <Toggle
            label="Compact mode"
            checked={values.compactMode}
            onChange={(checked) => set('compactMode', checked)}
          />
          <Toggle
            label="Default sidebar to collapsed"
            checked={values.sidebarDefaultCollapsed}
            onChange={(checked) => set('sidebarDefaultCollapsed', checked)}
          />
          <Toggle
            label="Reduce motion"
            checked={values.reduceMotion}
            onChange={(checked) => set('reduceMotion', checked)}
          />
        </SettingsCard>
        {form.changed ? (
          <FormActions>
            <Button
              disabled={saving}
              onClick={() => {
                form.reset();
                setError(null);
              }}
            >
              Discard
            </Button>
            <Button type="submit" variant="primary" disabled={saving}>
              Save preferences
            </Button>
          </FormActions>
        ) : null}
      </form>
    </SectionFrame>
  );
}

export function NotificationsSection() {
  const rows = useSettingsWorkspace((state) => state.userPreferences.notificationPreferences);
  const update = useSettingsWorkspace((state) => state.updateNotificationPreference);

  return (
    <SectionFrame
      title="Notification preferences"
      hint="Desktop, sound, and email channels are simulated in this frontend-only stage."
    >
      <div className="overflow-x-auto rounded-xl border border-line bg-main">
        <table aria-label="Notification preferences" className="w-full text-sm">
          <thead>
            <tr className="border-b border-line text-left text-fg-secondary">
              <th scope="col" className="px-4 py-3 font-medium">
                Event
              </th>
              {NOTIFICATION_CHANNELS.map((channel) => (
                <th key={channel.key} scope="col" className="px-4 py-3 text-center font-medium">
                  {channel.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.event} className="border-b border-line last:border-b-0">
                <th scope="row" className="px-4 py-3 text-left font-medium text-fg-primary">
                  {row.label}
                </th>
                {NOTIFICATION_CHANNELS.map((channel) => (
                  <td key={channel.key} className="px-4 py-3 text-center">
                    <Checkbox
                      aria-label={`${row.label} - ${channel.label}`}
                      checked={row.channels[channel.key]}
                      onCheckedChange={(next) => void update(row.event, channel.key, next === true)}
                    />
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <SettingsCard title="Notification routing">
        <PolicyList>
          <PolicyRow
            label="Assigned agent alerts"
            detail="Per-event channel preferences above control current user notifications."
            status="Available"
            tone="success"
          />
          <PolicyRow
            label="Manager escalation alerts"
            detail="Escalation routing needs backend notification queues."
          />
          <PolicyRow
            label="Team-wide announcements"
            detail="Broadcasting internal notifications to whole teams is not implemented yet."
          />
          <PolicyRow
            label="Email summary schedule"
            detail="Email summary preference exists, but delivery provider jobs are not active."
            status="Backend later"
            tone="warning"
          />
        </PolicyList>
      </SettingsCard>
    </SectionFrame>
  );
}
