// The composer under the thread: replies and internal notes. A reply goes out only when the
// service sends (its sending mode), the customer's reply window is open and a person presses
// send; an AI draft only ever fills the text for that person to review.
import { Paperclip, Sparkles, X } from 'lucide-react';
import { forwardRef, useRef, useState, type KeyboardEvent } from 'react';
import { Button } from '@/components/button';
import { Textarea } from '@/components/input';
import { cn } from '@/components/lib/cn';
import { Tooltip } from '@/components/tooltip';
import { composerBlock, type ComposerMode } from '@/features/inbox/inbox-rules';
import { TemplateReply } from '@/features/inbox/template-reply';
import type { MessagingStatus } from '@/features/inbox/types';

export const ACCEPTED_FILES =
  'image/png,image/jpeg,image/webp,application/pdf,text/plain,audio/*,video/mp4,video/3gpp';

export interface ComposerProps {
  conversationId: string;
  mode: ComposerMode;
  onModeChange: (mode: ComposerMode) => void;
  text: string;
  onTextChange: (text: string) => void;
  file: File | null;
  onFileChange: (file: File | null) => void;
  saving: boolean;
  /** Null until the service has said how it sends, or when it could not be asked. */
  messaging: MessagingStatus | null;
  /** The service could not be asked how it sends; replies wait until it can. */
  messagingFailed: boolean;
  windowOpen: boolean;
  hasDraft: boolean;
  draftError: string | null;
  /** Whether "Suggest reply" is offered at all. */
  canSuggest: boolean;
  drafting: boolean;
  onSuggest: () => void;
  onSubmit: () => void;
}

/** The flag that keeps live sending off, as the service reports it. */
function offFlag(messaging: MessagingStatus): string {
  return messaging.metaLiveMode ? 'META_ALLOW_LIVE_SEND=false' : 'META_LIVE_MODE=false';
}

function ReplyNotice({
  messaging,
  messagingFailed,
  windowOpen,
}: {
  messaging: MessagingStatus | null;
  messagingFailed: boolean;
  windowOpen: boolean;
}) {
  const notice = 'rounded-md border px-3 py-2 text-xs';
  if (messaging === null) {
    return (
      <p className={cn(notice, 'border-line bg-soft text-fg-secondary')}>
        {messagingFailed
          ? 'Replies are unavailable: Corvel CRM could not check how the service sends them. Refresh to try again.'
          : 'Checking how replies are sent…'}
      </p>
    );
  }
  if (messaging.sendMode === 'disabled') {
    return (
      <p className={cn(notice, 'border-status-warning/30 bg-status-warning/[.08] text-fg-primary')}>
        Live WhatsApp sending is disabled. <strong>{offFlag(messaging)}</strong> — no messages will
        be sent to real recipients.
      </p>
    );
  }
  return (
    <>
      {messaging.sendMode === 'simulated' ? (
        <p className={cn(notice, 'border-line bg-soft text-fg-secondary')}>
          Simulated sending — replies go to the test provider (WHATSAPP_PROVIDER_TRANSPORT=fake); no
          messages reach real recipients.
        </p>
      ) : (
        <p className={cn(notice, 'border-line bg-soft text-fg-secondary')}>
          Live sending — replies reach the customer on WhatsApp.
        </p>
      )}
      {windowOpen ? null : (
        <p
          className={cn(notice, 'border-status-warning/30 bg-status-warning/[.08] text-fg-primary')}
        >
          The 24-hour reply window is closed. Reply with an approved template.
        </p>
      )}
    </>
  );
}

