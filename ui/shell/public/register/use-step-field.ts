import type { ChangeEvent } from 'react';
import { useController } from 'react-hook-form';
import type { RegistrationField, RegistrationValues } from '@/shell/public/validation';

/**
 * One registration field held by the wizard's form: its value, its error and a change handler,
 * ready to spread over a form field's control. `filter` rewrites what is typed before it is
 * kept (the workspace address takes only what an address may hold).
 */
export function useStepField(name: RegistrationField, filter?: (text: string) => string) {
  const { field, fieldState } = useController<RegistrationValues>({ name });
  return {
    value: field.value,
    error: fieldState.error?.message,
    onChange: (event: ChangeEvent<HTMLInputElement>) =>
      field.onChange(filter ? filter(event.target.value) : event.target.value),
  };
}
