import {
  connectionActions,
  connectionChangesBody,
  connectionCreateBody,
  connectionErrorLine,
  connectionFormErrors,
  connectionFromWire,
  connectionStatusDisplay,
  connectionSummary,
  createAttempt,
  formFromConnection,
  NEW_CONNECTION_VALUES,
  providerTemplateFromWire,
  recordedTime,
  syncedTemplateCount,
} from '@/features/whatsapp/mappers';
import { connectionWire, providerTemplateWire } from '@/test/wire/whatsapp';

describe('connection mapping', () => {
  it('maps the record, with blanks as none and unknown environments as test', () => {
    const connection = connectionFromWire(
      connectionWire({
        environment: 'staging',
        waba_id: '  ',
        phone_number: null,
        last_error_code: '190',
        last_error_detail: 'Invalid OAuth access token - Cannot parse access token',
      }),
    );
    expect(connection).toMatchObject({
      displayName: 'Duka WhatsApp (test)',
      environment: 'test',
      wabaId: null,
      phoneNumberId: 'PNID_DUKA',
      phoneNumber: null,
      hasAccessToken: true,
    });
    expect(connectionFromWire(connectionWire({ environment: 'production' })).environment).toBe(
      'production',
    );
    expect(connectionErrorLine(connection)).toBe(
      '190: Invalid OAuth access token - Cannot parse access token',
    );
    expect(connectionSummary(connection)).toBe('Env: test');
    expect(connectionSummary(connectionFromWire(connectionWire()))).toBe(
      'Env: test · Phone: +254 700 555 010 · WABA: WABA_DUKA',
    );
    // The form never carries a null: an absent identifier is an empty field.
    expect(formFromConnection(connection)).toEqual({
      displayName: 'Duka WhatsApp (test)',
      environment: 'test',
      wabaId: '',
      phoneNumberId: 'PNID_DUKA',
      phoneNumber: '',
    });
  });

  it('keeps a template media header only when there is one', () => {
    const plain = providerTemplateFromWire(providerTemplateWire('order_update'));
    expect(plain).not.toHaveProperty('requiredMediaType');
    expect(plain).toMatchObject({ language: 'en', category: 'UTILITY', variableSchema: ['1'] });
    expect(
      providerTemplateFromWire(providerTemplateWire('promo', { required_media_type: 'image' }))
        .requiredMediaType,
    ).toBe('image');
  });
});

describe('statuses', () => {
  it.each([
    ['draft', 'Draft', 'neutral', []],
    ['configured', 'Configured', 'info', ['verify']],
    ['verified', 'Verified', 'info', ['verify', 'subscribe']],
    ['active', 'Active', 'success', ['sync']],
    ['disabled', 'Disabled', 'neutral', []],
    ['error', 'Error', 'error', ['verify']],
    ['paused_by_meta', 'paused_by_meta', 'neutral', []],
  ])('%s shows as %s (%s) and offers %j', (status, label, tone, actions) => {
    expect(connectionStatusDisplay(status)).toEqual({ label, tone });
    expect(connectionActions(status)).toEqual(actions);
  });

  it('counts synced templates and shows missing times as not recorded', () => {
    expect([0, 1, 4].map(syncedTemplateCount)).toEqual([
      '0 synced text templates',
      '1 synced text template',
      '4 synced text templates',
    ]);
    expect(recordedTime(null)).toBe('Not recorded');
    expect(recordedTime('not a time')).toBe('Not recorded');
    expect(recordedTime('2026-12-16T07:10:00.000Z', 'en-GB')).toMatch(/16\/12\/2026/);
  });
});

describe('the form', () => {
  it('needs a name and both identifiers', () => {
    expect(connectionFormErrors(NEW_CONNECTION_VALUES)).toEqual({});
    expect(
      connectionFormErrors({
        ...NEW_CONNECTION_VALUES,
        displayName: ' ',
        wabaId: '',
        phoneNumberId: '',
      }),
    ).toEqual({
      displayName: 'Enter a connection name.',
      wabaId: 'Enter the WABA ID.',
      phoneNumberId: 'Enter the phone number ID.',
    });
  });

  it('creates with the token in the same body, and without one when none was typed', () => {
    const values = { ...NEW_CONNECTION_VALUES, displayName: ' Duka ', phoneNumber: '  ' };
    expect(connectionCreateBody(values, '  EAAG-token  ')).toEqual({
      display_name: 'Duka',
      environment: 'test',
      waba_id: 'WABA_CORVEL_FAKE',
      phone_number_id: 'PNID_CORVEL_FAKE',
      phone_number: null,
      access_token: 'EAAG-token',
    });
    expect(connectionCreateBody(values, '   ')).not.toHaveProperty('access_token');
  });

  it('sends only what changed, an emptied phone number as null', () => {
    const held = connectionFromWire(connectionWire({ status: 'active' }));
    expect(connectionChangesBody(held, formFromConnection(held))).toEqual({});
    expect(
      connectionChangesBody(held, {
        ...formFromConnection(held),
        displayName: 'Duka main line ',
        phoneNumber: '',
      }),
    ).toEqual({ display_name: 'Duka main line', phone_number: null });
    expect(
      connectionChangesBody(held, { ...formFromConnection(held), wabaId: ' WABA_NEW ' }),
    ).toEqual({ waba_id: 'WABA_NEW' });
  });

  it('retries the same create under its first key, and a changed one under a new key', () => {
    let made = 0;
    const newKey = () => `key-${++made}`;
    const body = connectionCreateBody(NEW_CONNECTION_VALUES, 'tok');
    const first = createAttempt(null, body, newKey);
    expect(createAttempt(first, { ...body }, newKey)).toBe(first);
    const changed = createAttempt(first, { ...body, display_name: 'Other' }, newKey);
    expect(changed.key).toBe('key-2');
    // A new token is a different request, not a retry.
    expect(
      createAttempt(changed, { ...body, display_name: 'Other', access_token: 'x' }, newKey).key,
    ).toBe('key-3');
  });
});