export const Composer = forwardRef<HTMLTextAreaElement, ComposerProps>(
  function Composer(props, textRef) {
    const {
      mode,
      text,
      file,
      saving,
      messaging,
      windowOpen,
      hasDraft,
      draftError,
      canSuggest,
      drafting,
    } = props;
    const fileRef = useRef<HTMLInputElement>(null);
    const [templating, setTemplating] = useState(false);
    const sendMode = messaging?.sendMode ?? null;
    const block = composerBlock({
      mode,
      text,
      hasFile: file !== null,
      saving,
      sendMode,
      windowOpen,
    });
    const reply = mode === 'reply';
    const disabledReply = sendMode === 'disabled';
    // Outside the window only a template may go out, and only where the service sends at all.
    const offerTemplate = reply && sendMode !== null && !disabledReply && !windowOpen;

    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
      if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        props.onSubmit();
      }
    };

    const tooltip = reply
      ? disabledReply && messaging
        ? `Live sending is disabled (${offFlag(messaging)})`
        : (block ?? 'Send reply (Ctrl+Enter)')
      : 'Save internal note (Ctrl+Enter)';

    return (
      <form
        aria-label="Composer"
        className="flex flex-col gap-2 border-t border-line px-5 py-3"
        onSubmit={(event) => {
          event.preventDefault();
          props.onSubmit();
        }}
      >
        <div role="group" aria-label="Composer mode" className="flex gap-1">
          {(['reply', 'note'] as const).map((value) => (
            <button
              key={value}
              type="button"
              aria-pressed={mode === value}
              onClick={() => props.onModeChange(value)}
              className={cn(
                'focus-ring rounded-md px-2.5 py-1 text-xs font-medium',
                mode === value
                  ? 'bg-accent-soft text-accent-strong dark:text-accent'
                  : 'text-fg-secondary hover:bg-soft',
              )}
            >
              {value === 'reply' ? 'Reply' : 'Internal note'}
            </button>
          ))}
        </div>
        {reply ? (
          <ReplyNotice
            messaging={messaging}
            messagingFailed={props.messagingFailed}
            windowOpen={windowOpen}
          />
        ) : null}
        {offerTemplate ? (
          <TemplateReply
            conversationId={props.conversationId}
            open={templating}
            onOpenChange={setTemplating}
          />
        ) : null}
        {reply && hasDraft ? (
          <p className="rounded-md border border-accent/30 bg-accent-soft px-3 py-2 text-xs text-fg-primary">
            This is an <strong>AI-suggested draft</strong>. Review and edit it before sending —
            nothing has been sent to the customer.
          </p>
        ) : null}
        {draftError ? (
          <p role="alert" className="text-xs font-medium text-danger">
            {draftError}
          </p>
        ) : null}
        <Textarea
          ref={textRef}
          rows={3}
          value={text}
          onChange={(event) => props.onTextChange(event.target.value)}
          onKeyDown={onKeyDown}
          aria-label={
            reply
              ? disabledReply
                ? 'Write a WhatsApp reply (sending disabled)'
                : 'Write a WhatsApp reply'
              : 'Write an internal note (not sent to customer)'
          }
          placeholder={reply ? 'Write a WhatsApp reply…' : 'Write an internal note…'}
        />
        {file ? (
          <div className="flex items-center gap-2 text-xs">
            <Paperclip aria-hidden className="size-3.5" />
            <span className="truncate">{file.name}</span>
            <Button
              variant="ghost"
              size="sm"
              aria-label="Remove attachment"
              onClick={() => props.onFileChange(null)}
            >
              <X aria-hidden className="size-3.5" />
              Remove
            </Button>
          </div>
        ) : null}
        <div className="flex flex-wrap items-center gap-2">
          {reply ? (
            <>
              <input
                ref={fileRef}
                type="file"
                hidden
                accept={ACCEPTED_FILES}
                aria-label="Attachment file"
                onChange={(event) => {
                  props.onFileChange(event.target.files?.[0] ?? null);
                  event.target.value = '';
                }}
              />
              <Button
                variant="secondary"
                size="sm"
                aria-label="Attach a file"
                onClick={() => fileRef.current?.click()}
              >
                <Paperclip aria-hidden className="size-4" />
                Attach
              </Button>
              {canSuggest ? (
                <Tooltip content="Draft a reply with AI for you to review before sending">
                  <Button
                    variant="secondary"
                    size="sm"
                    aria-label="Suggest a reply with AI"
                    disabled={drafting}
                    onClick={props.onSuggest}
                  >
                    <Sparkles aria-hidden className="size-4" />
                    {drafting ? 'Drafting…' : 'Suggest reply'}
                  </Button>
                </Tooltip>
              ) : null}
            </>
          ) : null}
          <Tooltip content={tooltip}>
            {/* A disabled button takes no pointer events, so the tooltip hangs on its wrapper. */}
            <span className="ml-auto inline-flex" tabIndex={block ? 0 : -1}>
              <Button type="submit" variant="primary" size="sm" disabled={block !== null}>
                {reply ? 'Send reply' : 'Save note'}
              </Button>
            </span>
          </Tooltip>
        </div>
      </form>
    );
  },
);
