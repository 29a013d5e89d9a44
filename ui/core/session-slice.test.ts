import { describe, expect, it } from 'vitest';
import { apiClient, hasAccessToken } from '@/core/api-client';
import { register } from '@/core/auth-service';
import { useAppStore, type AppStore } from '@/app/store';
import { signedOutState } from '@/core/store-kit';
import { authService, wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';

const store = useAppStore.getState;
const credentials = {
  email: 'wanjiru@savannahome.co.ke',
  password: 'karibu',
  organizationSlug: 'savanna-home',
  rememberMe: true,
};

describe('sign-in', () => {
  it('sends the credentials without a token, then reads the user with the new one', async () => {
    const { sent } = fakeFetch(authService());

    const session = await store().loginWithEmail(credentials);

    expect(session.user.name).toBe('Wanjiru Kamau');
    expect(store()).toMatchObject({ session, isAuthenticating: false, authError: null });
    expect(JSON.parse(String(sent[0]?.body))).toEqual({
      email: 'wanjiru@savannahome.co.ke',
      password: 'karibu',
      organization_slug: 'savanna-home',
      remember_me: true,
    });
    expect(sent[0]?.headers).not.toHaveProperty('Authorization');
    expect(sent[1]?.headers.Authorization).toBe('Bearer tok-login');
  });

  it('shows why a sign-in failed, clears the spinner and passes the failure on', async () => {
    fakeFetch(authService());
    const attempt = store().loginWithEmail({ ...credentials, password: 'wrong' });
    expect(store().isAuthenticating).toBe(true);

    await expect(attempt).rejects.toMatchObject({ status: 401 });
    expect(store()).toMatchObject({
      session: null,
      isAuthenticating: false,
      authError: "That email or password didn't match. Please try again.",
    });
  });

  it('explains an unreachable service', async () => {
    fakeFetch(() => {
      throw new TypeError('Failed to fetch');
    });
    await expect(store().loginWithEmail(credentials)).rejects.toMatchObject({ status: 0 });
    expect(store().authError).toBe(
      "Can't reach the Corvel CRM backend. Make sure it's running and try again.",
    );
  });

  it('drops the token when the user behind it cannot be read', async () => {
    fakeFetch((request) =>
      request.url.endsWith('/login')
        ? json({ access_token: 'tok' })
        : json({ detail: 'boom' }, 500, 'Internal Server Error'),
    );
    await expect(store().loginWithEmail(credentials)).rejects.toMatchObject({ status: 500 });
    expect(hasAccessToken()).toBe(false);
    expect(store().session).toBeNull();
  });
});

describe('restoreSession', () => {
  it('restores once when called twice at the same time', async () => {
    const { sent } = fakeFetch(authService());

    const [first, second] = await Promise.all([store().restoreSession(), store().restoreSession()]);

    expect([first, second]).toEqual([true, false]);
    expect(sent.filter((r) => r.url.endsWith('/auth/refresh'))).toHaveLength(1);
    expect(store().session?.user.email).toBe(wanjiru.email);
    expect(store().isRestoringSession).toBe(false);
  });

  it.each([
    ['no refresh cookie', () => authService(wanjiru, { cookie: false })],
    [
      'an unreachable service',
      () => () => {
        throw new TypeError('Failed to fetch');
      },
    ],
  ])('yields no session and no error with %s', async (_, handler) => {
    fakeFetch(handler());
    await expect(store().restoreSession()).resolves.toBe(false);
    expect(store()).toMatchObject({ session: null, authError: null, isRestoringSession: false });
  });
});

describe('sign-out', () => {
  // What each slice declares it forgets; everything else (filters, the sidebar, the offline
  // mark) stays for the next user of this window.
  const forgotten = signedOutState() as Record<string, unknown>;

  it('no slice declares it forgets a field it does not hold, and every user record goes', () => {
    const initial = useAppStore.getInitialState() as unknown as Record<string, unknown>;
    for (const field of Object.keys(forgotten)) expect(initial, field).toHaveProperty(field);
    const userRecords = ['session', 'customers', 'customerDetail', 'conversations', 'messages'];
    for (const field of [...userRecords, 'members', 'roles', 'auditEvents', 'tags']) {
      expect(forgotten, field).toHaveProperty(field);
    }
  });

  it.each([
    ['logout', 'logout'],
    ['logoutAll', 'logout-all'],
  ] as const)('%s resets the user data and keeps the arrangement', async (action, endpoint) => {
    const { sent } = fakeFetch(authService());
    await store().loginWithEmail(credentials);
    const initial = useAppStore.getInitialState();
    const dirty: Record<string, unknown> = {};
    for (const [field, value] of Object.entries(initial)) {
      if (typeof value !== 'function') dirty[field] = { leftBy: 'wanjiru', field };
    }
    useAppStore.setState(dirty);

    await store()[action]();

    expect(sent.at(-1)?.url).toBe(`/api/v1/auth/${endpoint}`);
    expect(hasAccessToken()).toBe(false);
    const after = store() as unknown as Record<string, unknown>;
    for (const field of Object.keys(dirty)) {
      if (Object.hasOwn(forgotten, field)) expect(after[field], field).toEqual(forgotten[field]);
      else expect(after[field], field).toBe(dirty[field]);
    }
  });

  it('signs out locally when the service cannot be reached', async () => {
    fakeFetch(authService());
    await store().loginWithEmail(credentials);
    fakeFetch(() => {
      throw new TypeError('Failed to fetch');
    });

    await store().logout();

    expect(store().session).toBeNull();
    expect(hasAccessToken()).toBe(false);
  });
});

describe('register', () => {
  it('trims the fields, lower-cases the e-mail, and keeps the password as typed', async () => {
    const { sent } = fakeFetch(() =>
      json({
        access_token: 'tok-new',
        user_id: 'u-2',
        first_name: 'Amina',
        last_name: 'Hassan',
        user_email: 'amina@duka.co.ke',
        role_type: 'owner',
        organization_id: 'org-2',
        organization_name: 'Duka Bora',
        permissions: [],
      }),
    );

    const session = await register({
      organizationName: ' Duka Bora ',
      organizationSlug: ' duka-bora ',
      firstName: ' Amina',
      lastName: 'Hassan ',
      email: ' Amina@Duka.co.ke ',
      password: ' secret pass ',
    });

    expect(JSON.parse(String(sent[0]?.body))).toEqual({
      organization_name: 'Duka Bora',
      organization_slug: 'duka-bora',
      first_name: 'Amina',
      last_name: 'Hassan',
      email: 'amina@duka.co.ke',
      password: ' secret pass ',
    });
    expect(sent).toHaveLength(1);
    expect(hasAccessToken()).toBe(true);
    expect(session.user.role).toBe('Owner');
  });
});

describe('a session that cannot be renewed', () => {
  it.each([
    [
      'a revoked sign-in',
      401,
      'Refresh token revoked',
      'Your session has expired. Please sign in again.',
    ],
    [
      'a missing cookie',
      401,
      'Refresh token missing',
      'Your session has expired. Please sign in again.',
    ],
    [
      'a deactivated member',
      403,
      'This account is deactivated.',
      'This account is deactivated. Contact your administrator.',
    ],
  ])('ends with %s and says why on the sign-in page', async (_, status, detail, message) => {
    const signIn = authService();
    fakeFetch((request) => {
      if (request.url.endsWith('/auth/refresh')) return json({ detail }, status);
      if (request.url.endsWith('/customers')) return json({ detail: 'Token expired' }, 401);
      return signIn(request);
    });
    await store().loginWithEmail(credentials);
    useAppStore.setState({
      customers: [{ leftBy: 'wanjiru' }] as unknown as AppStore['customers'],
    });

    await expect(apiClient.get('/api/v1/customers')).rejects.toMatchObject({ status: 401 });

    expect(store()).toMatchObject({ session: null, authError: message, customers: [] });
    expect(hasAccessToken()).toBe(false);
  });
});

describe('a membership suspended or deactivated while signed in', () => {
  it.each([
    ['This account is suspended. Contact your administrator.', true],
    ['This account is deactivated. Contact your administrator.', true],
    ['You do not have permission to do this (customers.view)', false],
  ])('403 "%s" ends the session: %s', async (detail, ends) => {
    const signIn = authService();
    fakeFetch((request) =>
      request.url.endsWith('/customers') ? json({ detail }, 403) : signIn(request),
    );
    await store().loginWithEmail(credentials);

    await expect(apiClient.get('/api/v1/customers')).rejects.toMatchObject({ status: 403 });

    if (ends) {
      expect(store()).toMatchObject({
        session: null,
        authError: 'This account is deactivated. Contact your administrator.',
      });
      expect(hasAccessToken()).toBe(false);
    } else {
      expect(store().session?.user.id).toBe('u-wanjiru');
      expect(hasAccessToken()).toBe(true);
    }
  });
});

describe('refreshSession', () => {
  it('takes a changed role and keys from the service, keeping when the session began', async () => {
    let me = wanjiru;
    const signIn = authService();
    fakeFetch((request) => (request.url.endsWith('/auth/me') ? json(me) : signIn(request)));
    const session = await store().loginWithEmail(credentials);

    await store().refreshSession();
    // Nothing changed: the same session, so nothing re-renders.
    expect(store().session).toBe(session);

    me = { ...wanjiru, role_type: 'agent', role_id: 'role-agent', permissions: ['inbox.view'] };
    await store().refreshSession();
    expect(store().session).toMatchObject({
      user: { role: 'Agent' },
      roleId: 'role-agent',
      permissions: ['inbox.view'],
      authenticatedAt: session.authenticatedAt,
    });
  });
});
