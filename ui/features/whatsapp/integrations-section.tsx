// The Integrations section of the Settings workspace: where each integration stands, and the
// WhatsApp connections panel.
import {
  AuditNote,
  PolicyList,
  PolicyRow,
  SectionFrame,
  SettingsCard,
  StatusTile,
  TileGrid,
} from '@/features/settings/public';
import { ConnectionsPanel } from '@/features/whatsapp/connections-panel';

export function IntegrationsSection() {
  return (
    <SectionFrame title="Integrations">
      <TileGrid>
        <StatusTile
          label="WhatsApp Cloud API"
          value="Managed below"
          detail="Secrets are stored backend-side only."
        />
        <StatusTile
          label="Email provider"
          value="Not configured"
          detail="No email delivery provider endpoint exists yet."
          tone="warning"
        />
        <StatusTile
          label="SMS provider"
          value="Not configured"
          detail="No SMS connector endpoint exists yet."
          tone="warning"
        />
        <StatusTile
          label="Object storage"
          value="Backend controlled"
          detail="Media storage is configured server-side."
        />
        <StatusTile
          label="Webhooks"
          value="Meta route exists"
          detail="Verification token remains backend-only."
          tone="success"
        />
      </TileGrid>
      <SettingsCard title="Integration health">
        <PolicyList>
          <PolicyRow
            label="Token expiry"
            detail="WhatsApp token presence is tracked, but token expiry metadata is not returned to the desktop app."
            status="Partial"
            tone="neutral"
          />
          <PolicyRow
            label="Last sync result"
            detail="Template sync results are visible per connection after a sync action."
            status="Available"
            tone="success"
          />
          <PolicyRow
            label="Webhook management"
            detail="Meta verification/subscription exists; generic outbound webhooks are not modelled yet."
            status="Partial"
            tone="neutral"
          />
          <PolicyRow
            label="Email/SMS providers"
            detail="Provider setup stays unavailable until backend secrets, validation, and send policies exist."
          />
        </PolicyList>
      </SettingsCard>
      <AuditNote label="Integration settings" permission="settings.manage_whatsapp" />
      <ConnectionsPanel />
    </SectionFrame>
  );
}
