// Settings of the public pages that belong to the product rather than to the code.

/** Shown before every workspace address: the service's public domain and a slash. */
export const WORKSPACE_ADDRESS_PREFIX = 'app.corvelcrm.com/';

/** The placeholder of the work-email fields. */
export const EXAMPLE_WORK_EMAIL = 'amina@yourbusiness.co.ke';

/** Where the full security posture is described (linked from registration). */
export const MAKER_SECURITY_URL = 'https://nortessa.com/security';
