// The template slice: the templates of the last load, in the service's order, and the actions
// that change them. After a change the store holds the service's answer; the list screen keeps
// its own load state and narrows the held list itself.
import { refusalText } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import { defineSlice, storeView } from '@/core/store-kit';
import type { ToastTone, UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import { templateService } from '@/features/templates/service';
import type { MessageTemplate, TemplateFormValues } from '@/features/templates/types';

/** Everything of the user's templates; sign-out puts it back to these values. */
export interface TemplatesData {
  templates: MessageTemplate[];
}

export interface TemplatesActions {
  /** Reads the list (offline: the stored copy); rejects when neither answers. */
  loadTemplates(): Promise<void>;
  /**
   * Creates the template with its status; Archived creates it as a draft and archives it.
   * Rejects with the service's refusal, for the editor to show.
   */
  createTemplate(values: TemplateFormValues): Promise<MessageTemplate>;
  /**
   * Saves the editor's values against the version held. Moving off Archived restores the
   * template first; moving onto it archives it after the edit.
   */
  updateTemplate(id: string, values: TemplateFormValues): Promise<MessageTemplate>;
  archiveTemplate(id: string): Promise<MessageTemplate>;
  restoreTemplate(id: string): Promise<MessageTemplate>;
  duplicateTemplate(id: string): Promise<MessageTemplate>;
}

export type TemplatesSlice = TemplatesData & TemplatesActions;

export const initialTemplatesData = (): TemplatesData => ({ templates: [] });

type Needs = UiActions & Pick<AuditActions, 'refreshAuditTrail'>;

export type TemplatesStore = TemplatesSlice & Needs;
export const useTemplatesStore = storeView<TemplatesStore>();

export const templatesSlice = defineSlice<TemplatesSlice, Needs>({
  name: 'templates',
  signedOut: initialTemplatesData,
  create: (set, get) => {
    const list = createListLoader('templates', get);

    /** Puts the service's copy in place of the held one, or first when it is new. */
    const hold = (template: MessageTemplate) =>
      set((state) => ({
        templates: state.templates.some((held) => held.id === template.id)
          ? state.templates.map((held) => (held.id === template.id ? template : held))
          : [template, ...state.templates],
      }));

    const changed = (template: MessageTemplate, done: [ToastTone, string]) => {
      hold(template);
      get().showToast(...done);
      // The service wrote the audit event with the change.
      void get().refreshAuditTrail();
      return template;
    };

    /** A row's one-click change: a refusal is shown here, and the caller still hears of it. */
    const rowChange = async (
      run: () => Promise<MessageTemplate>,
      failureTitle: string,
      done: [ToastTone, string],
    ) => {
      let template: MessageTemplate;
      try {
        template = await run();
      } catch (error) {
        get().showToast('error', failureTitle, refusalText(error));
        throw error;
      }
      return changed(template, done);
    };

    return {
      ...initialTemplatesData(),

      loadTemplates: async () => {
        // The loader never rejects; the screen keeps its own load state, so it hears here.
        const outcome: { failed: boolean; error?: unknown } = { failed: false };
        await list.load(() => templateService.list(), {
          started: () => undefined,
          loaded: (templates) => set({ templates }),
          failed: (error) => {
            outcome.failed = true;
            outcome.error = error;
          },
        });
        if (outcome.failed) throw outcome.error;
      },

      createTemplate: async (values) => {
        let template = await templateService.create(values);
        if (values.status === 'archived') {
          // Held before archiving, so a refused archive still shows what was created.
          hold(template);
          template = await templateService.archive(template.id);
        }
        return changed(template, ['success', 'Template created']);
      },

      updateTemplate: async (id, values) => {
        const held = get().templates.find((template) => template.id === id);
        let version = held?.version;
        if (held?.status === 'archived' && values.status !== 'archived') {
          const restored = await templateService.restore(id);
          hold(restored);
          version = restored.version;
        }
        let template = await templateService.update(id, values, version);
        if (values.status === 'archived' && template.status !== 'archived') {
          hold(template);
          template = await templateService.archive(id);
        }
        return changed(template, ['success', 'Template saved']);
      },

      archiveTemplate: (id) =>
        rowChange(() => templateService.archive(id), 'Template not archived', [
          'info',
          'Template archived',
        ]),

      restoreTemplate: (id) =>
        rowChange(() => templateService.restore(id), 'Template not restored', [
          'success',
          'Template restored',
        ]),

      duplicateTemplate: (id) =>
        rowChange(() => templateService.duplicate(id), 'Template not duplicated', [
          'success',
          'Template duplicated',
        ]),
    };
  },
});
