import { FormField } from '@/components/form';
import { Input } from '@/components/input';
import { useStepField } from '@/shell/public/register/use-step-field';
import { filterSlug } from '@/shell/public/validation';
import { WorkspaceAddressInput } from '@/shell/public/workspace-address-input';

export function StepWorkspace() {
  const name = useStepField('organizationName');
  const slug = useStepField('organizationSlug', filterSlug);
  return (
    <>
      <FormField label="Organization name" error={name.error}>
        <Input
          data-first-field
          autoComplete="organization"
          placeholder="Your company name"
          value={name.value}
          onChange={name.onChange}
        />
      </FormField>
      <FormField label="Workspace URL" hint="letters, numbers, hyphens only" error={slug.error}>
        <WorkspaceAddressInput
          placeholder="your-company"
          maxLength={48}
          value={slug.value}
          onChange={slug.onChange}
        />
      </FormField>
    </>
  );
}
