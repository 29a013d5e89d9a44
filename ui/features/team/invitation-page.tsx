// The page an invitation link opens (/#/invite/<token>), outside the workspace: what the
// invitation is for, then joining: a new account with its name and password, or an existing
// account, which keeps its own password and signs in with it.
import { LoaderCircle } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { ApiError, refusalText } from '@/core/api-client';
import * as auth from '@/core/auth-service';
import { useCoreStore } from '@/core/core-store';
import { Button } from '@/components/button';
import { FactList } from '@/components/fact-list';
import { FormField } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input } from '@/components/input';
import { StatusBadge } from '@/components/status-badge';
import { AppIcon } from '@/components/theme/app-icon';
import { formatAbsoluteTime } from '@/components/time';
import {
  closedInvitationText,
  joinErrors,
  type JoinErrors,
  type JoinValues,
} from '@/features/team/mappers';
import { teamService } from '@/features/team/service';
import type { InvitationPreview } from '@/features/team/types';

type Loaded =
  | { state: 'loading' }
  | { state: 'invalid'; message: string }
  | { state: 'ready'; preview: InvitationPreview }
  | { state: 'joined'; email: string; organizationName: string };

const STATUS_KEYS: Readonly<Record<string, string>> = {
  pending: 'pending',
  accepted: 'completed',
  expired: 'disabled',
  cancelled: 'cancelled',
};

export default function InvitationPage() {
  const { token = '' } = useParams();
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });

  useEffect(() => {
    let current = true;
    teamService.previewInvitation(token).then(
      (preview) => current && setLoaded({ state: 'ready', preview }),
      (error: unknown) =>
        current &&
        setLoaded({
          state: 'invalid',
          message:
            error instanceof ApiError && error.status === 404
              ? 'This invitation link is not valid.'
              : refusalText(error),
        }),
    );
    return () => {
      current = false;
    };
  }, [token]);

  return (
    <div className="flex min-h-screen items-center justify-center bg-canvas px-4 py-10 text-fg">
      <main className="w-full max-w-[480px] rounded-xl border border-line bg-main p-8 shadow-md">
        <div className="mb-6 flex items-center gap-3">
          <AppIcon size={34} />
          <p className="text-[0.9375rem] font-semibold text-heading">Corvel CRM</p>
        </div>
        {loaded.state === 'loading' ? (
          <div role="status" className="flex items-center gap-2 text-sm text-fg-secondary">
            <LoaderCircle aria-hidden className="size-4 animate-spin" />
            <h1>Opening your invitation…</h1>
          </div>
        ) : loaded.state === 'invalid' ? (
          <Closed title="Invitation unavailable" message={loaded.message} />
        ) : loaded.state === 'joined' ? (
          <Joined email={loaded.email} organizationName={loaded.organizationName} />
        ) : (
          <Preview
            token={token}
            preview={loaded.preview}
            onJoinedExisting={(email) =>
              setLoaded({
                state: 'joined',
                email,
                organizationName: loaded.preview.organizationName,
              })
            }
          />
        )}
      </main>
    </div>
  );
}

function SignInLink() {
  return (
    <Button asChild variant="primary">
      <Link to="/login">Sign in</Link>
    </Button>
  );
}

function Closed({ title, message }: { title: string; message: string }) {
  return (
    <div className="flex flex-col gap-4">
      <h1 className="text-xl font-semibold text-heading">{title}</h1>
      <p role="alert" className="text-sm text-fg">
        {message}
      </p>
      <p className="text-sm text-fg-secondary">
        Ask whoever invited you for a new link, or sign in if you already joined.
      </p>
      <div>
        <SignInLink />
      </div>
    </div>
  );
}

function Joined({ email, organizationName }: { email: string; organizationName: string }) {
  return (
    <div className="flex flex-col gap-4">
      <h1 className="text-xl font-semibold text-heading">You joined {organizationName}</h1>
      <p className="text-sm text-fg">
        Sign in as {email} with your own password to open the workspace.
      </p>
      <div>
        <SignInLink />
      </div>
    </div>
  );
}

interface PreviewProps {
  token: string;
  preview: InvitationPreview;
  onJoinedExisting: (email: string) => void;
}

