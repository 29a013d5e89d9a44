// Answers of the authentication endpoints, shared by the store and routing tests.
import type { MeResponse } from '@/core/session';
import { json, type SentRequest } from '@/test/fetch-fake';

export const wanjiru: MeResponse = {
  id: 'u-wanjiru',
  email: 'wanjiru@savannahome.co.ke',
  display_name: 'Wanjiru Kamau',
  first_name: 'Wanjiru',
  last_name: 'Kamau',
  role_type: 'owner',
  membership_id: 'm-wanjiru',
  organization_id: 'org-savanna',
  organization_name: 'Savanna Home & Living',
  permissions: ['dashboard.view', 'orders.view'],
};

/** A service that signs in with `karibu`, restores through the cookie, and signs out. */
export function authService(me: MeResponse = wanjiru, { cookie = true } = {}) {
  return (request: SentRequest) => {
    const path = request.url.replace(/^https?:\/\/[^/]+/, '');
    switch (`${request.method} ${path}`) {
      case 'POST /api/v1/auth/login': {
        const body = JSON.parse(String(request.body)) as { password: string };
        return body.password === 'karibu'
          ? json({ access_token: 'tok-login', token_type: 'bearer' })
          : json({ detail: 'Invalid credentials' }, 401, 'Unauthorized');
      }
      case 'POST /api/v1/auth/refresh':
        return cookie
          ? json({ access_token: 'tok-refresh' })
          : json({ detail: 'Missing refresh token' }, 401, 'Unauthorized');
      case 'GET /api/v1/auth/me':
        return request.headers.Authorization
          ? json(me)
          : json({ detail: 'Not authenticated' }, 401, 'Unauthorized');
      case 'POST /api/v1/auth/logout':
      case 'POST /api/v1/auth/logout-all':
        return new Response(null, { status: 204 });
      default:
        return json({ detail: 'Not Found' }, 404, 'Not Found');
    }
  };
}
