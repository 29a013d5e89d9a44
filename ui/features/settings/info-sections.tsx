// The sections that hold no editable organization data: they state the workspace's policy and
// readiness, link to the modules that own each matter, and (Security) sign the person out.
import { useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { formatAbsoluteTime } from '@/components/time';
import { refusalText } from '@/core/api-client';
import { countText } from '@/components/count';
import {
  AuditNote,
  LinkCard,
  LinkCards,
  Notice,
  PolicyList,
  PolicyRow,
  SectionFrame,
  SettingsCard,
  StatusTile,
  TileGrid,
} from '@/features/settings/blocks';
import { sessionService } from '@/features/settings/service';
import { useSettingsWorkspace, useTeamCounts } from '@/features/settings/workspace-view';

export function CommerceSection() {
  const currency = useSettingsWorkspace((state) => state.organizationSettings.currency);
  return (
    <SectionFrame title="Orders and commerce">
      <TileGrid>
        <StatusTile
          label="Default currency"
          value={currency}
          detail="Used by current commerce formatting and persisted settings."
          tone="success"
        />
        <StatusTile
          label="Order numbers"
          value="ORD-YYYY-NNNNNN"
          detail="Generated server-side with row locking."
          tone="success"
        />
        <StatusTile
          label="Live payments"
          value="Unavailable"
          detail="Payment gateways are not implemented."
          tone="warning"
        />
      </TileGrid>
      <SettingsCard title="Order defaults">
        <PolicyList>
          <PolicyRow
            label="Tax label and rate"
            detail="Tax configuration is not represented in the order API yet."
          />
          <PolicyRow
            label="Delivery fee label"
            detail="Delivery fees exist per order, but workspace-level defaults are not persisted yet."
          />
          <PolicyRow
            label="Fulfillment statuses"
            detail="Current statuses are code-defined; custom status workflow is planned."
          />
          <PolicyRow
            label="Cancellation reasons"
            detail="Reason catalogue needs a backend table before it can be enforced."
          />
        </PolicyList>
      </SettingsCard>
      <LinkCards>
        <LinkCard
          title="Products"
          description="Manage availability, stock, and catalogue membership."
          to="/app/products"
        />
        <LinkCard
          title="Catalogues"
          description="Manage product lists and publication readiness."
          to="/app/catalogues"
        />
        <LinkCard
          title="Orders"
          description="Review order status and fulfilment controls."
          to="/app/orders"
        />
      </LinkCards>
      <AuditNote label="Commerce configuration" permission="settings.manage_workflows" />
    </SectionFrame>
  );
}

export function TeamSection() {
  const role = useSettingsWorkspace((state) => state.session?.user.role ?? '');
  const team = useTeamCounts();
  return (
    <SectionFrame title="Team and permissions">
      <TileGrid>
        <StatusTile
          label="Current role"
          value={role || 'Unknown'}
          detail="Rendered from the authenticated session."
        />
        <StatusTile
          label="Members"
          value={`${team.activeMembers} active`}
          detail={`${team.pendingInvitations} invitations pending`}
        />
        <StatusTile
          label="Roles"
          value={countText(team.roles, 'role', 'roles')}
          detail="Role permissions are managed in the Roles module."
        />
      </TileGrid>
      <SettingsCard title="Team defaults">
        <PolicyList>
          <PolicyRow
            label="Default owner"
            detail="Owner transfer is security-sensitive and remains in the Team workflow."
            status="Module-owned"
            tone="neutral"
          />
          <PolicyRow
            label="Assignment fallback"
            detail="Persisted auto-assignment preference exists, but fallback queues need worker support."
            status="Partly available"
            tone="neutral"
          />
          <PolicyRow label="Working queues" detail="Queue definitions are not modelled yet." />
          <PolicyRow
            label="Risky permission review"
            detail="Use Roles and Audit to inspect high-risk permission changes."
            status="Available"
            tone="success"
          />
        </PolicyList>
      </SettingsCard>
      <LinkCards>
        <LinkCard
          title="Open Team"
          description="Invite, suspend, reactivate, and transfer assignments."
          to="/app/team"
        />
        <LinkCard
          title="Open Roles"
          description="Review role permissions and high-risk access."
          to="/app/roles"
        />
        <LinkCard
          title="Open Audit"
          description="Review security-sensitive administrative changes."
          to="/app/audit"
        />
      </LinkCards>
    </SectionFrame>
  );
}

export function AutomationsAiSection() {
  return (
    <SectionFrame title="Automations and AI">
      <TileGrid>
        <StatusTile
          label="Automation execution"
          value="Rule-managed"
          detail="Use Automations for enable/disable and dry-run controls."
        />
        <StatusTile
          label="AI Copilot"
          value="Readiness-only"
          detail="No fake AI responses are generated."
          tone="warning"
        />
        <StatusTile
          label="Automatic AI send"
          value="Disabled"
          detail="Customer messaging requires human review."
          tone="success"
        />
      </TileGrid>
      <SettingsCard title="Provider and automation controls">
        <PolicyList>
          <PolicyRow
            label="AI provider configuration"
            detail="Provider keys and model routing must remain backend-only; no desktop secrets are accepted."
          />
          <PolicyRow
            label="Human review before send"
            detail="Customer-facing AI send remains disabled until explicit review workflow exists."
            status="Enforced"
            tone="success"
          />
          <PolicyRow
            label="Durable automation workers"
            detail="Rules can be managed, but scheduled/durable execution status is not exposed here yet."
            status="Partial"
            tone="neutral"
          />
          <PolicyRow
            label="Dry-run safety"
            detail="Use the Automations module to validate rule output before enabling."
            status="Module-owned"
            tone="neutral"
          />
        </PolicyList>
      </SettingsCard>
      <LinkCards>
        <LinkCard
          title="Open Automations"
          description="Manage rules, validation, dry runs, and execution history."
          to="/app/automations"
        />
        <LinkCard
          title="Open AI Copilot"
          description="Review provider readiness and safeguards."
          to="/app/copilot"
        />
      </LinkCards>
    </SectionFrame>
  );
}

const METHOD_LABELS: Record<string, string> = {
  'phone-otp': 'Phone OTP',
  qr: 'QR Code',
  email: 'Email and password',
};

type SignOutKind = 'this' | 'others';

const SIGN_OUT_CONFIRMATIONS: Record<
  SignOutKind,
  { title: string; description: string; confirm: string }
> = {
  this: {
    title: 'Sign out',
    description: 'You will need to log in again to access Corvel CRM.',
    confirm: 'Sign out',
  },
  // Every other device and browser is signed out; this one stays, as the button says.
  others: {
    title: 'Sign out all other sessions',
    description:
      'This signs out every other device and browser currently logged in as you. You stay signed in here. Use this if you suspect a shared or public machine was left signed in.',
    confirm: 'Sign out other sessions',
  },
};

export function SecuritySection() {
  const session = useSettingsWorkspace((state) => state.session);
  const navigate = useNavigate();
  const [confirming, setConfirming] = useState<SignOutKind | null>(null);
  const [busy, setBusy] = useState(false);

  const signOut = async (kind: SignOutKind) => {
    const store = useSettingsWorkspace.getState();
    setBusy(true);
    if (kind === 'this') {
      await store.logout();
      navigate('/login');
      return;
    }
    try {
      const answer = await sessionService.signOutOthers();
      const ended = answer.sign_ins_ended ?? 0;
      store.showToast(
        'success',
        'Other sessions signed out',
        ended === 0
          ? 'No other device was signed in.'
          : `${countText(ended, 'other sign-in', 'other sign-ins')} ended. You are still signed in here.`,
      );
    } catch (error) {
      store.showToast('error', 'Other sessions not signed out', refusalText(error));
    } finally {
      setBusy(false);
      setConfirming(null);
    }
  };

  const facts: [string, string][] = [
    ['User', session?.user.name ?? '—'],
    ['Authenticated at', formatAbsoluteTime(session?.authenticatedAt)],
    ['Method', (session && METHOD_LABELS[session.method]) ?? '—'],
    ['Role', session?.user.role ?? '—'],
  ];

  return (
    <SectionFrame
      title="Security foundations"
      hint="Security features shown below are planned for the upcoming backend phase."
    >
      <div className="grid gap-4 lg:grid-cols-2">
        <Card className="flex flex-col gap-3">
          <h3 className="text-base font-semibold text-heading">Current session</h3>
          <dl className="grid grid-cols-[9rem_minmax(0,1fr)] gap-x-4 gap-y-2 text-sm">
            {facts.map(([label, value]) => (
              <div key={label} className="contents">
                <dt className="text-fg-secondary">{label}</dt>
                <dd className="font-medium text-fg-primary">{value}</dd>
              </div>
            ))}
          </dl>
        </Card>
        <Card className="flex flex-col gap-3">
          <h3 className="text-base font-semibold text-heading">Future security features</h3>
          <ul className="list-disc space-y-1 pl-5 text-sm text-fg">
            <li>Two-factor authentication (Phase 3)</li>
            <li>Named device/session list with per-device labels (Phase 5)</li>
            <li>Session timeout configuration (Phase 3)</li>
            <li>API access tokens (Phase 3)</li>
          </ul>
        </Card>
      </div>
      <SettingsCard title="Security center">
        <PolicyList>
          <PolicyRow
            label="Session lifetime"
            detail="Session expiry policy is backend-controlled and not editable in the desktop app."
            status="Backend-controlled"
            tone="neutral"
          />
          <PolicyRow
            label="Password rules"
            detail="Password validation exists at auth boundaries; organization policy configuration is planned."
            status="Partial"
            tone="neutral"
          />
          <PolicyRow
            label="Owner transfer"
            detail="Owner transfer is intentionally handled through Team and Audit workflows."
            status="Module-owned"
            tone="neutral"
          />
          <PolicyRow
            label="Risky permission review"
            detail="Role details and audit events are available for high-risk access review."
            status="Available"
            tone="success"
          />
        </PolicyList>
        <AuditNote label="Security posture" permission="settings.manage_security" />
      </SettingsCard>
      <div className="flex flex-wrap gap-3">
        <Button variant="danger" onClick={() => setConfirming('this')}>
          Sign out
        </Button>
        <Button onClick={() => setConfirming('others')}>Sign out all other sessions</Button>
      </div>
      <SignOutConfirmation
        kind={confirming}
        busy={busy}
        onCancel={() => setConfirming(null)}
        onConfirm={(kind) => void signOut(kind)}
      />
    </SectionFrame>
  );
}

function SignOutConfirmation({
  kind,
  busy,
  onCancel,
  onConfirm,
}: {
  kind: SignOutKind | null;
  busy: boolean;
  onCancel: () => void;
  onConfirm: (kind: SignOutKind) => void;
}) {
  const confirmRef = useRef<HTMLButtonElement>(null);
  const text = kind ? SIGN_OUT_CONFIRMATIONS[kind] : null;
  return (
    <Dialog
      open={kind !== null}
      onOpenChange={(next) => {
        if (!next && !busy) onCancel();
      }}
    >
      {kind && text ? (
        <DialogContent
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            confirmRef.current?.focus();
          }}
        >
          <DialogTitle>{text.title}</DialogTitle>
          <DialogDescription>{text.description}</DialogDescription>
          <div className="mt-6 flex flex-wrap justify-end gap-2">
            <Button onClick={onCancel} disabled={busy}>
              Cancel
            </Button>
            <Button
              ref={confirmRef}
              variant="danger"
              disabled={busy}
              onClick={() => onConfirm(kind)}
            >
              {text.confirm}
            </Button>
          </div>
        </DialogContent>
      ) : null}
    </Dialog>
  );
}

