import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import type { TemplateWire } from '@/features/templates/mappers';
import type { TemplateFormValues } from '@/features/templates/types';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import { templateListWire, templateWire } from '@/test/wire/templates';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();
const ids = () => store().templates.map((template) => `${template.id}:${template.status}`);

const values: TemplateFormValues = {
  name: 'Pickup ready',
  category: 'utility',
  language: 'en',
  body: 'Hi {{1}}',
  variables: [],
  status: 'draft',
};

/** The service holds t1 (active, version 2) and t2 (archived, version 5). */
async function loaded(extra: Record<string, RouteAnswer> = {}) {
  const answer = (id: string, change: Partial<TemplateWire>) => () =>
    json(templateWire(id, change));
  const fake = fakeFetch(
    routes({
      'GET /api/v1/templates': () =>
        json(
          templateListWire([
            templateWire('t1', { version: 2 }),
            templateWire('t2', { is_archived: true, version: 5 }),
          ]),
        ),
      'GET /api/v1/audit': () => json([]),
      'POST /api/v1/templates': () => json(templateWire('t9', { status: 'draft' }), 201),
      'POST /api/v1/templates/t9/archive': answer('t9', { status: 'draft', is_archived: true }),
      'PATCH /api/v1/templates/t1': answer('t1', { status: 'draft', version: 3 }),
      'POST /api/v1/templates/t1/archive': answer('t1', { is_archived: true, version: 4 }),
      'POST /api/v1/templates/t2/restore': answer('t2', { version: 6 }),
      'PATCH /api/v1/templates/t2': answer('t2', { status: 'draft', version: 7 }),
      'POST /api/v1/templates/t1/duplicate': () =>
        json(templateWire('t1-copy', { status: 'draft' }), 201),
      ...extra,
    }),
  );
  useAppStore.setState({ session: sessionFromMe(wanjiru), auditState: 'success' });
  await store().loadTemplates();
  fake.sent.length = 0;
  return fake;
}

const writes = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => !call.startsWith('GET'));

describe('template changes', () => {
  it.each([
    [
      'create a draft',
      () => store().createTemplate(values),
      ['POST /api/v1/templates'],
      ['t9:draft', 't1:approved_mock', 't2:archived'],
      'Template created',
    ],
    [
      'create straight into the archive',
      () => store().createTemplate({ ...values, status: 'archived' }),
      ['POST /api/v1/templates', 'POST /api/v1/templates/t9/archive'],
      ['t9:archived', 't1:approved_mock', 't2:archived'],
      'Template created',
    ],
    [
      'edit and archive',
      () => store().updateTemplate('t1', { ...values, status: 'archived' }),
      ['PATCH /api/v1/templates/t1', 'POST /api/v1/templates/t1/archive'],
      ['t1:archived', 't2:archived'],
      'Template saved',
    ],
    [
      'restore and edit',
      () => store().updateTemplate('t2', values),
      ['POST /api/v1/templates/t2/restore', 'PATCH /api/v1/templates/t2'],
      ['t1:approved_mock', 't2:draft'],
      'Template saved',
    ],
    [
      'duplicate',
      () => store().duplicateTemplate('t1'),
      ['POST /api/v1/templates/t1/duplicate'],
      ['t1-copy:draft', 't1:approved_mock', 't2:archived'],
      'Template duplicated',
    ],
  ])(
    '%s: the calls, the held list, the toast and the audit log',
    async (_, run, sent, held, toast) => {
      const fake = await loaded();
      await run();
      expect(writes(fake.sent)).toEqual(sent);
      expect(ids()).toEqual(held);
      expect(store().toast?.title).toBe(toast);
      expect(calls(fake.sent)).toContain('GET /api/v1/audit');
    },
  );

  it('sends an edit with the version it started from, or the restored one', async () => {
    const fake = await loaded();
    await store().updateTemplate('t1', { ...values, status: 'approved_mock' });
    await store().updateTemplate('t2', values);
    const patches = fake.sent.filter((request) => request.method === 'PATCH').map(bodyOf);
    expect(patches).toEqual([
      { ...bodyFields, status: 'approved_mock', expected_version: 2 },
      { ...bodyFields, status: 'draft', expected_version: 6 },
    ]);
  });

  it('a refused edit reaches the caller and changes nothing held; a refused archive says why', async () => {
    const stale = 'This record was modified by another user. Reload the page and try again.';
    await loaded({
      'PATCH /api/v1/templates/t1': () => json({ detail: stale }, 409, 'Conflict'),
      'POST /api/v1/templates/t1/archive': () => json({ detail: 'Forbidden' }, 403, 'Forbidden'),
    });
    await expect(store().updateTemplate('t1', values)).rejects.toMatchObject({ status: 409 });
    expect(ids()).toEqual(['t1:approved_mock', 't2:archived']);
    expect(store().toast).toBeNull();

    await expect(store().archiveTemplate('t1')).rejects.toMatchObject({ status: 403 });
    expect(store().toast).toMatchObject({ title: 'Template not archived', body: 'Forbidden' });
    expect(ids()).toEqual(['t1:approved_mock', 't2:archived']);
  });
});

const bodyFields = {
  name: 'Pickup ready',
  body: 'Hi {{1}}',
  variables: [],
  category: 'utility',
  language: 'en',
};

describe('loading templates', () => {
  it('offline shows the stored list, marked; with nothing stored the caller hears of it', async () => {
    fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/templates': () =>
          online ? json(templateListWire([templateWire('t1')])) : unreachable(),
      }),
    );
    await store().loadTemplates();
    await new Promise((resolve) => setTimeout(resolve, 0)); // the cache write
    online = false;
    await store().loadTemplates();
    expect(ids()).toEqual(['t1:approved_mock']);
    expect(store().isShowingCachedData).toBe(true);

    delete window.__CORVEL__;
    await expect(store().loadTemplates()).rejects.toMatchObject({ status: 0 });
    expect(ids()).toEqual(['t1:approved_mock']);
  });
});
