// Beside each registration step: what the step is about, and at the end the details to review.
import { Check } from 'lucide-react';
import type { ReactNode } from 'react';
import { useWatch } from 'react-hook-form';
import { MAKER_SECURITY_URL, WORKSPACE_ADDRESS_PREFIX } from '@/shell/config';
import { summaryRows } from '@/shell/public/register/summary';
import { REGISTRATION_STEPS, type RegistrationValues } from '@/shell/public/validation';

function CheckList({ items }: { items: string[] }) {
  return (
    <ul className="flex flex-col gap-2.5">
      {items.map((item) => (
        <li key={item} className="flex items-start gap-2.5 text-sm text-sidebar-text">
          <span className="mt-0.5 grid size-[18px] shrink-0 place-items-center rounded-full bg-accent/20 text-accent">
            <Check aria-hidden className="size-3" strokeWidth={3} />
          </span>
          {/* The leading blank of each text keeps the words apart when read as one line. */}
          {item}
        </li>
      ))}
    </ul>
  );
}

export function InfoPanel({ step }: { step: number }) {
  const values = useWatch<RegistrationValues>() as RegistrationValues;
  let heading: string;
  let text: string;
  let body: ReactNode;
  switch (REGISTRATION_STEPS[step]?.id) {
    case 'account':
      heading = 'You are the workspace owner';
      text =
        'The first account has full owner permissions. You can invite additional agents, managers, and admins once your workspace is set up.';
      body = (
        <ul className="flex flex-col gap-2">
          {[
            'Shared inbox for all conversations',
            'Orders, products & catalogues',
            'Broadcasts & customer segments',
            'Analytics & team performance',
            'AI Copilot for faster replies',
          ].map((feature) => (
            <li
              key={feature}
              className="flex items-center gap-2.5 rounded-md border border-sidebar-border bg-sidebar-elevated px-3 py-2 text-sm"
            >
              <span className="size-1.5 rounded-full bg-highlight" aria-hidden />
              {feature}
            </li>
          ))}
        </ul>
      );
      break;
    case 'password':
      heading = 'Your workspace security';
      text =
        'Corvel CRM uses Argon2 password hashing — one of the strongest standards available. Your password is never stored in plain text, never logged, and never visible to us.';
      body = (
        <>
          <CheckList
            items={[
              ' Argon2 hashed — never stored plain',
              ' Tokens in memory only — never localStorage',
              ' Session cookies are httpOnly + Secure',
              ' Role-based access control on every action',
            ]}
          />
          <p className="text-xs leading-relaxed text-sidebar-muted">
            Read our full security posture at{' '}
            <a
              href={MAKER_SECURITY_URL}
              target="_blank"
              rel="noreferrer"
              className="focus-ring rounded-xs font-medium text-sidebar-text underline underline-offset-2 hover:text-accent"
            >
              {MAKER_SECURITY_URL.replace(/^https:\/\//, '')}
            </a>
            .
          </p>
        </>
      );
      break;
    case 'confirm':
      heading = 'Almost there';
      text = 'Review your workspace details before we launch it.';
      body = (
        <>
          <dl className="divide-y divide-sidebar-border rounded-lg border border-sidebar-border bg-sidebar-elevated">
            {summaryRows(values).map((row) => (
              <div key={row.label} className="flex items-baseline gap-3 px-3.5 py-2.5 text-sm">
                <dt className="w-24 shrink-0 text-sidebar-muted">{row.label}</dt>
                <dd className="min-w-0 break-words font-medium">{row.value}</dd>
              </div>
            ))}
          </dl>
          <p className="text-xs leading-relaxed text-sidebar-muted">
            Free to start. No credit card required. You can add team members and connect WhatsApp
            immediately after launch.
          </p>
        </>
      );
      break;
    default:
      heading = 'Your workspace is your CRM home';
      text =
        'Every team member, conversation, customer, and order lives under your workspace. Your workspace URL is permanent — choose something that represents your business.';
      body = (
        <>
          <p className="rounded-md border border-sidebar-border bg-sidebar-elevated px-3 py-2 font-mono text-[0.8125rem]">
            <span className="text-sidebar-muted">{WORKSPACE_ADDRESS_PREFIX}</span>
            <span className="text-accent">your-business</span>
          </p>
          <CheckList
            items={[
              ' Invite unlimited team members',
              ' Isolated from other workspaces',
              ' You control all roles and permissions',
            ]}
          />
        </>
      );
  }
  return (
    <section aria-label="About this step" className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold leading-snug text-sidebar-text">{heading}</h2>
      <p className="text-sm leading-relaxed text-sidebar-muted">{text}</p>
      {body}
    </section>
  );
}
