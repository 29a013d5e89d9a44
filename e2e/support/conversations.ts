// The demo organization's conversations as the end-to-end tests read and drive them through the
// service's own routes: the list, a thread, and a customer writing in through the demo tools
// (the service started with --demo-tools), as the provider's webhook would deliver it.
export interface ConversationRow {
  id: string;
  customer_id: string;
  customer_display_name: string;
  customer_phone: string | null;
}

export interface MessageRow {
  id: string;
  body: string;
  direction: string;
  status: string;
  ai_draft_id: string | null;
}

async function call<T>(baseURL: string, token: string, path: string, init: RequestInit = {}) {
  const answer = await fetch(`${baseURL}${path}`, {
    ...init,
    headers: {
      Authorization: `Bearer ${token}`,
      Accept: 'application/json',
      ...(init.body ? { 'Content-Type': 'application/json' } : {}),
    },
  });
  if (!answer.ok) throw new Error(`${init.method ?? 'GET'} ${path} answered ${answer.status}`);
  return (await answer.json()) as T;
}

/** The first hundred conversations, newest activity first. */
export async function conversations(baseURL: string, token: string): Promise<ConversationRow[]> {
  return (
    await call<{ items: ConversationRow[] }>(baseURL, token, '/api/v1/conversations?limit=100')
  ).items;
}

/** The newest page of a conversation's messages. */
export async function messages(
  baseURL: string,
  token: string,
  conversationId: string,
): Promise<MessageRow[]> {
  const path = `/api/v1/conversations/${encodeURIComponent(conversationId)}/messages`;
  return (await call<{ items: MessageRow[] }>(baseURL, token, path)).items;
}

/** The customer writes in; their conversation's reply window opens. */
export async function customerWrites(
  baseURL: string,
  token: string,
  customerId: string,
  body: string,
): Promise<void> {
  await call(baseURL, token, `/api/v1/demo/customers/${encodeURIComponent(customerId)}/messages`, {
    method: 'POST',
    body: JSON.stringify({ body }),
  });
}

/** Any JSON read from the service, for what the helpers above do not cover. */
export function read<T>(baseURL: string, token: string, path: string): Promise<T> {
  return call<T>(baseURL, token, path);
}
