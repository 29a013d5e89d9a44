// What other features use of the WhatsApp domain: the Settings workspace's Integrations
// section, loaded when it is first opened.
import { lazy } from 'react';

export const IntegrationsSection = lazy(() =>
  import('@/features/whatsapp/integrations-section').then((module) => ({
    default: module.IntegrationsSection,
  })),
);
