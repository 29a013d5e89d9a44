import { Link } from 'react-router-dom';

/** Stands in for the registration wizard. */
export default function RegisterPage() {
  return (
    <main className="mx-auto flex min-h-screen max-w-3xl flex-col justify-center gap-4 p-8">
      <h1 className="text-2xl font-semibold">Create your workspace</h1>
      <p>
        Already have a workspace?{' '}
        <Link to="/login" className="underline">
          Sign in
        </Link>
      </p>
    </main>
  );
}
