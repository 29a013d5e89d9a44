// "Transfer and deactivate": the member's open work goes to another active member and the
// account is deactivated, in one change, so nothing is left assigned to someone who is gone.
import { LoaderCircle } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '@/components/dialog';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Select } from '@/components/input';
import { candidateLabel, transferCandidates } from '@/features/team/mappers';
import { useTeamStore } from '@/features/team/slice';
import type { TeamMember } from '@/features/team/types';

/** "Transfer 3 conversation(s), 1 ticket(s) and 2 task(s) from …" with the member's counts. */
export function transferText(member: TeamMember): string {
  return (
    `Transfer ${member.assignedConversationCount} conversation(s), ` +
    `${member.assignedTicketCount} ticket(s) and ${member.openTaskCount} task(s) from ` +
    `${member.displayName} to another active member, then deactivate the account.`
  );
}

export interface TransferDialogProps {
  /** The member whose work moves; no dialog without one. */
  member: TeamMember | null;
  onClose: () => void;
  /** After the change went through. */
  onDone?: () => void;
}

export function TransferDialog({ member, onClose, onDone }: TransferDialogProps) {
  const members = useTeamStore((state) => state.members);
  const transferAndDeactivate = useTeamStore((state) => state.transferAndDeactivate);
  const [target, setTarget] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);

  const close = () => {
    if (running) return;
    setTarget('');
    setError(null);
    onClose();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!member || !target || running) return;
    setRunning(true);
    setError(null);
    try {
      await transferAndDeactivate(member.id, target);
      setTarget('');
      onClose();
      onDone?.();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Transfer failed.');
    } finally {
      setRunning(false);
    }
  };

  const candidates = member ? transferCandidates(members, member) : [];
  return (
    <Dialog open={member !== null} onOpenChange={(next) => (next ? undefined : close())}>
      <DialogContent className="max-w-lg">
        {member ? (
          <form onSubmit={(event) => void submit(event)} noValidate>
            <DialogTitle>Transfer assignments</DialogTitle>
            <DialogDescription>{transferText(member)}</DialogDescription>
            <div className="mt-5 flex flex-col gap-4">
              <InlineErrorBanner message={error} />
              <FormField label="Transfer to" required>
                <Select value={target} onChange={(event) => setTarget(event.target.value)}>
                  <option value="">Select a team member…</option>
                  {candidates.map((candidate) => (
                    <option key={candidate.id} value={candidate.id}>
                      {candidateLabel(candidate)}
                    </option>
                  ))}
                </Select>
              </FormField>
            </div>
            <div className="mt-6 flex flex-wrap justify-end gap-2">
              <Button variant="secondary" onClick={close} disabled={running}>
                Cancel
              </Button>
              <Button
                type="submit"
                variant="danger"
                disabled={running || !target}
                aria-busy={running || undefined}
              >
                {running ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {running ? 'Transferring…' : 'Transfer and deactivate'}
              </Button>
            </div>
          </form>
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
