// What other features may use of the template domain: the templates a message may be sent from
// and how their placeholders read and fill.
export type { MessageTemplate } from '@/features/templates/types';
export type { ActiveTemplates } from '@/features/templates/active-templates';
export { useActiveTemplates } from '@/features/templates/active-templates';
export { fillPlaceholders, placeholderKeys } from '@/features/templates/mappers';