function Preview({ token, preview, onJoinedExisting }: PreviewProps) {
  const closed = closedInvitationText(preview.status);
  const facts = [
    { key: 'organization', label: 'Organization', value: preview.organizationName },
    { key: 'role', label: 'Role', value: preview.roleName || '—' },
    { key: 'email', label: 'Email', value: preview.email },
    {
      key: 'status',
      label: 'Status',
      value: (
        <StatusBadge
          status={STATUS_KEYS[preview.status] ?? 'neutral'}
          label={preview.status}
          size="sm"
        />
      ),
    },
  ];
  return (
    <div className="flex flex-col gap-5">
      <div>
        <h1 className="text-xl font-semibold text-heading">Join {preview.organizationName}</h1>
        <p className="mt-1 text-sm text-fg-secondary">
          You were invited to work in {preview.organizationName} on Corvel CRM.
          {closed ? '' : ` This invitation is open until ${formatAbsoluteTime(preview.expiresAt)}.`}
        </p>
      </div>
      <FactList facts={facts} />
      {closed ? (
        <>
          <p role="alert" className="text-sm font-medium text-danger">
            {closed}
          </p>
          <div>
            <SignInLink />
          </div>
        </>
      ) : preview.hasAccount ? (
        <JoinExisting token={token} preview={preview} onJoined={onJoinedExisting} />
      ) : (
        <JoinNew token={token} preview={preview} />
      )}
    </div>
  );
}

function JoinExisting({
  token,
  preview,
  onJoined,
}: {
  token: string;
  preview: InvitationPreview;
  onJoined: (email: string) => void;
}) {
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const join = async () => {
    setRunning(true);
    setError(null);
    try {
      const joined = await teamService.acceptInvitation(token, null);
      onJoined(joined.email || preview.email);
    } catch (failure) {
      setError(refusalText(failure));
      setRunning(false);
    }
  };
  return (
    <div className="flex flex-col gap-4">
      <InlineErrorBanner message={error} />
      <p className="text-sm text-fg">
        {preview.email} already has a Corvel CRM account. Accept to join, then sign in with that
        account&apos;s own password; joining does not change it.
      </p>
      <div className="flex flex-wrap gap-2">
        <Button variant="primary" onClick={() => void join()} disabled={running}>
          {running ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
          {running ? 'Joining…' : 'Accept invitation'}
        </Button>
        <Button asChild variant="secondary">
          <Link to="/login">Sign in</Link>
        </Button>
      </div>
    </div>
  );
}

function JoinNew({ token, preview }: { token: string; preview: InvitationPreview }) {
  const navigate = useNavigate();
  const setSession = useCoreStore((state) => state.setSession);
  const [values, setValues] = useState<JoinValues>({ firstName: '', lastName: '', password: '' });
  const [errors, setErrors] = useState<JoinErrors>({});
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);

  const field = (name: keyof JoinValues) => (event: { target: { value: string } }) =>
    setValues((current) => ({ ...current, [name]: event.target.value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    const found = joinErrors(values);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setRunning(true);
    setError(null);
    try {
      const joined = await teamService.acceptInvitation(token, values);
      if (joined.account === 'created') {
        setSession(
          await auth.signInWithToken({
            access_token: joined.accessToken,
            ...(joined.expiresIn === undefined ? {} : { expires_in: joined.expiresIn }),
          }),
        );
        navigate('/app', { replace: true });
        return;
      }
      navigate('/login', { replace: true });
    } catch (failure) {
      setError(refusalText(failure));
      setRunning(false);
    }
  };

  return (
    <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
      <InlineErrorBanner message={error} />
      <p className="text-sm text-fg">Set up your account for {preview.email}.</p>
      <div className="grid gap-4 sm:grid-cols-2">
        <FormField label="First name" required error={errors.firstName}>
          <Input autoComplete="given-name" value={values.firstName} onChange={field('firstName')} />
        </FormField>
        <FormField label="Last name" required error={errors.lastName}>
          <Input autoComplete="family-name" value={values.lastName} onChange={field('lastName')} />
        </FormField>
      </div>
      <FormField label="Password" required hint="at least 8 characters" error={errors.password}>
        <Input
          type="password"
          autoComplete="new-password"
          value={values.password}
          onChange={field('password')}
        />
      </FormField>
      <Button type="submit" variant="primary" size="lg" disabled={running}>
        {running ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
        {running ? 'Joining…' : `Join ${preview.organizationName}`}
      </Button>
    </form>
  );
}
