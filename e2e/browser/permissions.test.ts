// The client's permission catalogue against the real service's: the demo owner holds every key
// the service knows, so the two lists must be the same set. A key added on one side only shows
// up here by name.
import { PERMISSION_KEYS } from '../../ui/core/permissions';
import { issueToken } from '../support/tokens';
import { expect, test } from './fixtures';

test("the owner's permissions are the client's catalogue, key for key", async ({
  request,
  service,
}) => {
  const token = await issueToken(service.baseURL);
  const me = await request.get('/api/v1/auth/me', {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(me.status()).toBe(200);
  const { permissions } = (await me.json()) as { permissions: string[] };

  const granted = new Set(permissions);
  const client = new Set<string>(PERMISSION_KEYS);
  expect({
    onlyInTheService: [...granted].filter((key) => !client.has(key)),
    onlyInTheClient: [...client].filter((key) => !granted.has(key)),
  }).toEqual({ onlyInTheService: [], onlyInTheClient: [] });
  // Neither side lists a key twice.
  expect(permissions).toHaveLength(granted.size);
  expect(PERMISSION_KEYS).toHaveLength(client.size);
});
