// The public front page. At `/login` the sign-in dialog opens over it.
import { ArrowRight, ChartColumn, Inbox, LogIn, ShoppingCart, Sparkles, Users } from 'lucide-react';
import { Link } from 'react-router-dom';
import { buttonVariants } from '@/components/button';
import { cn } from '@/components/lib/cn';
import { LandingPreview } from '@/shell/public/landing-preview';
import { SignInDialog } from '@/shell/public/sign-in-dialog';
import { AppIcon } from '@/components/theme/app-icon';

const features = [
  { icon: Inbox, title: 'Shared Inbox', detail: 'Every conversation, one queue' },
  { icon: Users, title: 'Customer Profiles', detail: 'Full history at a glance' },
  { icon: ShoppingCart, title: 'Orders & Commerce', detail: 'Catalogues to checkout' },
  { icon: ChartColumn, title: 'Analytics', detail: 'Team and revenue insight' },
];

const sidebarLink = cn(
  'focus-ring flex h-10 items-center gap-2.5 rounded-md px-3 text-sm font-medium transition-colors duration-fast',
  'text-sidebar-muted hover:bg-sidebar-active hover:text-sidebar-active-text',
  'aria-[current=page]:bg-sidebar-active aria-[current=page]:text-sidebar-active-text',
  'focus-visible:ring-offset-sidebar',
);

export default function LandingPage({ signIn = false }: { signIn?: boolean }) {
  return (
    <div className="flex min-h-screen bg-canvas text-fg">
      <aside className="hidden w-64 shrink-0 flex-col border-r border-sidebar-border bg-sidebar px-4 py-5 text-sidebar-text md:flex">
        <div className="flex items-center gap-3 px-1">
          <AppIcon size={40} />
          <div className="min-w-0">
            <p className="text-[0.9375rem] font-semibold leading-tight">Corvel CRM</p>
            <p className="text-xs text-sidebar-muted">Built by Nortessa</p>
          </div>
        </div>
        <hr className="my-5 border-sidebar-border" />
        <nav aria-labelledby="landing-account" className="flex flex-col gap-1">
          <p
            id="landing-account"
            className="px-3 pb-1 text-[0.6875rem] font-semibold uppercase tracking-[0.08em] text-sidebar-muted"
          >
            Account
          </p>
          <Link to="/login" aria-current={signIn ? 'page' : undefined} className={sidebarLink}>
            <LogIn aria-hidden className="size-4" />
            Sign in
          </Link>
          <Link to="/register" className={sidebarLink}>
            <Sparkles aria-hidden className="size-4" />
            Get started
          </Link>
        </nav>
        <p className="mt-auto px-1 text-sm leading-snug text-sidebar-muted">
          Every customer conversation, connected.
        </p>
      </aside>

      <main className="flex min-w-0 flex-1 items-center overflow-y-auto">
        <div className="mx-auto grid w-full max-w-[1180px] items-center gap-12 px-8 py-12 lg:grid-cols-[minmax(0,1fr)_400px] lg:px-12">
          <div className="flex min-w-0 flex-col gap-7">
            <div className="flex items-center gap-4">
              <AppIcon size={56} />
              <div>
                <h1 className="text-2xl font-semibold tracking-[-0.01em]">Corvel CRM</h1>
                <p className="text-sm text-fg-secondary">Every customer conversation, connected.</p>
              </div>
            </div>

            <div className="flex flex-col gap-4">
              <p className="text-[2.5rem] font-semibold leading-[1.1] tracking-[-0.025em] text-heading">
                Every customer conversation,
                <br />
                <span className="text-accent-strong">managed from one place.</span>
              </p>
              <p className="max-w-[36rem] text-base leading-relaxed text-fg-secondary">
                Corvel CRM brings your shared WhatsApp inbox, customer profiles, orders, and
                analytics into one native desktop workspace — built for teams who sell and support
                at scale.
              </p>
            </div>

            <ul className="grid max-w-[40rem] gap-3 sm:grid-cols-2">
              {features.map(({ icon: Icon, title, detail }) => (
                <li
                  key={title}
                  className="flex items-center gap-3 rounded-lg border border-line bg-main px-4 py-3 shadow-sm"
                >
                  <span className="grid size-9 shrink-0 place-items-center rounded-md bg-accent-soft text-accent-strong">
                    <Icon aria-hidden className="size-[18px]" />
                  </span>
                  <span className="min-w-0">
                    <span className="block text-sm font-semibold text-fg-primary">{title}</span>
                    <span className="block text-[0.8125rem] text-fg-secondary">{detail}</span>
                  </span>
                </li>
              ))}
            </ul>

            <div className="flex flex-wrap items-center gap-3">
              <Link to="/login" className={buttonVariants({ variant: 'primary', size: 'lg' })}>
                Open Login
                <ArrowRight aria-hidden />
              </Link>
              <Link to="/register" className={buttonVariants({ variant: 'secondary', size: 'lg' })}>
                Create a workspace
              </Link>
            </div>
            <p className="text-xs text-muted">Built by Nortessa</p>
          </div>

          <div className="relative hidden justify-self-end lg:block">
            <div
              aria-hidden
              className="pointer-events-none absolute -inset-10 rounded-full bg-[radial-gradient(closest-side,var(--color-accent-soft),transparent)]"
            />
            <div
              aria-hidden
              className="pointer-events-none absolute -right-6 -top-6 size-24 rounded-full bg-highlight/15 blur-2xl"
            />
            <LandingPreview className="relative" />
          </div>
        </div>
      </main>

      {signIn ? <SignInDialog /> : null}
    </div>
  );
}
