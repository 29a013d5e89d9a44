// The demo organization's people as the service seeds them, for every end-to-end test. The
// password can be moved off its default with CORVEL_DEMO_PASSWORD, as the service allows.
export const demo = {
  password: process.env.CORVEL_DEMO_PASSWORD ?? 'karibu-demo-2026',
  slug: 'savanna-home',
  owner: 'wanjiru@savannahome.co.ke',
  ownerName: 'Wanjiru Kamau',
  administrator: 'otieno@savannahome.co.ke',
  manager: 'achieng@savannahome.co.ke',
  agent: 'kiprono@savannahome.co.ke',
  viewer: 'njeri@savannahome.co.ke',
} as const;
