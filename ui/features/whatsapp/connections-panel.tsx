// The WhatsApp connections panel: the setup form that saves a connection (its token only ever
// sent, never shown), and one card per connection with the step its status allows next.
import { LoaderCircle } from 'lucide-react';
import type { FormEvent, ReactNode } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FactList } from '@/components/fact-list';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select } from '@/components/input';
import { StatusBadge } from '@/components/status-badge';
import {
  connectionActions,
  connectionErrorLine,
  connectionStatusDisplay,
  connectionSummary,
  recordedTime,
  syncedTemplateCount,
  TEMPLATES_SHOWN,
} from '@/features/whatsapp/mappers';
import type {
  ConnectionAction,
  ConnectionEnvironment,
  ProviderTemplate,
  WhatsAppConnection,
} from '@/features/whatsapp/types';
import { useConnectionsPanel, type PanelError } from '@/features/whatsapp/use-connections-panel';

type Panel = ReturnType<typeof useConnectionsPanel>;

export function ConnectionsPanel() {
  const panel = useConnectionsPanel();
  const { state } = panel;
  const empty = state.connections.length === 0;
  return (
    <Card aria-labelledby="whatsapp-connections-heading" className="flex flex-col gap-5">
      <div>
        <h3 id="whatsapp-connections-heading" className="text-base font-semibold text-heading">
          WhatsApp connections
        </h3>
        <p className="mt-1 text-sm text-fg-secondary">
          Manage your Meta WhatsApp Cloud API connections. Access tokens are stored server-side only
          - they are never returned to this application.
        </p>
      </div>
      <p className="rounded-lg border border-line bg-soft px-4 py-3 text-sm text-fg">
        <strong className="text-fg-primary">Phase 4A - Foundation mode.</strong> Provider sends are
        backend-gated: live Meta requires <Code>META_LIVE_MODE=true</Code> and{' '}
        <Code>META_ALLOW_LIVE_SEND=true</Code>; native acceptance can use{' '}
        <Code>WHATSAPP_PROVIDER_TRANSPORT=fake</Code>. Broadcast delivery via WhatsApp is Phase 4B
        scope.
      </p>
      <SetupForm panel={panel} />
      {state.loading ? (
        <p role="status" className="text-sm text-fg-secondary">
          Loading connections…
        </p>
      ) : null}
      <InlineErrorBanner message={state.loadError} />
      <ActionError error={state.actionError} />
      {empty && !state.loading && !state.loadError ? (
        <div className="rounded-lg border border-dashed border-line px-4 py-6 text-center">
          <p className="text-sm font-medium text-fg-primary">No WhatsApp connections configured.</p>
          <p className="mt-1 text-sm text-fg-secondary">
            Use the setup form above to create a test connection with a WABA ID, phone number ID,
            and access token.
          </p>
        </div>
      ) : null}
      {empty ? null : (
        <ul aria-label="WhatsApp connections" className="flex flex-col gap-3">
          {state.connections.map((connection) => (
            <li key={connection.id}>
              <ConnectionCard
                connection={connection}
                templates={state.templates[connection.id] ?? []}
                busy={state.busyId === connection.id}
                locked={state.busyId !== null}
                onAction={(action) => void panel.run(connection.id, action)}
              />
            </li>
          ))}
        </ul>
      )}
      {!state.loading && !empty ? (
        <div>
          <Button variant="secondary" onClick={() => void panel.load()}>
            Refresh
          </Button>
        </div>
      ) : null}
    </Card>
  );
}

function Code({ children }: { children: ReactNode }) {
  return <code className="font-mono text-xs text-fg-primary">{children}</code>;
}

function ActionError({ error }: { error: PanelError | null }) {
  if (!error) return null;
  return (
    <InlineErrorBanner message={error.reason ? `${error.text} ${error.reason}` : error.text} />
  );
}

