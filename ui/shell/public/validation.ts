// The rules behind the sign-in and registration forms, kept apart from the screens so the
// tables of messages can be read (and tested) in one place.
import { ApiError, detailText } from '@/core/api-client';

/** Something without blanks or "@", an "@", more of it, a dot, and more of it. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

const SLUG_MAX_LENGTH = 48;

/** What a workspace-address field keeps of what is typed: lower-case letters, digits, "-". */
export function filterSlug(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9-]/g, '');
}

/** The workspace address suggested for an organization name. */
export function suggestSlug(organizationName: string): string {
  const trim = (slug: string) => slug.replace(/^-+|-+$/g, '');
  const slug = trim(
    organizationName
      .toLowerCase()
      .trim()
      .replace(/[^a-z0-9\s-]/g, '')
      .replace(/\s+/g, '-')
      .replace(/-+/g, '-'),
  );
  // Cutting may leave a hyphen at the end, which no workspace address may have.
  return trim(slug.slice(0, SLUG_MAX_LENGTH));
}

function emailError(email: string): string | undefined {
  if (!email.trim()) return 'Email address is required.';
  if (!EMAIL_PATTERN.test(email.trim())) return 'Enter a valid email address.';
  return undefined;
}

export interface SignInValues {
  email: string;
  password: string;
  organizationSlug: string;
}

export type SignInErrors = Partial<Record<keyof SignInValues, string>>;

export function validateSignIn(values: SignInValues, workspaceShown: boolean): SignInErrors {
  const errors: SignInErrors = {};
  const email = emailError(values.email);
  if (email) errors.email = email;
  if (!values.password) errors.password = 'Password is required.';
  if (workspaceShown && !values.organizationSlug.trim()) {
    errors.organizationSlug = 'Workspace URL is required.';
  }
  return errors;
}

export interface RegistrationValues {
  organizationName: string;
  organizationSlug: string;
  firstName: string;
  lastName: string;
  email: string;
  password: string;
}

export type RegistrationField = keyof RegistrationValues;
export type RegistrationErrors = Partial<Record<RegistrationField, string>>;

export type RegistrationStepId = 'workspace' | 'account' | 'password' | 'confirm';

export interface RegistrationStep {
  id: RegistrationStepId;
  title: string;
  eyebrow: string;
  fields: RegistrationField[];
}

export const REGISTRATION_STEPS: readonly RegistrationStep[] = [
  {
    id: 'workspace',
    title: 'Your workspace',
    eyebrow: 'Name and URL',
    fields: ['organizationName', 'organizationSlug'],
  },
  {
    id: 'account',
    title: 'Your account',
    eyebrow: 'Name and email',
    fields: ['firstName', 'lastName', 'email'],
  },
  { id: 'password', title: 'Secure it', eyebrow: 'Choose a password', fields: ['password'] },
  { id: 'confirm', title: 'Ready', eyebrow: 'Review and launch', fields: [] },
];

function registrationFieldError(
  field: RegistrationField,
  values: RegistrationValues,
): string | undefined {
  switch (field) {
    case 'organizationName':
      return values.organizationName.trim() ? undefined : 'Organization name is required.';
    case 'organizationSlug': {
      const slug = values.organizationSlug.trim();
      if (!slug) return 'Organization slug is required.';
      if (!/^[a-z0-9-]+$/.test(slug)) {
        return 'Slug may only contain lowercase letters, numbers, and hyphens.';
      }
      if (slug.length < 3) return 'Slug must be at least 3 characters.';
      return undefined;
    }
    case 'firstName':
      return values.firstName.trim() ? undefined : 'First name is required.';
    case 'lastName':
      return values.lastName.trim() ? undefined : 'Last name is required.';
    case 'email':
      return emailError(values.email);
    case 'password':
      if (!values.password) return 'Password is required.';
      if (values.password.length < 8) return 'Password must be at least 8 characters.';
      return undefined;
  }
}

/** The errors of the given step's fields only. */
export function validateRegistrationStep(
  step: number,
  values: RegistrationValues,
): RegistrationErrors {
  const errors: RegistrationErrors = {};
  for (const field of REGISTRATION_STEPS[step]?.fields ?? []) {
    const error = registrationFieldError(field, values);
    if (error) errors[field] = error;
  }
  return errors;
}

export const registrationMessages = {
  slugTaken: 'That workspace URL is already taken. Go back and choose a different one.',
  emailTaken: 'An account with that email already exists. Sign in instead, or use another email.',
  invalid: 'Some details are invalid. Please review and try again.',
  unreachable: 'Unable to reach the server right now. Please try again.',
  generic: 'Registration failed. Please try again.',
} as const;

export interface RegistrationFailure {
  message: string;
  /** The step to send the user back to, when the fix lies there. */
  step?: number;
}

/** The server error the wizard shows for a failed registration, and where to fix it. */
export function registrationFailure(error: unknown): RegistrationFailure {
  const text = error instanceof Error ? error.message : String(error);
  if (text.includes('409') || /conflict/i.test(text)) {
    // The service refuses a second account for an e-mail with a conflict too; sending the
    // user back to change a free workspace address would never get them through.
    if (error instanceof ApiError && /e-?mail/i.test(detailText(error.detail))) {
      return { message: registrationMessages.emailTaken, step: 1 };
    }
    return { message: registrationMessages.slugTaken, step: 0 };
  }
  if (text.includes('422') || text.includes('400'))
    return { message: registrationMessages.invalid };
  if (
    (error instanceof ApiError && error.status === 0) ||
    /fetch/i.test(text) ||
    /network/i.test(text)
  ) {
    return { message: registrationMessages.unreachable };
  }
  return { message: text.length < 200 ? text : registrationMessages.generic };
}
