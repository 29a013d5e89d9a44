// The settings workspace's sections and the setting topics that lead to them: the order of the
// navigation, the key each needs, and the words the search matches.
import type { PermissionKey } from '@/core/permissions';

export type SectionId =
  | 'overview'
  | 'profile'
  | 'localization'
  | 'business-hours'
  | 'customers'
  | 'inbox'
  | 'commerce'
  | 'tasks-tickets'
  | 'notifications'
  | 'appearance'
  | 'team'
  | 'integrations'
  | 'automations-ai'
  | 'security'
  | 'data'
  | 'system';

export type SectionScope = 'overview' | 'organization' | 'user' | 'system' | 'integration';

export interface SettingsSection {
  id: SectionId;
  label: string;
  /** The key that shows both the navigation entry and the content. */
  permission: PermissionKey;
  scope: SectionScope;
  keywords: readonly string[];
}

const section = (
  id: SectionId,
  label: string,
  permission: PermissionKey,
  scope: SectionScope,
  keywords: string,
): SettingsSection => ({ id, label, permission, scope, keywords: keywords.split(', ') });

/** In navigation order. */
export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  section('overview', 'Overview', 'settings.view', 'overview', 'status, health, summary, setup'),
  section(
    'profile',
    'Organization',
    'settings.manage_general',
    'organization',
    'profile, support, email, phone, workspace, slug',
  ),
  section(
    'localization',
    'Localization',
    'settings.manage_general',
    'organization',
    'timezone, locale, currency, date, time, week',
  ),
  section(
    'business-hours',
    'Business hours',
    'settings.manage_workflows',
    'organization',
    'hours, open, closed, schedule, availability',
  ),
  section(
    'customers',
    'Customers',
    'settings.manage_workflows',
    'organization',
    'duplicates, archive, contacts, customer rules',
  ),
  section(
    'inbox',
    'Inbox',
    'settings.manage_workflows',
    'organization',
    'conversation, assignment, notes, reopen, unread',
  ),
  section(
    'commerce',
    'Commerce',
    'settings.manage_workflows',
    'organization',
    'orders, products, catalogues, currency, order number',
  ),
  section(
    'tasks-tickets',
    'Tasks & tickets',
    'settings.manage_workflows',
    'organization',
    'sla, priority, ticket, task, response',
  ),
  section(
    'notifications',
    'Notifications',
    'settings.manage_notifications',
    'user',
    'email, in-app, sound, desktop, alerts',
  ),
  section(
    'appearance',
    'Appearance',
    'settings.manage_appearance',
    'user',
    'theme, dark, light, density, sidebar, motion',
  ),
  section(
    'team',
    'Team & roles',
    'settings.view',
    'system',
    'users, roles, permissions, members, invitations',
  ),
  section(
    'integrations',
    'Integrations',
    'settings.manage_whatsapp',
    'integration',
    'whatsapp, email, webhook, storage, secrets',
  ),
  section(
    'automations-ai',
    'Automations & AI',
    'settings.view',
    'integration',
    'automation, ai, copilot, worker, dry run',
  ),
  section(
    'security',
    'Security',
    'settings.manage_security',
    'system',
    'password, session, jwt, authentication, owner',
  ),
  section(
    'data',
    'Data & privacy',
    'settings.manage_security',
    'system',
    'retention, export, delete, audit, attachments',
  ),
  section(
    'system',
    'System',
    'settings.view',
    'system',
    'version, environment, api, database, live send',
  ),
];

export interface SettingTopic {
  id: string;
  section: SectionId;
  label: string;
  detail: string;
  keywords: readonly string[];
}

const topic = (
  id: string,
  sectionId: SectionId,
  label: string,
  detail: string,
  keywords: string,
): SettingTopic => ({ id, section: sectionId, label, detail, keywords: keywords.split(', ') });