function SetupForm({ panel }: { panel: Panel }) {
  const { state, edited } = panel;
  const { form, fieldErrors } = state;
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void panel.save();
  };
  return (
    <form
      noValidate
      aria-labelledby="connection-setup-heading"
      onSubmit={onSubmit}
      className="flex flex-col gap-4 rounded-lg border border-line p-4"
    >
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h4 id="connection-setup-heading" className="text-sm font-semibold text-heading">
            Connection setup
          </h4>
          <p className="mt-1 text-sm text-fg-secondary">
            Store identifiers and an access token server-side. Token values are never returned.
          </p>
        </div>
        {state.connections.length > 0 ? (
          <div className="flex flex-wrap items-end gap-3">
            <Button variant="secondary" onClick={panel.startNew}>
              New connection
            </Button>
            <FormField label="Edit connection" className="w-56">
              <Select
                value={edited?.id ?? ''}
                onChange={(event) => panel.choose(event.target.value)}
              >
                {edited ? null : (
                  <option value="" disabled>
                    New connection
                  </option>
                )}
                {state.connections.map((connection) => (
                  <option key={connection.id} value={connection.id}>
                    {connection.displayName}
                  </option>
                ))}
              </Select>
            </FormField>
          </div>
        ) : null}
      </div>
      <div className="grid gap-4 md:grid-cols-2">
        <FormField label="Connection name" required error={fieldErrors.displayName}>
          <Input
            value={form.displayName}
            maxLength={120}
            onChange={(event) => panel.setField('displayName', event.target.value)}
          />
        </FormField>
        <FormField label="Environment">
          <Select
            value={form.environment}
            disabled={edited !== null}
            onChange={(event) =>
              panel.setField('environment', event.target.value as ConnectionEnvironment)
            }
          >
            <option value="test">Test</option>
            <option value="production">Production</option>
          </Select>
        </FormField>
        <FormField label="WABA ID" required error={fieldErrors.wabaId}>
          <Input
            value={form.wabaId}
            maxLength={64}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => panel.setField('wabaId', event.target.value)}
          />
        </FormField>
        <FormField label="Phone number ID" required error={fieldErrors.phoneNumberId}>
          <Input
            value={form.phoneNumberId}
            maxLength={64}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => panel.setField('phoneNumberId', event.target.value)}
          />
        </FormField>
        <FormField label="Display phone number">
          <Input
            type="tel"
            value={form.phoneNumber}
            maxLength={32}
            onChange={(event) => panel.setField('phoneNumber', event.target.value)}
          />
        </FormField>
        <FormField label="Access token">
          <Input
            type="password"
            autoComplete="new-password"
            spellCheck={false}
            value={state.accessToken}
            placeholder={edited?.hasAccessToken ? 'Stored; enter to replace' : 'Enter token'}
            onChange={(event) => panel.setAccessToken(event.target.value)}
          />
        </FormField>
      </div>
      <FormActions align="left">
        <Button type="submit" variant="primary" disabled={state.saving}>
          {state.saving ? 'Saving...' : edited ? 'Update connection' : 'Create connection'}
        </Button>
        <Button variant="secondary" onClick={panel.discard}>
          Discard
        </Button>
      </FormActions>
    </form>
  );
}

const ACTION_LABEL: Readonly<Record<ConnectionAction, string>> = {
  verify: 'Verify',
  subscribe: 'Subscribe to webhooks',
  sync: 'Sync templates',
};

function actionName(action: ConnectionAction, name: string): string {
  switch (action) {
    case 'verify':
      return `Verify ${name}`;
    case 'subscribe':
      return `Subscribe ${name} to webhooks`;
    case 'sync':
      return `Sync templates for ${name}`;
  }
}

function ConnectionCard({
  connection,
  templates,
  busy,
  locked,
  onAction,
}: {
  connection: WhatsAppConnection;
  templates: readonly ProviderTemplate[];
  /** An action runs on this connection. */
  busy: boolean;
  /** An action runs on some connection: one at a time. */
  locked: boolean;
  onAction: (action: ConnectionAction) => void;
}) {
  const status = connectionStatusDisplay(connection.status);
  const errorLine = connectionErrorLine(connection);
  const actions = connectionActions(connection.status);
  return (
    <article
      aria-label={connection.displayName}
      className="flex flex-col gap-3 rounded-lg border border-line bg-main p-4"
    >
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="font-bold text-heading">{connection.displayName}</p>
          <p className="text-sm text-fg-secondary">{connectionSummary(connection)}</p>
        </div>
        <StatusBadge status={connection.status} label={status.label} tone={status.tone} keepCase />
      </div>
      <FactList
        layout="grid"
        facts={[
          {
            key: 'token',
            label: 'Token',
            value: connection.hasAccessToken ? 'Stored server-side' : 'Not stored',
          },
          {
            key: 'business',
            label: 'Verified business',
            value: connection.verifiedBusinessName ?? 'Not verified',
          },
          { key: 'verified', label: 'Verified at', value: recordedTime(connection.verifiedAt) },
          {
            key: 'subscription',
            label: 'Subscription',
            value: connection.subscriptionStatus ?? 'Not subscribed',
          },
          {
            key: 'subscribed',
            label: 'Subscribed at',
            value: recordedTime(connection.subscribedAt ?? connection.activatedAt),
          },
        ]}
      />
      {errorLine ? <p className="break-words text-sm text-danger">{errorLine}</p> : null}
      {actions.length > 0 ? (
        <div className="flex flex-wrap items-center gap-3">
          {actions.map((action) => (
            <Button
              key={action}
              size="sm"
              variant={action === 'verify' ? 'secondary' : 'primary'}
              disabled={locked}
              aria-label={actionName(action, connection.displayName)}
              onClick={() => onAction(action)}
            >
              {busy ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
              {ACTION_LABEL[action]}
            </Button>
          ))}
          {connection.status === 'active' ? (
            <span className="text-sm text-fg-secondary">
              {syncedTemplateCount(templates.length)}
            </span>
          ) : null}
        </div>
      ) : null}
      {connection.status === 'active' && templates.length > 0 ? (
        <ul aria-label={`Templates of ${connection.displayName}`} className="flex flex-col gap-2">
          {templates.slice(0, TEMPLATES_SHOWN).map((template) => (
            <li key={template.id} className="rounded-md bg-soft px-3 py-2 text-sm">
              <p className="font-medium text-fg-primary">{template.name}</p>
              <p className="text-xs text-fg-secondary">
                {template.language} - {template.category}
              </p>
              <p className="mt-1 text-fg">{template.bodyText}</p>
            </li>
          ))}
        </ul>
      ) : null}
    </article>
  );
}
