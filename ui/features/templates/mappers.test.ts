import {
  fillPlaceholders,
  filterTemplates,
  parseVariables,
  placeholderKeys,
  positionalPlaceholders,
  templateChangesBody,
  templateCreateBody,
  templateFromWire,
  templateLanguages,
  templateValidationError,
  variablesLabel,
} from '@/features/templates/mappers';
import type { MessageTemplate, TemplateFormValues } from '@/features/templates/types';
import { templateWire } from '@/test/wire/templates';

const valid = { name: 'Order update', language: 'en', body: 'Hello {{1}}', variables: [] };
const names = (count: number) => Array.from({ length: count }, (_, i) => `v${i + 1}`);

describe('editor validation', () => {
  it.each([
    ['a valid template', {}, null],
    ['a blank name', { name: '   ' }, 'Template name is required.'],
    ['en-ke', { language: 'en-ke' }, 'Language must use a supported code such as en or en-KE.'],
    ['EN', { language: 'EN' }, 'Language must use a supported code such as en or en-KE.'],
    ['eng', { language: 'eng' }, 'Language must use a supported code such as en or en-KE.'],
    ['en', { language: 'en' }, null],
    ['sw', { language: 'sw' }, null],
    ['en-KE, padded', { language: ' en-KE ' }, null],
    ['a blank body', { body: '\n  ' }, 'Template body is required.'],
    ['21 variables', { variables: names(21) }, 'Templates can define at most 20 variables.'],
    ['20 variables', { variables: names(20) }, null],
    ['Name and name', { variables: ['Name', 'name'] }, 'Variable names must be unique.'],
    [
      'order-id',
      { variables: ['order-id'] },
      'Variable names may only contain letters, numbers, and underscores.',
    ],
    ['customer_name and 2', { variables: ['customer_name', '2'] }, null],
    // The first broken rule wins.
    [
      'everything wrong',
      { name: '', language: 'x', body: '', variables: ['a', 'A', 'b-c'] },
      'Template name is required.',
    ],
    [
      'bad language and body',
      { language: 'x', body: '' },
      'Language must use a supported code such as en or en-KE.',
    ],
    [
      'too many, repeated and bad',
      { variables: [...names(20), 'v1', 'x-y'] },
      'Templates can define at most 20 variables.',
    ],
    ['repeated and bad', { variables: ['x-y', 'x-Y'] }, 'Variable names must be unique.'],
  ])('%s', (_, change, expected) => {
    expect(templateValidationError({ ...valid, ...change })).toBe(expected);
  });

  it.each([
    ['a, , b,', ['a', 'b']],
    [' customer_name ,order_number', ['customer_name', 'order_number']],
    ['', []],
    [' , ,', []],
  ])('reads the variable text %j', (text, expected) => {
    expect(parseVariables(text)).toEqual(expected);
  });
});

describe('placeholders', () => {
  it.each([
    ['{{1}}, {{2}} and again {{1}}', ['{{1}}', '{{2}}', '{{1}}'], ['1', '2']],
    ['Hi {{customer_name}}', [], ['customer_name']],
    ['{{ 1 }} {1} {{a-b}} {{}}', [], []],
    ['Order {{2}} for {{name}}: {{1}}', ['{{2}}', '{{1}}'], ['2', 'name', '1']],
  ])('%j', (body, positional, keys) => {
    expect(positionalPlaceholders(body)).toEqual(positional);
    expect(placeholderKeys(body)).toEqual(keys);
  });

  it('fills once, leaving what has no value and never reading a value as a placeholder', () => {
    expect(
      fillPlaceholders('Hi {{1}}, order {{order}} ({{1}}) {{2}}', {
        1: '{{order}}',
        order: '<b>7</b>',
      }),
    ).toBe('Hi {{order}}, order <b>7</b> ({{order}}) {{2}}');
    expect(fillPlaceholders('Hi {{1}}', { 1: '' })).toBe('Hi {{1}}');
  });
});

describe('the wire', () => {
  it.each([
    [{ status: 'approved_mock', is_archived: false }, 'approved_mock'],
    [{ status: 'draft', is_archived: false }, 'draft'],
    [{ status: 'approved_mock', is_archived: true }, 'archived'],
    [{ status: 'something_new', is_archived: false }, 'draft'],
  ])('status of %j is %s', (wire, status) => {
    expect(templateFromWire(templateWire('t1', wire)).status).toBe(status);
  });

  it('maps the record field by field', () => {
    expect(
      templateFromWire(
        templateWire('t1', { variables: null, version: 3, category: 'seasonal', language: 'sw' }),
      ),
    ).toEqual({
      id: 't1',
      name: 'Template t1',
      body: 'Hello {{1}}',
      variables: [],
      category: 'seasonal',
      language: 'sw',
      status: 'approved_mock',
      version: 3,
      createdAt: '2026-01-01T08:00:00Z',
      updatedAt: '2026-01-02T08:00:00Z',
    });
  });

  const values: TemplateFormValues = {
    name: 'Pickup',
    category: 'utility',
    language: 'en-KE',
    body: 'Ready, {{1}}',
    variables: ['1'],
    status: 'draft',
  };
  const fields = {
    name: 'Pickup',
    body: 'Ready, {{1}}',
    variables: ['1'],
    category: 'utility',
    language: 'en-KE',
  };

  it.each([
    ['draft', { status: 'draft' }, { status: 'draft', expected_version: 4 }],
    [
      'approved_mock',
      { status: 'approved_mock' },
      { status: 'approved_mock', expected_version: 4 },
    ],
    // The archive call carries Archived; the stored status stays as it is.
    ['archived', { status: 'draft' }, { expected_version: 4 }],
  ] as const)('a %s choice is sent as its stored status', (status, create, change) => {
    expect(templateCreateBody({ ...values, status })).toEqual({ ...fields, ...create });
    expect(templateChangesBody({ ...values, status }, 4)).toEqual({ ...fields, ...change });
  });
});

describe('the list', () => {
  const held: MessageTemplate[] = [
    templateFromWire(templateWire('t1', { name: 'Order confirmed', language: 'en' })),
    templateFromWire(
      templateWire('t2', {
        name: 'Agizo',
        body: 'Asante {{1}}',
        language: 'sw',
        category: 'utility',
      }),
    ),
    templateFromWire(templateWire('t3', { name: 'Promo', language: 'en-KE', is_archived: true })),
  ];
  const none = { search: '', status: '', category: '', language: '' };

  it.each([
    ['nothing', none, ['t1', 't2', 't3']],
    ['a name, any case', { ...none, search: '  ORDER ' }, ['t1']],
    ['the body', { ...none, search: 'asante' }, ['t2']],
    ['the language', { ...none, search: 'en-ke' }, ['t3']],
    ['a status', { ...none, status: 'archived' }, ['t3']],
    ['a category', { ...none, category: 'utility' }, ['t2']],
    ['a language, any case', { ...none, language: 'EN-ke' }, ['t3']],
    ['together', { ...none, search: 'o', status: 'approved_mock', language: 'en' }, ['t1']],
  ])('narrowed by %s', (_, filters, ids) => {
    expect(filterTemplates(held, filters).map((template) => template.id)).toEqual(ids);
  });

  it('offers the held languages once each, sorted, and counts variables', () => {
    expect(templateLanguages([...held, held[0] as MessageTemplate])).toEqual(['en', 'en-KE', 'sw']);
    expect([0, 1, 2].map(variablesLabel)).toEqual(['—', '1 var', '2 vars']);
  });
});
