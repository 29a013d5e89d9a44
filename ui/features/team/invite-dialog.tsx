// The invitation dialog of the member list. No mail leaves this machine, so a made invitation
// ends on its one-time link, for the inviter to copy and send themselves.
import { Check, Copy, LoaderCircle } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { formatAbsoluteTime } from '@/components/time';
import { invitableRoles } from '@/features/team/mappers';
import { useTeamStore } from '@/features/team/slice';
import type { InvitationValues, IssuedInvitation } from '@/features/team/types';

const blankValues = (roleId: string): InvitationValues => ({
  email: '',
  roleId,
  department: '',
  message: '',
});

export interface InviteDialogProps {
  open: boolean;
  onClose: () => void;
}

export function InviteDialog({ open, onClose }: InviteDialogProps) {
  const roles = useTeamStore((state) => state.roles);
  const createInvitation = useTeamStore((state) => state.createInvitation);
  const offered = invitableRoles(roles);
  const firstRole = () => invitableRoles(useTeamStore.getState().roles)[0]?.id ?? '';

  const [values, setValues] = useState<InvitationValues>(() => blankValues(firstRole()));
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [issued, setIssued] = useState<IssuedInvitation | null>(null);

  // The roles may arrive after the dialog's fields were first set: the first one is taken then.
  const roleId = values.roleId || (offered[0]?.id ?? '');

  const reset = () => {
    setValues(blankValues(firstRole()));
    setError(null);
    setIssued(null);
  };
  const close = () => {
    if (running) return;
    reset();
    onClose();
  };

  const change = (field: keyof InvitationValues) => (value: string) =>
    setValues((current) => ({ ...current, [field]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    if (!values.email.trim()) return setError('Email address is required.');
    if (!roleId) return setError('Role is required.');
    setError(null);
    setRunning(true);
    try {
      setIssued(await createInvitation({ ...values, roleId }));
    } catch (failure) {
      setError(
        failure instanceof Error && failure.message
          ? failure.message
          : 'Failed to create invitation.',
      );
    } finally {
      setRunning(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : close())}>
      <DialogContent className="max-w-lg" showClose={!running}>
        {issued ? (
          <InvitationLink issued={issued} onDone={close} />
        ) : (
          <form onSubmit={(event) => void submit(event)} noValidate>
            <DialogTitle>Invite team member</DialogTitle>
            <DialogDescription>
              Create an invitation link to add a new member to your organisation.
            </DialogDescription>
            <div className="mt-5 flex flex-col gap-4">
              <InlineErrorBanner message={error} />
              <FormField label="Email address" required>
                <Input
                  type="email"
                  autoFocus
                  autoComplete="off"
                  placeholder="amina.odhiambo@example.co.ke"
                  value={values.email}
                  onChange={(event) => change('email')(event.target.value)}
                />
              </FormField>
              <FormField label="Role" required>
                <Select value={roleId} onChange={(event) => change('roleId')(event.target.value)}>
                  {offered.length === 0 ? <option value="">No roles loaded</option> : null}
                  {offered.map((role) => (
                    <option key={role.id} value={role.id}>
                      {role.name}
                    </option>
                  ))}
                </Select>
              </FormField>
              <FormField label="Department" hint="Optional">
                <Input
                  placeholder="e.g. Customer Support"
                  value={values.department}
                  onChange={(event) => change('department')(event.target.value)}
                />
              </FormField>
              <FormField label="Personal message" hint="Optional — kept with the invitation.">
                <Textarea
                  rows={3}
                  placeholder="Add a personal note to the invitation…"
                  value={values.message}
                  onChange={(event) => change('message')(event.target.value)}
                />
              </FormField>
            </div>
            <div className="mt-6 flex flex-wrap justify-end gap-2">
              <Button variant="secondary" onClick={close} disabled={running}>
                Cancel
              </Button>
              <Button
                type="submit"
                variant="primary"
                disabled={running || !values.email.trim() || !roleId}
                aria-busy={running || undefined}
              >
                {running ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {running ? 'Creating invitation…' : 'Create invitation'}
              </Button>
            </div>
          </form>
        )}
      </DialogContent>
    </Dialog>
  );
}

/** The one-time link, shown once: the service keeps only a hash of it. */
export function InvitationLink({
  issued,
  onDone,
}: {
  issued: IssuedInvitation;
  onDone: () => void;
}) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(issued.link);
      setCopied(true);
    } catch {
      // Without clipboard access the link stays selected in its field for copying by hand.
      document.getElementById('invitation-link')?.focus();
    }
  };
  return (
    <>
      <DialogTitle>Invitation link ready</DialogTitle>
      <DialogDescription>
        Send this link to {issued.invitation.email}. It works once, until{' '}
        {formatAbsoluteTime(issued.invitation.expiresAt)}, and will not be shown again.
      </DialogDescription>
      <div className="mt-5 flex flex-col gap-2">
        <FormField label="Invitation link" id="invitation-link">
          <Input readOnly value={issued.link} onFocus={(event) => event.target.select()} />
        </FormField>
      </div>
      <div className="mt-6 flex flex-wrap justify-end gap-2">
        <Button variant="secondary" onClick={() => void copy()}>
          {copied ? <Check aria-hidden /> : <Copy aria-hidden />}
          {copied ? 'Link copied' : 'Copy link'}
        </Button>
        <Button variant="primary" onClick={onDone}>
          Done
        </Button>
      </div>
    </>
  );
}