export function DataSection() {
  return (
    <SectionFrame title="Data and privacy">
      <TileGrid>
        <StatusTile
          label="Audit events"
          value="Append-only"
          detail="No update/delete route is exposed."
          tone="success"
        />
        <StatusTile
          label="Media retention"
          value="Worker-backed"
          detail="Removes bytes while preserving metadata."
          tone="success"
        />
        <StatusTile
          label="Data export"
          value="Unavailable"
          detail="Export endpoints are not implemented yet."
          tone="warning"
        />
        <StatusTile
          label="Hard delete policy"
          value="Unavailable"
          detail="No destructive customer deletion control is exposed here."
          tone="warning"
        />
      </TileGrid>
      <SettingsCard title="Governance controls">
        <PolicyList>
          <PolicyRow
            label="Settings snapshot export"
            detail="A read-only export would need a signed backend endpoint; no desktop-only export is generated."
          />
          <PolicyRow
            label="Workspace data export"
            detail="Customer, conversation, order, and audit exports are not implemented yet."
          />
          <PolicyRow
            label="Attachment limits"
            detail="Object storage limits are backend-controlled and not surfaced as editable policy."
            status="Backend-controlled"
            tone="neutral"
          />
          <PolicyRow
            label="Retention windows"
            detail="Media cleanup exists server-side, but customer/conversation retention policy is not configurable yet."
            status="Partial"
            tone="neutral"
          />
          <PolicyRow
            label="Hard delete approval"
            detail="No destructive customer deletion control is exposed here."
            status="Unavailable"
            tone="warning"
          />
        </PolicyList>
      </SettingsCard>
      <AuditNote label="Data governance" permission="settings.manage_security" />
      <Notice>
        Retention settings shown here are informational. This page does not delete existing
        customer, conversation, audit, or media data.
      </Notice>
    </SectionFrame>
  );
}

