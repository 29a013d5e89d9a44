// Settings of the public pages that belong to the product rather than to the code.

// The settings workspace shows the same prefix, so it lives in core.
export { WORKSPACE_ADDRESS_PREFIX } from '@/core/workspace';

/** The placeholder of the work-email fields. */
export const EXAMPLE_WORK_EMAIL = 'amina@yourbusiness.co.ke';

/** Where the full security posture is described (linked from registration). */
export const MAKER_SECURITY_URL = 'https://nortessa.com/security';
