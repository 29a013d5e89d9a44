import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '@/app/app';
import { useAppStore } from '@/app/store';
import { paintBootCanvas } from '@/components/theme/boot-canvas';
import { markCompositingWhenIdle } from '@/components/theme/compositing';
import '@/styles.css';

paintBootCanvas();

const container = document.getElementById('root');
if (container) {
  const root = createRoot(container);
  // Started once, outside React, so a double-mounted effect can't run it twice.
  const boot = useAppStore.getState().restoreSession();
  root.render(
    <StrictMode>
      <App boot={boot} />
    </StrictMode>,
  );
  markCompositingWhenIdle();
}