export function SystemSection() {
  return (
    <SectionFrame title="Advanced and system information">
      <TileGrid>
        <StatusTile
          label="Desktop auth mode"
          value="API"
          detail="Selected at build/runtime boundary."
          tone="success"
        />
        <StatusTile
          label="Meta live send"
          value="Disabled by policy"
          detail="Requires backend live-mode flags and operator approval."
          tone="success"
        />
        <StatusTile
          label="Backend version"
          value="Available at /version"
          detail="Read-only public provenance endpoint."
        />
        <StatusTile
          label="Database readiness"
          value="Available at /ready"
          detail="Read-only dependency probe; no credentials exposed."
        />
      </TileGrid>
      <SettingsCard title="Diagnostics">
        <PolicyList>
          <PolicyRow
            label="Queue readiness"
            detail="Worker/queue health is not exposed to the desktop app yet."
          />
          <PolicyRow
            label="Background jobs"
            detail="Scheduled automation and export job status needs backend observability endpoints."
          />
          <PolicyRow
            label="Storage readiness"
            detail="Media storage readiness is backend-controlled; no credentials are displayed here."
            status="Backend-controlled"
            tone="neutral"
          />
          <PolicyRow
            label="Provider payload inspector"
            detail="Raw provider payloads and stack traces are intentionally hidden from the app."
            status="Blocked by policy"
            tone="success"
          />
        </PolicyList>
      </SettingsCard>
      <Notice>
        Raw environment variables, connection strings, stack traces, and provider payloads are
        intentionally not displayed.
      </Notice>
    </SectionFrame>
  );
}
