import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { HashRouter } from 'react-router-dom';
import { SchemeProvider } from '@/components/theme/scheme-provider';
import { Gallery } from './gallery';
import '../styles.css';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <HashRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        <SchemeProvider>
          <Gallery />
        </SchemeProvider>
      </HashRouter>
    </StrictMode>,
  );
}
