// The connections panel's own state: connections live here, in the section, and nowhere else
// (not the store, not the offline cache), so a token typed into the form goes nowhere but the
// request that stores it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { isApiError, refusalText } from '@/core/api-client';
import {
  connectionChangesBody,
  connectionCreateBody,
  connectionFormErrors,
  createAttempt,
  formFromConnection,
  NEW_CONNECTION_VALUES,
  type ConnectionFieldErrors,
  type PendingCreate,
} from '@/features/whatsapp/mappers';
import { whatsappService } from '@/features/whatsapp/service';
import type {
  ConnectionAction,
  ConnectionFormValues,
  ProviderTemplate,
  WhatsAppConnection,
} from '@/features/whatsapp/types';

/** A failure in the panel's words, with the service's own reason when it gave one. */
export interface PanelError {
  text: string;
  reason: string | null;
}

export interface PanelState {
  connections: WhatsAppConnection[];
  selectedId: string | null;
  creating: boolean;
  form: ConnectionFormValues;
  fieldErrors: ConnectionFieldErrors;
  accessToken: string;
  loading: boolean;
  saving: boolean;
  loadError: string | null;
  busyId: string | null;
  actionError: PanelError | null;
  templates: Readonly<Record<string, ProviderTemplate[]>>;
}

const initialState: PanelState = {
  connections: [],
  selectedId: null,
  creating: false,
  form: { ...NEW_CONNECTION_VALUES },
  fieldErrors: {},
  accessToken: '',
  loading: false,
  saving: false,
  loadError: null,
  busyId: null,
  actionError: null,
  templates: {},
};

export const LOAD_FAILED = 'Failed to load connections. Check that the backend is reachable.';
export const SAVE_FAILED = 'Connection save failed. Check the fields and server configuration.';
export const ACTION_FAILED: Readonly<Record<ConnectionAction, string>> = {
  verify: 'Verification failed. Check the WABA ID and access token.',
  subscribe: 'Webhook subscription failed. Check the WABA ID and access token.',
  sync: 'Template sync failed. Check the connection and provider transport.',
};

/** The connection the form edits: the selected one, or none while a new one is being made. */
export function editedConnection(state: PanelState): WhatsAppConnection | null {
  if (state.creating || state.selectedId === null) return null;
  return state.connections.find((connection) => connection.id === state.selectedId) ?? null;
}

const panelError = (text: string, failure: unknown): PanelError => ({
  text,
  reason: isApiError(failure) ? refusalText(failure) : null,
});

/** The answer replaces the listed connection with its id; a new one goes first. */
function withConnection(
  list: readonly WhatsAppConnection[],
  connection: WhatsAppConnection,
): WhatsAppConnection[] {
  return list.some((held) => held.id === connection.id)
    ? list.map((held) => (held.id === connection.id ? connection : held))
    : [connection, ...list];
}