export const SETTING_TOPICS: readonly SettingTopic[] = [
  topic(
    'workspace-brand',
    'profile',
    'Workspace branding',
    'Logo, brand color, and public support identity.',
    'logo, brand, color, identity, public name',
  ),
  topic(
    'support-contact',
    'profile',
    'Support contact',
    'Support email and phone shown across the workspace.',
    'support, email, phone, contact',
  ),
  topic(
    'locale-currency',
    'localization',
    'Currency, locale, and date formats',
    'Regional defaults for commerce and timestamps.',
    'currency, timezone, locale, date, time, week',
  ),
  topic(
    'business-hours',
    'business-hours',
    'Business hours',
    'Weekly operating schedule and future holiday exceptions.',
    'hours, schedule, holiday, availability',
  ),
  topic(
    'customer-fields',
    'customers',
    'Customer fields and merge policy',
    'Duplicate detection, archive behavior, custom fields, tags, and merge rules.',
    'customer, fields, tags, merge, duplicate',
  ),
  topic(
    'conversation-rules',
    'inbox',
    'Conversation rules',
    'Assignment, reopen, auto-close, and required note rules.',
    'conversation, reopen, auto close, assignment, notes',
  ),
  topic(
    'order-defaults',
    'commerce',
    'Order defaults',
    'Currency, order numbers, fees, tax labels, statuses, and cancellation reasons.',
    'order, tax, fee, status, cancel',
  ),
  topic(
    'sla',
    'tasks-tickets',
    'SLA and ticket closure',
    'SLA warning hours, first-response target, and close-note requirement.',
    'sla, first response, tickets, closure, priority',
  ),
  topic(
    'notification-routing',
    'notifications',
    'Notification routing',
    'Who receives assigned-agent, manager, and team-wide alerts.',
    'notifications, routing, manager, assigned, team',
  ),
  topic(
    'team-defaults',
    'team',
    'Team defaults',
    'Default owner, assignment fallback, working queues, roles, and risky permissions.',
    'team, owner, fallback, queue, roles',
  ),
  topic(
    'integration-health',
    'integrations',
    'Integration health',
    'WhatsApp health, email/SMS, webhooks, object storage, and template sync.',
    'whatsapp, email, sms, webhook, token, template',
  ),
  topic(
    'automation-ai-providers',
    'automations-ai',
    'Automation and AI providers',
    'Automation rules, AI readiness, provider setup, and human-review send policy.',
    'automation, ai, provider, copilot, human review',
  ),
  topic(
    'security-center',
    'security',
    'Security center',
    'Session lifetime, password rules, owner transfer, and risky-permission review.',
    'security, session, password, owner, permission',
  ),
  topic(
    'data-governance',
    'data',
    'Data governance',
    'Retention, exports, attachment limits, hard-delete policy, and audit trail.',
    'retention, export, attachments, delete, audit',
  ),
  topic(
    'system-diagnostics',
    'system',
    'System diagnostics',
    'Version, readiness, queue/worker status, live-send policy, and environment mode.',
    'system, version, ready, queue, worker, live send',
  ),
];

const SECTION_ALIASES: Readonly<Record<string, SectionId>> = {
  general: 'profile',
  workflows: 'tasks-tickets',
  whatsapp: 'integrations',
};

export function sectionById(id: SectionId): SettingsSection {
  // Every id names a row of the table.
  return SETTINGS_SECTIONS.find((candidate) => candidate.id === id) as SettingsSection;
}

/** The section an address names: an alias leads to its section, anything unknown to Overview. */
export function resolveSection(requested: string | undefined): SectionId {
  if (!requested) return 'overview';
  if (Object.hasOwn(SECTION_ALIASES, requested)) return SECTION_ALIASES[requested] as SectionId;
  const known = SETTINGS_SECTIONS.find((candidate) => candidate.id === requested);
  return known ? known.id : 'overview';
}

export const sectionPath = (id: SectionId) => `/app/settings/${id}`;

export interface SettingsSearch {
  sections: SettingsSection[];
  topics: SettingTopic[];
}

/**
 * The permitted sections and topics the text matches. Without text every permitted section
 * shows and no topic: the navigation is then the whole list.
 */
export function searchSettings(
  text: string,
  can: (permission: PermissionKey) => boolean,
): SettingsSearch {
  const query = text.trim().toLowerCase();
  const permitted = SETTINGS_SECTIONS.filter((candidate) => can(candidate.permission));
  if (query === '') return { sections: permitted, topics: [] };
  const contains = (words: readonly string[]) => words.join(' ').toLowerCase().includes(query);
  const permittedIds = new Set(permitted.map((candidate) => candidate.id));
  return {
    sections: permitted.filter((candidate) =>
      contains([candidate.label, candidate.scope, ...candidate.keywords]),
    ),
    topics: SETTING_TOPICS.filter(
      (candidate) =>
        permittedIds.has(candidate.section) &&
        contains([candidate.label, candidate.detail, ...candidate.keywords]),
    ),
  };
}

/** The search's status line. */
export function searchSummary({ sections, topics }: SettingsSearch): string {
  if (sections.length === 0 && topics.length === 0) return 'No matching setting sections';
  return `${sections.length} section matches, ${topics.length} setting matches`;
}
