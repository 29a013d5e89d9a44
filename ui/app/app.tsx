import { TooltipProvider } from '@radix-ui/react-tooltip';
import { useEffect, useState } from 'react';
import { RouterProvider } from 'react-router-dom';
import { createAppRouter } from '@/app/router';

/**
 * The root component. `boot` is the first session restore: until it ends nothing is drawn,
 * so a reload with a live refresh cookie never flashes the sign-in page.
 */
export function App({ boot }: { boot: Promise<unknown> }) {
  const [router] = useState(createAppRouter);
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let mounted = true;
    const done = () => {
      if (mounted) setReady(true);
    };
    boot.then(done, done);
    return () => {
      mounted = false;
    };
  }, [boot]);

  if (!ready) return null;
  return (
    <TooltipProvider delayDuration={400}>
      <RouterProvider router={router} future={{ v7_startTransition: true }} />
    </TooltipProvider>
  );
}
