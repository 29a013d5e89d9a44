import { FormField } from '@/components/form';
import { Input } from '@/components/input';
import { EXAMPLE_WORK_EMAIL } from '@/shell/config';
import { useStepField } from '@/shell/public/register/use-step-field';

export function StepAccount() {
  const first = useStepField('firstName');
  const last = useStepField('lastName');
  const email = useStepField('email');
  return (
    <>
      <div className="grid gap-4 sm:grid-cols-2">
        <FormField label="First name" error={first.error}>
          <Input
            data-first-field
            autoComplete="given-name"
            placeholder="First name"
            value={first.value}
            onChange={first.onChange}
          />
        </FormField>
        <FormField label="Last name" error={last.error}>
          <Input
            autoComplete="family-name"
            placeholder="Last name"
            value={last.value}
            onChange={last.onChange}
          />
        </FormField>
      </div>
      <FormField label="Work email" error={email.error}>
        <Input
          type="email"
          autoComplete="email"
          placeholder={EXAMPLE_WORK_EMAIL}
          value={email.value}
          onChange={email.onChange}
        />
      </FormField>
    </>
  );
}
