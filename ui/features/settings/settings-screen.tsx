// The Settings workspace: a searchable list of sections beside the open one. The address names
// the section; a move away from unsaved organization details asks first.
import { Suspense, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { cn } from '@/components/lib/cn';
import { PageHeader, PageLayout } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState } from '@/components/states';
import { usePermissions } from '@/core/use-permissions';
import { SECTION_ICONS } from '@/features/settings/section-icons';
import {
  resolveSection,
  searchSettings,
  searchSummary,
  sectionById,
  sectionPath,
  SETTING_TOPICS,
  type SectionId,
} from '@/features/settings/sections';
import { usePreferencesStore } from '@/features/settings/preferences-slice';
import { useSettingsStore } from '@/features/settings/slice';
import { OverviewSection } from '@/features/settings/overview-section';
import { ProfileSection } from '@/features/settings/profile-section';
import {
  BusinessHoursSection,
  CustomersSection,
  InboxSection,
  LocalizationSection,
  TasksTicketsSection,
} from '@/features/settings/workflow-sections';
import { AppearanceSection, NotificationsSection } from '@/features/settings/preference-sections';
import {
  AutomationsAiSection,
  CommerceSection,
  DataSection,
  SecuritySection,
  SystemSection,
  TeamSection,
} from '@/features/settings/info-sections';
import { IntegrationsSection } from '@/features/whatsapp/public';

const TOPIC_HITS_SHOWN = 8;

export default function SettingsScreen() {
  const { section: requested } = useParams();
  const current = resolveSection(requested);
  const navigate = useNavigate();
  const { can } = usePermissions();

  const [query, setQuery] = useState('');
  const [focusedTopicId, setFocusedTopicId] = useState<string | null>(null);
  const [profileChanged, setProfileChanged] = useState(false);
  const [pendingMove, setPendingMove] = useState<SectionId | null>(null);

  // An alias or an unknown section is replaced, so the address always names what is shown.
  useEffect(() => {
    if (requested !== current) navigate(sectionPath(current), { replace: true });
  }, [requested, current, navigate]);

  useEffect(() => {
    void useSettingsStore.getState().loadOrganizationSettings();
    void usePreferencesStore.getState().loadUserPreferences();
  }, []);

  const search = useMemo(() => searchSettings(query, can), [query, can]);
  const currentSection = sectionById(current);
  const focusedTopic = SETTING_TOPICS.find((topic) => topic.id === focusedTopicId);

  const moveTo = (target: SectionId, topicId: string | null) => {
    setQuery('');
    setFocusedTopicId(topicId);
    if (target === current) return;
    if (profileChanged) setPendingMove(target);
    else navigate(sectionPath(target));
  };

  const discardAndMove = () => {
    const target = pendingMove;
    setPendingMove(null);
    setProfileChanged(false);
    if (target) navigate(sectionPath(target));
  };

  return (
    <PageLayout variant="settings" label="Settings">
      <PageHeader
        title="Settings"
        description={`Configure ${currentSection.label.toLowerCase()} for this workspace.`}
      />
      <div className="flex flex-col gap-6 lg:flex-row lg:items-start">
        <aside className="flex w-full shrink-0 flex-col gap-4 lg:sticky lg:top-0 lg:w-64">
          <SearchField
            value={query}
            onChange={setQuery}
            label="Search settings"
            placeholder="Search settings"
            debounceMs={120}
            className="sm:w-full"
          />
          {query.trim() !== '' ? (
            <div className="flex flex-col gap-2">
              <p aria-live="polite" className="text-sm text-fg-secondary">
                {searchSummary(search)}
              </p>
              {search.topics.length > 0 ? (
                <ul aria-label="Matching settings" className="flex flex-col gap-1">
                  {search.topics.slice(0, TOPIC_HITS_SHOWN).map((topic) => (
                    <li key={topic.id}>
                      <button
                        type="button"
                        onClick={() => moveTo(topic.section, topic.id)}
                        className="focus-ring w-full rounded-md px-3 py-2 text-left transition-colors hover:bg-soft"
                      >
                        <span className="block text-sm font-medium text-fg-primary">
                          {topic.label}
                        </span>
                        <span className="block text-xs text-fg-secondary">
                          {sectionById(topic.section).label} - {topic.detail}
                        </span>
                      </button>
                    </li>
                  ))}
                </ul>
              ) : null}
            </div>
          ) : null}
          <nav aria-label="Settings sections">
            <h2 className="mb-2 px-3 text-xs font-semibold uppercase tracking-wide text-fg-secondary">
              Sections
            </h2>
            <ul className="flex flex-col gap-0.5">
              {search.sections.map((section) => {
                const Icon = SECTION_ICONS[section.id];
                const isCurrent = section.id === current;
                return (
                  <li key={section.id}>
                    <Link
                      to={sectionPath(section.id)}
                      aria-current={isCurrent ? 'page' : undefined}
                      onClick={(event) => {
                        event.preventDefault();
                        moveTo(section.id, null);
                      }}
                      className={cn(
                        'focus-ring flex items-center gap-2.5 rounded-md px-3 py-2 text-sm transition-colors',
                        isCurrent
                          ? 'bg-accent-soft font-semibold text-accent-strong dark:text-accent'
                          : 'text-fg hover:bg-soft hover:text-fg-primary',
                      )}
                    >
                      <Icon aria-hidden className="size-4 shrink-0" />
                      {section.label}
                    </Link>
                  </li>
                );
              })}
            </ul>
          </nav>
        </aside>
        <div className="flex min-w-0 flex-1 flex-col gap-4">
          {focusedTopic && focusedTopic.section === current ? (
            <p className="rounded-lg border border-accent/30 bg-accent-soft px-4 py-3 text-sm text-fg">
              Focused setting: <strong className="text-fg-primary">{focusedTopic.label}</strong>.{' '}
              {focusedTopic.detail}
            </p>
          ) : null}
          {can(currentSection.permission) ? (
            <SectionContent
              id={current}
              onProfileChange={setProfileChanged}
              onShortcut={(target) => moveTo(target, null)}
            />
          ) : (
            <Card className="p-0">
              <AccessRestrictedState permissionKey={currentSection.permission} />
            </Card>
          )}
        </div>
      </div>
      <UnsavedChangesDialog
        open={pendingMove !== null}
        onStay={() => setPendingMove(null)}
        onDiscard={discardAndMove}
      />
    </PageLayout>
  );
}

