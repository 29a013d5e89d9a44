// Overview: the workspace's state at a glance, what is left to set up, and shortcuts.
import { CircleCheck, Circle } from 'lucide-react';
import { Link } from 'react-router-dom';
import { SectionFrame, SettingsCard, StatusTile, TileGrid } from '@/features/settings/blocks';
import { APPEARANCE_CHOICES } from '@/features/settings/choices';
import { sectionPath, type SectionId } from '@/features/settings/sections';
import { useSettingsWorkspace, useTeamCounts } from '@/features/settings/workspace-view';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

interface ReadinessItem {
  label: string;
  section: SectionId;
  complete: boolean;
  detail: string;
}

export function OverviewSection({ onShortcut }: { onShortcut: (section: SectionId) => void }) {
  const session = useSettingsWorkspace((state) => state.session);
  const settings = useSettingsWorkspace((state) => state.organizationSettings);
  const preferences = useSettingsWorkspace((state) => state.userPreferences);
  const team = useTeamCounts();

  const openDays = settings.businessHours.filter((day) => day.enabled).length;
  const supportEmail = settings.supportEmail.trim();
  const role = session?.user.role ?? '';
  const appearance =
    APPEARANCE_CHOICES.find((choice) => choice.value === preferences.appearance)?.label ??
    preferences.appearance;

  const readiness: ReadinessItem[] = [
    {
      label: 'Organization profile',
      section: 'profile',
      complete: supportEmail !== '',
      detail: supportEmail || 'Add a support email.',
    },
    {
      label: 'Business hours',
      section: 'business-hours',
      complete: openDays > 0,
      detail:
        openDays > 0
          ? `${plural(openDays, 'open day', 'open days')} configured.`
          : 'Set weekly availability.',
    },
    {
      label: 'Team roles',
      section: 'team',
      complete: team.roles > 0 && team.activeMembers > 0,
      detail: `${team.activeMembers} active members and ${team.roles} roles.`,
    },
    {
      label: 'WhatsApp integration',
      section: 'integrations',
      complete: true,
      detail: 'API mode can manage connections.',
    },
    {
      label: 'Security posture',
      section: 'security',
      complete: role !== '',
      detail: role ? `Current role: ${role}.` : 'No session role available.',
    },
  ];
  const done = readiness.filter((item) => item.complete).length;

  const shortcuts: { section: SectionId; label: string; detail: string }[] = [
    {
      section: 'profile',
      label: 'Organization profile',
      detail: 'Support contact and workspace identity',
    },
    { section: 'business-hours', label: 'Business hours', detail: 'Weekly operating schedule' },
    {
      section: 'integrations',
      label: 'Integrations',
      detail: 'WhatsApp, email, AI, and storage states',
    },
    { section: 'security', label: 'Security', detail: 'Session and authentication posture' },
  ];

  return (
    <SectionFrame title="Overview">
      <TileGrid>
        <StatusTile
          label="Organization"
          value={session?.organization.name || settings.organizationName}
          detail={supportEmail || 'Support email not set'}
          tone={supportEmail ? 'success' : 'warning'}
        />
        <StatusTile
          label="WhatsApp"
          value="Managed in integrations"
          detail="Live sending remains backend-gated"
        />
        <StatusTile
          label="Users and roles"
          value={`${team.activeMembers} active members`}
          detail={`${team.pendingInvitations} pending invitations, ${team.roles} roles`}
        />
        <StatusTile
          label="Business hours"
          value={openDays > 0 ? plural(openDays, 'open day', 'open days') : 'No open days'}
          detail={settings.timezone}
          tone={openDays > 0 ? 'success' : 'warning'}
        />
        <StatusTile
          label="Appearance"
          value={appearance}
          detail={preferences.compactMode ? 'Compact interface' : 'Comfortable interface'}
        />
        <StatusTile
          label="System"
          value="API mode"
          detail="System details are read-only"
          tone="success"
        />
      </TileGrid>

      <SettingsCard
        title={`Setup readiness: ${done}/${readiness.length}`}
        description="Core admin steps that make the workspace safer and easier to operate."
      >
        <ul className="flex flex-col gap-2">
          {readiness.map((item) => (
            <li key={item.label}>
              <Link
                to={sectionPath(item.section)}
                className="focus-ring flex items-start gap-3 rounded-md px-2 py-1.5 transition-colors hover:bg-soft"
              >
                {item.complete ? (
                  <CircleCheck
                    role="img"
                    aria-label="Complete"
                    className="mt-0.5 size-4 shrink-0 text-status-success"
                  />
                ) : (
                  <Circle
                    role="img"
                    aria-label="Not complete"
                    className="mt-0.5 size-4 shrink-0 text-muted"
                  />
                )}
                <span className="min-w-0">
                  <span className="block text-sm font-medium text-fg-primary">{item.label}</span>
                  <span className="block text-sm text-fg-secondary">{item.detail}</span>
                </span>
              </Link>
            </li>
          ))}
        </ul>
      </SettingsCard>

      <SettingsCard
        title="Configuration shortcuts"
        description="Jump to the operational settings operators usually need first."
      >
        <div className="grid gap-3 sm:grid-cols-2">
          {shortcuts.map((shortcut) => (
            <button
              key={shortcut.section}
              type="button"
              onClick={() => onShortcut(shortcut.section)}
              className="focus-ring rounded-lg border border-line bg-main px-4 py-3 text-left transition-colors hover:bg-soft"
            >
              <span className="block text-sm font-semibold text-heading">{shortcut.label}</span>
              <span className="block text-sm text-fg-secondary">{shortcut.detail}</span>
            </button>
          ))}
        </div>
      </SettingsCard>

      <SettingsCard
        title="Administrative audit posture"
        description="Every sensitive area now names whether it is persisted, linked to another module, or waiting for backend support."
      >
        <TileGrid>
          <StatusTile
            label="Persisted controls"
            value="Available"
            detail="Profile, localization, business hours, workflow defaults, notifications, and appearance."
            tone="success"
          />
          <StatusTile
            label="Audit trail links"
            value="Available"
            detail="Sections link to Audit for supported backend events."
          />
          <StatusTile
            label="Future controls"
            value="Labelled"
            detail="Exports, billing, provider setup, AI, hard deletes, and workers stay read-only until contracts exist."
            tone="warning"
          />
        </TileGrid>
      </SettingsCard>
    </SectionFrame>
  );
}
