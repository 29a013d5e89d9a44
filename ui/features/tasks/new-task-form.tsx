// The New task form, inline above the task list. It collects the values, sends them, and hands
// the service's answer to its owner.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FormActions, FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { failureText, newTaskProblem, taskCreateBody } from '@/features/tasks/mappers';
import { taskService } from '@/features/tasks/service';
import { TASK_PRIORITIES, type NewTaskValues, type Task } from '@/features/tasks/types';

const EMPTY: NewTaskValues = { title: '', description: '', priority: 'normal', dueLocal: '' };

export interface NewTaskFormProps {
  onCreated: (task: Task) => void;
  onCancel: () => void;
}

export function NewTaskForm({ onCreated, onCancel }: NewTaskFormProps) {
  const headingId = useId();
  const titleRef = useRef<HTMLInputElement>(null);
  const dueRef = useRef<HTMLInputElement>(null);
  const [values, setValues] = useState<NewTaskValues>(EMPTY);
  const [creating, setCreating] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [fieldError, setFieldError] = useState<{ field: 'title' | 'due'; text: string } | null>(
    null,
  );

  useEffect(() => titleRef.current?.focus(), []);

  const change = (field: keyof NewTaskValues) => (value: string) => {
    setValues((current) => ({ ...current, [field]: value }));
    const shownFor = field === 'title' ? 'title' : field === 'dueLocal' ? 'due' : null;
    if (fieldError?.field === shownFor) setFieldError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating) return;
    const problem = newTaskProblem(values);
    if (problem) {
      const field = values.title.trim() === '' ? 'title' : 'due';
      setFieldError({ field, text: problem });
      (field === 'title' ? titleRef : dueRef).current?.focus();
      return;
    }
    setCreating(true);
    setFailure(null);
    try {
      const task = await taskService.create(taskCreateBody(values));
      onCreated(task);
    } catch (error) {
      setFailure(failureText(error));
      setCreating(false);
    }
  };

  return (
    <Card className="p-4">
      <form aria-labelledby={headingId} noValidate onSubmit={(event) => void submit(event)}>
        <h2 id={headingId} className="text-base font-semibold text-heading">
          New task
        </h2>
        <div className="mt-3 flex flex-col gap-4">
          <InlineErrorBanner message={failure} onDismiss={() => setFailure(null)} />
          <FormField
            label="Title"
            required
            error={fieldError?.field === 'title' ? fieldError.text : null}
          >
            <Input
              ref={titleRef}
              value={values.title}
              maxLength={200}
              placeholder="Follow up with customer"
              disabled={creating}
              onChange={(event) => change('title')(event.target.value)}
            />
          </FormField>
          <FormField label="Description">
            <Textarea
              rows={2}
              className="min-h-0"
              value={values.description}
              placeholder="Optional details…"
              disabled={creating}
              onChange={(event) => change('description')(event.target.value)}
            />
          </FormField>
          <div className="grid gap-4 sm:grid-cols-2">
            <FormField label="Priority">
              <Select
                value={values.priority}
                disabled={creating}
                onChange={(event) => change('priority')(event.target.value)}
              >
                {TASK_PRIORITIES.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
            <FormField
              label="Due date"
              error={fieldError?.field === 'due' ? fieldError.text : null}
            >
              <Input
                ref={dueRef}
                type="datetime-local"
                value={values.dueLocal}
                disabled={creating}
                onChange={(event) => change('dueLocal')(event.target.value)}
              />
            </FormField>
          </div>
          <FormActions>
            <Button variant="secondary" onClick={onCancel} disabled={creating}>
              Cancel
            </Button>
            {/* Only spaces still sends, so that the form can say why it will not create. */}
            <Button type="submit" variant="primary" disabled={creating || values.title === ''}>
              {creating ? 'Creating…' : 'Create task'}
            </Button>
          </FormActions>
        </div>
      </form>
    </Card>
  );
}