function SectionContent({
  id,
  onProfileChange,
  onShortcut,
}: {
  id: SectionId;
  onProfileChange: (changed: boolean) => void;
  onShortcut: (target: SectionId) => void;
}): ReactNode {
  switch (id) {
    case 'overview':
      return <OverviewSection onShortcut={onShortcut} />;
    case 'profile':
      return <ProfileSection onChangedChange={onProfileChange} />;
    case 'localization':
      return <LocalizationSection />;
    case 'business-hours':
      return <BusinessHoursSection />;
    case 'customers':
      return <CustomersSection />;
    case 'inbox':
      return <InboxSection />;
    case 'commerce':
      return <CommerceSection />;
    case 'tasks-tickets':
      return <TasksTicketsSection />;
    case 'notifications':
      return <NotificationsSection />;
    case 'appearance':
      return <AppearanceSection />;
    case 'team':
      return <TeamSection />;
    case 'integrations':
      return (
        <Suspense fallback={null}>
          <IntegrationsSection />
        </Suspense>
      );
    case 'automations-ai':
      return <AutomationsAiSection />;
    case 'security':
      return <SecuritySection />;
    case 'data':
      return <DataSection />;
    case 'system':
      return <SystemSection />;
  }
}

function UnsavedChangesDialog({
  open,
  onStay,
  onDiscard,
}: {
  open: boolean;
  onStay: () => void;
  onDiscard: () => void;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onStay())}>
      <DialogContent>
        <DialogTitle>Unsaved changes</DialogTitle>
        <DialogDescription>You have unsaved changes. What would you like to do?</DialogDescription>
        <div className="mt-6 flex flex-wrap justify-end gap-2">
          <Button variant="secondary" onClick={onStay}>
            Stay on this page
          </Button>
          <Button variant="danger" onClick={onDiscard}>
            Discard changes
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