export function useConnectionsPanel() {
  const [state, setState] = useState<PanelState>(initialState);
  const current = useRef(state);
  current.current = state;
  // The key the last unanswered create went with, for its retry.
  const pendingCreate = useRef<PendingCreate | null>(null);

  const update = useCallback((change: (held: PanelState) => Partial<PanelState>) => {
    setState((held) => ({ ...held, ...change(held) }));
  }, []);

  /** Holds the service's answer and, for the connection being edited, refills the form. */
  const hold = useCallback(
    (connection: WhatsAppConnection) =>
      update((held) => ({
        connections: withConnection(held.connections, connection),
        ...(editedConnection(held)?.id === connection.id
          ? { form: formFromConnection(connection) }
          : {}),
      })),
    [update],
  );

  const loadTemplates = useCallback(
    async (id: string) => {
      const templates = await whatsappService.listTemplates(id, true);
      update((held) => ({ templates: { ...held.templates, [id]: templates } }));
    },
    [update],
  );

  const load = useCallback(async () => {
    update(() => ({ loading: true, loadError: null }));
    try {
      const connections = await whatsappService.listConnections();
      update((held) => {
        if (connections.length === 0) {
          return {
            connections,
            creating: false,
            selectedId: null,
            form: { ...NEW_CONNECTION_VALUES },
          };
        }
        if (held.creating) return { connections };
        const chosen =
          connections.find((connection) => connection.id === held.selectedId) ?? connections[0];
        return chosen
          ? { connections, selectedId: chosen.id, form: formFromConnection(chosen) }
          : { connections };
      });
      // Active connections already hold synced templates; their cards count them.
      for (const connection of connections) {
        if (connection.status === 'active') void loadTemplates(connection.id).catch(() => {});
      }
    } catch {
      update(() => ({ loadError: LOAD_FAILED }));
    } finally {
      update(() => ({ loading: false }));
    }
  }, [update, loadTemplates]);

  useEffect(() => {
    void load();
  }, [load]);

  const startNew = useCallback(() => {
    update(() => ({
      creating: true,
      selectedId: null,
      form: { ...NEW_CONNECTION_VALUES },
      fieldErrors: {},
      accessToken: '',
      actionError: null,
    }));
  }, [update]);

  const choose = useCallback(
    (id: string) => {
      update((held) => {
        const chosen = held.connections.find((connection) => connection.id === id);
        if (!chosen) return {};
        return {
          creating: false,
          selectedId: id,
          form: formFromConnection(chosen),
          fieldErrors: {},
          accessToken: '',
          actionError: null,
        };
      });
    },
    [update],
  );

  const setField = useCallback(
    <K extends keyof ConnectionFormValues>(field: K, value: ConnectionFormValues[K]) => {
      update((held) => ({
        form: { ...held.form, [field]: value },
        fieldErrors: { ...held.fieldErrors, [field]: undefined },
      }));
    },
    [update],
  );

  const setAccessToken = useCallback(
    (accessToken: string) => update(() => ({ accessToken })),
    [update],
  );

  const discard = useCallback(() => {
    update((held) => {
      const edited = editedConnection(held);
      return {
        form: edited ? formFromConnection(edited) : { ...NEW_CONNECTION_VALUES },
        fieldErrors: {},
        accessToken: '',
      };
    });
  }, [update]);

  const save = useCallback(async () => {
    const held = current.current;
    if (held.saving) return;
    const fieldErrors = connectionFormErrors(held.form);
    if (Object.keys(fieldErrors).length > 0) {
      update(() => ({ fieldErrors }));
      return;
    }
    update(() => ({ saving: true, actionError: null }));
    const token = held.accessToken.trim();
    try {
      const edited = editedConnection(held);
      let saved: WhatsAppConnection;
      if (edited) {
        saved = edited;
        const changes = connectionChangesBody(edited, held.form);
        if (Object.keys(changes).length > 0) {
          saved = await whatsappService.updateConnection(edited.id, changes);
          hold(saved);
        }
        if (token !== '') saved = await whatsappService.setAccessToken(edited.id, token);
      } else {
        const body = connectionCreateBody(held.form, token);
        const attempt = createAttempt(pendingCreate.current, body, () => crypto.randomUUID());
        pendingCreate.current = attempt;
        saved = await whatsappService.createConnection(body, attempt.key);
        pendingCreate.current = null;
      }
      update((now) => ({
        connections: withConnection(now.connections, saved),
        selectedId: saved.id,
        creating: false,
        form: formFromConnection(saved),
        accessToken: '',
      }));
      if (saved.status === 'active') void loadTemplates(saved.id).catch(() => {});
    } catch (failure) {
      update(() => ({ actionError: panelError(SAVE_FAILED, failure) }));
    } finally {
      update(() => ({ saving: false }));
    }
  }, [update, hold, loadTemplates]);

  const run = useCallback(
    async (id: string, action: ConnectionAction) => {
      if (current.current.busyId !== null) return;
      update(() => ({ busyId: id, actionError: null }));
      try {
        if (action === 'verify') hold(await whatsappService.verifyConnection(id));
        else if (action === 'subscribe') hold(await whatsappService.subscribeConnection(id));
        else {
          hold(await whatsappService.syncTemplates(id));
          await loadTemplates(id);
        }
      } catch (failure) {
        update(() => ({ actionError: panelError(ACTION_FAILED[action], failure) }));
        // A provider's refusal is stored on the connection: its card shows it from there.
        if (isApiError(failure) && failure.status !== 0) {
          await whatsappService.getConnection(id).then(hold, () => {});
        }
      } finally {
        update(() => ({ busyId: null }));
      }
    },
    [update, hold, loadTemplates],
  );

  return {
    state,
    edited: editedConnection(state),
    load,
    startNew,
    choose,
    setField,
    setAccessToken,
    discard,
    save,
    run,
  };
}
