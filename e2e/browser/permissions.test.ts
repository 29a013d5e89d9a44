// The client's permission catalogue against the real service's: the demo owner holds every key
// the service knows, so the two lists must be the same set. A key added on one side only shows
// up here by name.
import { PERMISSION_KEYS } from '../../ui/core/permissions';
import { demo } from '../support/demo';
import { expect, test } from './fixtures';

test("the owner's permissions are the client's catalogue, key for key", async ({ request }) => {
  const login = await request.post('/api/v1/auth/login', {
    data: {
      email: demo.owner,
      password: demo.password,
      organization_slug: demo.slug,
      remember_me: false,
    },
  });
  expect(login.status()).toBe(200);
  const { access_token } = (await login.json()) as { access_token: string };
  const me = await request.get('/api/v1/auth/me', {
    headers: { Authorization: `Bearer ${access_token}` },
  });
  expect(me.status()).toBe(200);
  const { permissions } = (await me.json()) as { permissions: string[] };

  const service = new Set(permissions);
  const client = new Set<string>(PERMISSION_KEYS);
  expect({
    onlyInTheService: [...service].filter((key) => !client.has(key)),
    onlyInTheClient: [...client].filter((key) => !service.has(key)),
  }).toEqual({ onlyInTheService: [], onlyInTheClient: [] });
  // Neither side lists a key twice.
  expect(permissions).toHaveLength(service.size);
  expect(PERMISSION_KEYS).toHaveLength(client.size);
});
