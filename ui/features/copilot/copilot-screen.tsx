// The AI Copilot screen: whether the service's AI gateway is ready, the safety promises, and a
// chat with the copilot. Nothing of it lives in the store; the chat is gone when the screen is.
import { Check, LoaderCircle, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FactList, type Fact } from '@/components/fact-list';
import { PageHeader, PageLayout } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { ConfigurationState, ErrorState } from '@/components/states';
import { StatusBadge, type StatusTone } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { chatWindow, copilotFailureText } from '@/features/copilot/chat';
import { copilotService } from '@/features/copilot/service';
import type { CopilotChatMessage, CopilotReadiness } from '@/features/copilot/types';

const readinessTones: Readonly<Record<string, StatusTone>> = {
  ready: 'success',
  verified: 'success',
  configured: 'info',
  error: 'error',
};

export function readinessTone(status: string): StatusTone {
  return Object.hasOwn(readinessTones, status) ? (readinessTones[status] ?? 'neutral') : 'neutral';
}

const SAFETY_CONTROLS = [
  'No AI-generated content is sent automatically.',
  'All generated replies require human review before sending.',
  'No data is transmitted until a provider is configured and enabled.',
  'AI-generated suggestions are clearly labelled.',
  'PII handling follows the configured provider retention policy.',
] as const;

function loadFailureText(error: unknown): string {
  return error instanceof Error && error.message !== ''
    ? error.message
    : 'Copilot API unavailable.';
}

