// The public landing page; at `/login` it also holds the sign-in form.
import { Link } from 'react-router-dom';
import { SignInForm } from '@/shell/public/sign-in-form';

export default function LandingPage({ signIn = false }: { signIn?: boolean }) {
  return (
    <main className="mx-auto flex min-h-screen max-w-3xl flex-col justify-center gap-8 p-8">
      <header className="flex flex-col gap-2">
        <h1 className="text-3xl font-semibold">Corvel CRM</h1>
        <p className="opacity-80">Every customer conversation, connected.</p>
      </header>
      <nav aria-label="Account" className="flex gap-3">
        <Link to="/login" aria-current={signIn ? 'page' : undefined} className="underline">
          Sign in
        </Link>
        <Link to="/register" className="underline">
          Get started
        </Link>
      </nav>
      {signIn && <SignInForm />}
    </main>
  );
}
