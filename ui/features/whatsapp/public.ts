// What other features use of the WhatsApp domain: the Settings workspace's Integrations section.
export { IntegrationsSection } from '@/features/whatsapp/integrations-section';