export default function CopilotScreen() {
  const { can } = usePermissions();
  // Loading from the first render, so the "not configured" state never flashes before the
  // first answer.
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [readiness, setReadiness] = useState<CopilotReadiness | null>(null);
  const [connecting, setConnecting] = useState(false);
  const [connectError, setConnectError] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError(null);
    try {
      setReadiness(await copilotService.readiness());
    } catch (error) {
      setReadiness(null);
      setLoadError(loadFailureText(error));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const connect = async () => {
    setConnecting(true);
    setConnectError(null);
    try {
      setReadiness(await copilotService.connect());
    } catch (error) {
      setConnectError(copilotFailureText(error));
    } finally {
      setConnecting(false);
    }
  };

  let body;
  if (loadError !== null) {
    body = (
      <Card className="p-0">
        <ErrorState
          title="Provider status unavailable"
          description={loadError}
          action={<Button onClick={() => void load()}>Retry</Button>}
        />
      </Card>
    );
  } else if (loading && readiness === null) {
    body = (
      <Card aria-busy className="flex flex-col gap-3">
        <Skeleton className="h-4 w-24" />
        <Skeleton className="h-6 w-56" />
        <Skeleton className="h-4 w-full max-w-md" />
      </Card>
    );
  } else if (readiness === null) {
    body = (
      <Card className="p-0">
        <ConfigurationState
          title="AI Copilot is not configured"
          description="Connect the AI gateway before using this feature."
        />
      </Card>
    );
  } else {
    body = (
      <>
        {readiness.configured ? null : (
          <Card className="p-0">
            <ConfigurationState
              title="AI Copilot is not connected"
              description={readiness.message}
              action={
                can('copilot.manage') ? (
                  <Button variant="primary" disabled={connecting} onClick={() => void connect()}>
                    {connecting ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
                    {connecting ? 'Connecting…' : 'Connect AI gateway'}
                  </Button>
                ) : undefined
              }
            />
          </Card>
        )}
        {connectError !== null ? (
          <Card className="p-0">
            <ErrorState title="Could not connect the AI gateway" description={connectError} />
          </Card>
        ) : null}
        {readiness.configured ? <ProviderCard readiness={readiness} /> : null}
        {readiness.configured && readiness.enabled ? <ChatCard /> : null}
      </>
    );
  }

  return (
    <PageLayout label="AI Copilot">
      <PageHeader
        title="AI Copilot"
        description="Provider status, safety controls, and readiness configuration."
        actions={
          <Button
            aria-label="Refresh AI Copilot status"
            disabled={loading}
            onClick={() => void load()}
          >
            <RefreshCw aria-hidden className={loading ? 'animate-spin' : undefined} />
            Refresh
          </Button>
        }
      />
      {body}
      <SafetyCard readiness={readiness} />
    </PageLayout>
  );
}

function ProviderCard({ readiness }: { readiness: CopilotReadiness }) {
  const title = readiness.configured
    ? readiness.provider_type || 'Configured'
    : 'No provider configured';
  const facts: Fact[] = [
    {
      key: 'pii',
      label: 'PII redaction',
      value: readiness.pii_redaction_enabled ? 'Enabled' : 'Disabled',
    },
  ];
  if (readiness.retention_days !== null) {
    facts.push({ key: 'retention', label: 'Retention', value: `${readiness.retention_days} days` });
  }
  if (readiness.last_checked_at) {
    facts.push({
      key: 'verified',
      label: 'Last verified',
      value: <RelativeTime value={readiness.last_checked_at} />,
    });
  }
  return (
    <Card aria-labelledby="copilot-provider-title" role="region" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="text-xs font-medium uppercase tracking-wide text-fg-secondary">
            AI Provider
          </p>
          <h2 id="copilot-provider-title" className="mt-1 text-lg font-semibold text-heading">
            {title}
          </h2>
          {readiness.model_name ? (
            <p className="mt-0.5 text-sm text-fg-secondary">Model: {readiness.model_name}</p>
          ) : null}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <StatusBadge
            status={readiness.status}
            tone={readinessTone(readiness.status)}
            label={readiness.status.replace(/_/g, ' ')}
            keepCase
          />
          {readiness.enabled ? (
            <StatusBadge status="enabled" tone="success" label="Enabled" size="sm" dot />
          ) : (
            <StatusBadge status="disabled" tone="neutral" label="Disabled" size="sm" />
          )}
        </div>
      </div>
      {readiness.message ? (
        <p className="text-sm leading-relaxed text-fg-secondary">{readiness.message}</p>
      ) : null}
      {readiness.last_error_summary ? (
        <p className="rounded-md border border-danger/20 bg-danger-soft px-3 py-2 text-sm text-danger">
          {readiness.last_error_summary}
        </p>
      ) : null}
      <FactList facts={facts} />
    </Card>
  );
}

function SafetyCard({ readiness }: { readiness: CopilotReadiness | null }) {
  return (
    <Card aria-labelledby="copilot-safety-title" role="region" className="flex flex-col gap-3">
      <h2 id="copilot-safety-title" className="text-base font-semibold text-heading">
        Safety controls
      </h2>
      <ul aria-label="Active safety controls" className="flex flex-col gap-2">
        {SAFETY_CONTROLS.map((control) => (
          <li key={control} className="flex items-start gap-2 text-sm text-fg-primary">
            <Check aria-hidden className="mt-0.5 size-4 shrink-0 text-accent-strong" />
            {control}
          </li>
        ))}
      </ul>
      <p className="border-t border-line pt-3 text-xs text-fg-secondary">
        {readiness?.automatic_send_enabled === false
          ? 'Automatic sending is disabled server-side and cannot be changed from the UI.'
          : 'Automatic sending status is unavailable until the AI gateway is reachable.'}
      </p>
    </Card>
  );
}

function ChatCard() {
  const [history, setHistory] = useState<CopilotChatMessage[]>([]);
  const [question, setQuestion] = useState('');
  const [busy, setBusy] = useState(false);
  const [chatError, setChatError] = useState<string | null>(null);
  const logRef = useRef<HTMLDivElement>(null);
  // A second press while the first answer is awaited must not send twice, even before the
  // busy flag has reached the screen.
  const awaiting = useRef(false);

  useEffect(() => {
    const log = logRef.current;
    if (log) log.scrollTop = log.scrollHeight;
  }, [history, busy]);

  const send = async () => {
    const text = question.trim();
    if (text === '' || awaiting.current) return;
    awaiting.current = true;
    const asked = [...history, { role: 'user', content: text } satisfies CopilotChatMessage];
    setHistory(asked);
    setQuestion('');
    setBusy(true);
    setChatError(null);
    try {
      const reply = await copilotService.chat(chatWindow(asked));
      setHistory((held) => [...held, { role: 'assistant', content: reply }]);
    } catch (error) {
      setChatError(copilotFailureText(error));
    } finally {
      awaiting.current = false;
      setBusy(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void send();
    }
  };

  return (
    <Card aria-labelledby="copilot-chat-title" role="region" className="flex flex-col gap-3">
      <h2 id="copilot-chat-title" className="text-base font-semibold text-heading">
        Ask the Copilot
      </h2>
      <div
        ref={logRef}
        role="log"
        aria-label="Copilot conversation"
        tabIndex={0}
        className="scrollbar-thin flex max-h-[420px] min-h-[160px] flex-col gap-3 overflow-y-auto rounded-lg border border-line bg-canvas p-3 text-sm"
      >
        {history.length === 0 && !busy ? (
          <p className="text-fg-secondary">
            Ask about your customers, conversations, orders, or day-to-day workflow.
          </p>
        ) : null}
        {history.map((message, index) => (
          <div key={index} className="flex flex-col gap-0.5">
            <span className="text-xs font-semibold text-fg-secondary">
              {message.role === 'user' ? 'You' : 'Copilot'}
            </span>
            <p className="whitespace-pre-wrap break-words text-fg-primary">{message.content}</p>
          </div>
        ))}
        {busy ? <p className="text-fg-secondary">Copilot is thinking…</p> : null}
      </div>
      {chatError !== null ? (
        <p role="alert" className="text-sm text-danger">
          {chatError}
        </p>
      ) : null}
      <form
        className="flex flex-col gap-2 sm:flex-row sm:items-end"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <textarea
          rows={2}
          aria-label="Ask the AI Copilot a question"
          placeholder="Ask a question…"
          value={question}
          onChange={(event) => setQuestion(event.target.value)}
          onKeyDown={onKeyDown}
          className="focus-ring min-h-0 flex-1 resize-y rounded-md border border-line bg-raised px-3 py-2 text-sm text-fg-primary placeholder:text-fg-secondary"
        />
        <Button type="submit" variant="primary" disabled={busy || question.trim() === ''}>
          Send
        </Button>
      </form>
    </Card>
  );
}
