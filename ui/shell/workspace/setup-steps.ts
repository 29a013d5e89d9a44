// The setup guide's five steps, in order.
import type { ComponentType } from 'react';
import type { IllustrationProps } from '@/shell/illustrations/frame';
import { BroadcastIllustration } from '@/shell/illustrations/broadcast';
import { CatalogueIllustration } from '@/shell/illustrations/catalogue';
import { ConnectIllustration } from '@/shell/illustrations/connect';
import { CustomersIllustration } from '@/shell/illustrations/customers';
import { TeamIllustration } from '@/shell/illustrations/team';

export interface SetupStep {
  eyebrow: string;
  headline: string;
  body: string;
  action: string;
  route: string;
  illustration: ComponentType<IllustrationProps>;
}

export const SETUP_STEPS: readonly SetupStep[] = [
  {
    eyebrow: 'Step 1 of 5 — Connect',
    headline: 'Link your WhatsApp Business number',
    body: 'Corvel CRM routes every customer conversation through your official WhatsApp Business Account. Add your phone number ID and access token in Settings, verify the connection, then subscribe to receive inbound messages.',
    action: 'Open WhatsApp Settings',
    route: '/app/settings',
    illustration: ConnectIllustration,
  },
  {
    eyebrow: 'Step 2 of 5 — Customers',
    headline: 'Build your customer base',
    body: 'Every conversation in Corvel CRM is tied to a customer profile. Add customers manually or let inbound WhatsApp messages create them automatically. Profiles hold full conversation history, orders, tickets, and notes in one place.',
    action: 'Go to Customers',
    route: '/app/customers',
    illustration: CustomersIllustration,
  },
  {
    eyebrow: 'Step 3 of 5 — Catalogue',
    headline: 'Set up your product catalogue',
    body: 'Add the products or services your business sells. Agents can attach products to orders directly from any conversation — no switching apps, no copy-pasting prices. Organise them into catalogues for broadcast campaigns.',
    action: 'Go to Products',
    route: '/app/products',
    illustration: CatalogueIllustration,
  },
  {
    eyebrow: 'Step 4 of 5 — Team',
    headline: 'Invite your agents',
    body: 'Bring in your support and sales team. Assign conversations by agent or queue, set role-based permissions so agents only see what they need, and track workload from the Dashboard.',
    action: 'Go to Team',
    route: '/app/team',
    illustration: TeamIllustration,
  },
  {
    eyebrow: 'Step 5 of 5 — Broadcast',
    headline: 'Reach every customer at once',
    body: 'Use Broadcasts to send targeted WhatsApp messages — promotions, restock alerts, follow-ups — to your entire customer base or a specific segment. Messages go out through your verified WhatsApp connection with delivery tracking.',
    action: 'Go to Broadcasts',
    route: '/app/broadcasts',
    illustration: BroadcastIllustration,
  },
];

/** The page-session entry that keeps the guide to once per application run. */
export const SETUP_GUIDE_SHOWN_KEY = 'og_shown';

/** Whether the guide is due for this session: e-mail sign-ins, once per run. */
export function setupGuideDue(method: string): boolean {
  if (method !== 'email') return false;
  try {
    return window.sessionStorage.getItem(SETUP_GUIDE_SHOWN_KEY) === null;
  } catch {
    // Without page-session storage the guide can't remember it was shown; show it anyway.
    return true;
  }
}

export function markSetupGuideShown(): void {
  try {
    window.sessionStorage.setItem(SETUP_GUIDE_SHOWN_KEY, '1');
  } catch {
    // Nothing to remember it in; the guide shows again next time the workspace opens.
  }
}

/** The step list's short name: the headline's first four words. */
export const shortHeadline = (headline: string) => headline.split(/\s+/).slice(0, 4).join(' ');
