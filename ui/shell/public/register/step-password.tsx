import { FormField } from '@/components/form';
import { Input } from '@/components/input';
import { useStepField } from '@/shell/public/register/use-step-field';

export function StepPassword() {
  const password = useStepField('password');
  return (
    <>
      <FormField label="Password" hint="at least 8 characters" error={password.error}>
        <Input
          data-first-field
          type="password"
          autoComplete="new-password"
          placeholder="Choose a strong password"
          value={password.value}
          onChange={password.onChange}
        />
      </FormField>
      <p className="rounded-md bg-soft px-3 py-2.5 text-[0.8125rem] leading-relaxed text-fg-secondary">
        Use a mix of letters, numbers, and symbols. Your password is hashed with Argon2 — we never
        see it.
      </p>
    </>
  );
}
