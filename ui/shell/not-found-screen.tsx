import { Compass, ShieldCheck } from 'lucide-react';
import { Link } from 'react-router-dom';
import { buttonVariants } from '@/components/button';
import { Card } from '@/components/card';
import { PageLayout } from '@/components/page';

export default function NotFoundScreen() {
  return (
    <PageLayout label="Page not found">
      <Card className="flex flex-col items-start gap-4 p-8">
        <span className="inline-flex items-center gap-1.5 rounded-full bg-accent-soft px-2.5 py-0.5 text-xs font-medium text-accent-strong dark:text-accent">
          <ShieldCheck aria-hidden className="size-3.5" />
          Protected
        </span>
        <div>
          <h2 className="text-xl font-semibold text-heading">Page not found</h2>
          <p className="mt-1 text-sm text-fg-secondary">
            This route is not part of the current Corvel CRM workspace.
          </p>
        </div>
        <Link to="/app/dashboard" className={buttonVariants({ variant: 'secondary' })}>
          <Compass aria-hidden />
          Go to the dashboard
        </Link>
      </Card>
    </PageLayout>
  );
}
