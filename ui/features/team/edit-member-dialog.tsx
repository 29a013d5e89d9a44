// The member page's edit dialog: the profile, and the role when the user may change it.
import { LoaderCircle } from 'lucide-react';
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { Button } from '@/components/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select } from '@/components/input';
import type { Role } from '@/core/permissions';
import {
  assignableRoles,
  MEMBER_LANGUAGES,
  profileError,
  profileValues,
} from '@/features/team/mappers';
import { useTeamStore } from '@/features/team/slice';
import type { MemberProfileValues, TeamMember } from '@/features/team/types';

export interface EditMemberDialogProps {
  member: TeamMember;
  open: boolean;
  /** Whether the role may be changed here (the key, no owner protection, not oneself). */
  roleEditable: boolean;
  onClose: () => void;
}

function roleChoices(roles: readonly Role[], held: string): Role[] {
  const offered = assignableRoles(roles);
  // The held role is listed even when it is not offered (an owner's), so the field reads true.
  const current = roles.find((role) => role.id === held);
  return current && !offered.includes(current) ? [current, ...offered] : offered;
}

export function EditMemberDialog({ member, open, roleEditable, onClose }: EditMemberDialogProps) {
  const roles = useTeamStore((state) => state.roles);
  const updateMember = useTeamStore((state) => state.updateMember);
  const [values, setValues] = useState<MemberProfileValues>(() => profileValues(member));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // Refilled whenever the member record changes (a save, a reload, another member's page).
  useEffect(() => {
    setValues(profileValues(member));
    setError(null);
  }, [member]);

  const field = (name: keyof MemberProfileValues) => (event: { target: { value: string } }) =>
    setValues((current) => ({ ...current, [name]: event.target.value }));

  const close = () => {
    if (saving) return;
    setValues(profileValues(member));
    setError(null);
    onClose();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const refused = profileError(values);
    if (refused) return setError(refused);
    setSaving(true);
    setError(null);
    try {
      await updateMember(member.id, roleEditable ? values : { ...values, roleId: member.roleId });
      onClose();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Failed to save.');
    } finally {
      setSaving(false);
    }
  };

  const row = (children: ReactNode) => <div className="grid gap-4 sm:grid-cols-2">{children}</div>;
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : close())}>
      <DialogContent className="max-w-xl">
        <form onSubmit={(event) => void submit(event)} noValidate>
          <DialogTitle>Edit member</DialogTitle>
          <DialogDescription>
            Update the member&apos;s profile and role assignment.
          </DialogDescription>
          <div className="mt-5 flex flex-col gap-4">
            <InlineErrorBanner message={error} />
            {row(
              <>
                <FormField label="First name" required>
                  <Input autoFocus value={values.firstName} onChange={field('firstName')} />
                </FormField>
                <FormField label="Last name" required>
                  <Input value={values.lastName} onChange={field('lastName')} />
                </FormField>
              </>,
            )}
            {row(
              <>
                <FormField
                  label="Email"
                  required
                  hint="The sign-in address; the member changes it themselves."
                >
                  <Input type="email" readOnly value={values.email} />
                </FormField>
                <FormField label="Phone">
                  <Input type="tel" value={values.phone} onChange={field('phone')} />
                </FormField>
              </>,
            )}
            {row(
              <>
                <FormField label="Role">
                  <Select value={values.roleId} onChange={field('roleId')} disabled={!roleEditable}>
                    {roleChoices(roles, member.roleId).map((role) => (
                      <option key={role.id} value={role.id}>
                        {role.name}
                      </option>
                    ))}
                  </Select>
                </FormField>
                <FormField label="Department">
                  <Input value={values.department} onChange={field('department')} />
                </FormField>
              </>,
            )}
            {row(
              <>
                <FormField label="Job title">
                  <Input value={values.jobTitle} onChange={field('jobTitle')} />
                </FormField>
                <FormField label="Timezone">
                  <Input value={values.timezone} onChange={field('timezone')} />
                </FormField>
              </>,
            )}
            <FormField label="Language" className="sm:w-1/2 sm:pr-2">
              <Select value={values.language} onChange={field('language')}>
                {MEMBER_LANGUAGES.map((language) => (
                  <option key={language.value} value={language.value}>
                    {language.label}
                  </option>
                ))}
              </Select>
            </FormField>
          </div>
          <div className="mt-6 flex flex-wrap justify-end gap-2">
            <Button variant="secondary" onClick={close} disabled={saving}>
              Cancel
            </Button>
            <Button
              type="submit"
              variant="primary"
              disabled={saving}
              aria-busy={saving || undefined}
            >
              {saving ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
              {saving ? 'Saving…' : 'Save changes'}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
