import { describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api-client';
import {
  filterSlug,
  registrationFailure,
  registrationMessages,
  suggestSlug,
  validateRegistrationStep,
  validateSignIn,
  type RegistrationValues,
} from '@/shell/public/validation';

describe('sign-in validation', () => {
  const valid = { email: 'wanjiru@savannahome.co.ke', password: 'karibu', organizationSlug: '' };

  it.each([
    [{ email: '' }, false, { email: 'Email address is required.' }],
    [{ email: '   ' }, false, { email: 'Email address is required.' }],
    [{ email: 'wanjiru' }, false, { email: 'Enter a valid email address.' }],
    [{ email: 'wanjiru@savannahome' }, false, { email: 'Enter a valid email address.' }],
    [{ email: 'wan jiru@savannahome.co.ke' }, false, { email: 'Enter a valid email address.' }],
    [{ email: '  wanjiru@savannahome.co.ke ' }, false, {}],
    [{ password: '' }, false, { password: 'Password is required.' }],
    [{ password: ' ' }, false, {}],
    [{}, true, { organizationSlug: 'Workspace URL is required.' }],
    [{ organizationSlug: 'savanna-home' }, true, {}],
    [
      { email: '', password: '' },
      true,
      {
        email: 'Email address is required.',
        password: 'Password is required.',
        organizationSlug: 'Workspace URL is required.',
      },
    ],
  ])('%j with the workspace field %s gives %j', (change, workspaceShown, errors) => {
    expect(validateSignIn({ ...valid, ...change }, workspaceShown)).toEqual(errors);
  });
});

describe('registration validation', () => {
  const valid: RegistrationValues = {
    organizationName: 'Acme Traders',
    organizationSlug: 'acme-traders',
    firstName: 'Neema',
    lastName: 'Achieng',
    email: 'neema@acme.co.ke',
    password: 'long-enough',
  };

  it.each([
    [0, { organizationName: ' ' }, { organizationName: 'Organization name is required.' }],
    [0, { organizationSlug: '' }, { organizationSlug: 'Organization slug is required.' }],
    [
      0,
      { organizationSlug: 'Acme_Traders' },
      { organizationSlug: 'Slug may only contain lowercase letters, numbers, and hyphens.' },
    ],
    [0, { organizationSlug: 'ac' }, { organizationSlug: 'Slug must be at least 3 characters.' }],
    [0, { organizationSlug: 'ac3' }, {}],
    [1, { firstName: '' }, { firstName: 'First name is required.' }],
    [1, { lastName: ' ' }, { lastName: 'Last name is required.' }],
    [1, { email: '' }, { email: 'Email address is required.' }],
    [1, { email: 'neema@acme' }, { email: 'Enter a valid email address.' }],
    [2, { password: '' }, { password: 'Password is required.' }],
    [2, { password: 'seven77' }, { password: 'Password must be at least 8 characters.' }],
    [2, { password: 'eight888' }, {}],
    // Only the current step's fields count; the last step has none.
    [1, { organizationName: '', password: '' }, {}],
    [3, { organizationName: '', email: '', password: '' }, {}],
  ])('step %i with %j gives %j', (step, change, errors) => {
    expect(validateRegistrationStep(step, { ...valid, ...change })).toEqual(errors);
  });
});

describe('workspace addresses', () => {
  it.each([
    ['Acme Traders & Sons!', 'acme-traders-sons'],
    ['  Savanna   Home -- Living ', 'savanna-home-living'],
    ['-Duka la Mama-', 'duka-la-mama'],
    ['Café Ötzi 254', 'caf-tzi-254'],
    ['!!!', ''],
    // Cut to 48 characters, never ending on a hyphen.
    [`${'a'.repeat(47)} bcd`, 'a'.repeat(47)],
    ['x'.repeat(60), 'x'.repeat(48)],
  ])('%j suggests %j', (name, slug) => {
    expect(suggestSlug(name)).toBe(slug);
  });

  it('keeps only lower-case letters, digits and hyphens of what is typed', () => {
    expect(filterSlug('Savanna_Home-2026 !')).toBe('savannahome-2026');
  });
});

describe('registration failures', () => {
  it.each([
    [
      new ApiError(409, 'The organization slug "savanna-home" is already taken.'),
      registrationMessages.slugTaken,
      0,
    ],
    [new Error('Conflict'), registrationMessages.slugTaken, 0],
    [
      new ApiError(409, 'An account with the email wanjiru@savannahome.co.ke already exists.'),
      registrationMessages.emailTaken,
      1,
    ],
    [
      new ApiError(422, 'password: must be at least 8 characters'),
      registrationMessages.invalid,
      undefined,
    ],
    [new ApiError(400, 'Malformed JSON'), registrationMessages.invalid, undefined],
    [new ApiError(0, 'backend_unavailable'), registrationMessages.unreachable, undefined],
    [new ApiError(0, 'request_timeout'), registrationMessages.unreachable, undefined],
    [new TypeError('Failed to fetch'), registrationMessages.unreachable, undefined],
    [new Error('NetworkError when attempting'), registrationMessages.unreachable, undefined],
    [new Error('Something odd happened'), 'Something odd happened', undefined],
    [new Error('x'.repeat(200)), registrationMessages.generic, undefined],
    ['plain text', 'plain text', undefined],
  ])('%s → %j', (error, message, step) => {
    expect(registrationFailure(error)).toEqual(
      step === undefined ? { message } : { message, step },
    );
  });
});
