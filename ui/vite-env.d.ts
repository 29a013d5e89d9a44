/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the CRM service; empty means the page's own origin. */
  readonly VITE_CRM_API_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
