// The role editor dialog: name, description, the permission matrix and the default flag. The
// caller gives the title and the starting values and decides what a save does.
import { useId, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import {
  DialogContent,
  DialogDescription,
  DialogPerOpening,
  DialogTitle,
} from '@/components/dialog';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Textarea } from '@/components/input';
import { NAME_REQUIRED, roleFailureText } from '@/features/roles/mappers';
import { PermissionMatrix } from '@/features/roles/permission-matrix';
import type { RoleInput } from '@/features/roles/types';

export interface RoleEditorProps {
  open: boolean;
  title: string;
  initial: RoleInput;
  onClose: () => void;
  /** Resolves when saved; a rejection is shown in the dialog, which stays open. */
  onSave: (input: RoleInput) => Promise<unknown>;
}

export function RoleEditor({ open, ...props }: RoleEditorProps) {
  return (
    <DialogPerOpening open={open} onClose={props.onClose}>
      <EditorContent {...props} />
    </DialogPerOpening>
  );
}

function EditorContent({ title, initial, onClose, onSave }: Omit<RoleEditorProps, 'open'>) {
  const [name, setName] = useState(initial.name);
  const [description, setDescription] = useState(initial.description);
  const [permissions, setPermissions] = useState<string[]>(initial.permissions);
  const [isDefault, setIsDefault] = useState(initial.isDefault);
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const formId = useId();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (name.trim() === '') {
      setProblem(NAME_REQUIRED);
      nameRef.current?.focus();
      return;
    }
    setProblem(null);
    setSaving(true);
    try {
      await onSave({ name, description, permissions, isDefault });
    } catch (error) {
      setProblem(roleFailureText(error, 'Failed to save role.'));
      setSaving(false);
    }
  };

  return (
    <DialogContent
      className="flex max-h-[86vh] max-w-4xl flex-col p-0"
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        nameRef.current?.focus();
      }}
      onInteractOutside={(event) => {
        if (saving) event.preventDefault();
      }}
    >
      <div className="border-b border-line px-6 py-4">
        <DialogTitle>{title}</DialogTitle>
        <DialogDescription className="mt-0.5">
          Define the role name, description, and permission set. Backend enforcement remains
          authoritative.
        </DialogDescription>
      </div>
      <div className="flex min-h-0 flex-1 flex-col">
        <div className="scrollbar-thin flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-6 py-5">
          <InlineErrorBanner message={problem} />
          {/*
           * The form holds the text fields only: tick boxes inside a form each carry a hidden
           * input for form submission, a hundred of them here, that nothing would read.
           */}
          <form
            id={formId}
            noValidate
            aria-label={title}
            onSubmit={(event) => void submit(event)}
            className="flex flex-col gap-4"
          >
            <FormField label="Role name" required>
              <Input
                ref={nameRef}
                autoComplete="off"
                maxLength={80}
                placeholder="e.g. Support Agent"
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </FormField>
            <FormField label="Description">
              <Textarea
                rows={2}
                maxLength={500}
                placeholder="Describe what this role is for…"
                value={description}
                onChange={(event) => setDescription(event.target.value)}
              />
            </FormField>
          </form>
          <section aria-labelledby="role-editor-permissions" className="flex flex-col gap-2">
            <h3 id="role-editor-permissions" className="text-sm font-semibold text-heading">
              Permissions ({permissions.length})
            </h3>
            <p className="text-xs text-fg-secondary">
              Permission options come from the central frontend mirror of the backend catalogue.
            </p>
            <PermissionMatrix value={permissions} onChange={setPermissions} />
          </section>
          <div className="flex items-center gap-2">
            <Checkbox
              id="role-editor-default"
              checked={isDefault}
              onCheckedChange={(checked) => setIsDefault(checked === true)}
            />
            <label htmlFor="role-editor-default" className="text-sm text-fg">
              Set as default role for new invitations
            </label>
          </div>
        </div>
        <FormActions className="px-6 pb-5">
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            Cancel
          </Button>
          <Button type="submit" form={formId} variant="primary" disabled={saving}>
            {saving ? 'Saving…' : 'Save role'}
          </Button>
        </FormActions>
      </div>
    </DialogContent>
  );
}
