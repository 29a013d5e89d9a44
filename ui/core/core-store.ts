// Core's own slices and the view of the store that core, the shell and every feature may read:
// the session, the shell's state and the role list behind the permission checks.
import { accessSlice, type AccessSlice } from '@/core/access-slice';
import { sessionSlice, type SessionSlice } from '@/core/session-slice';
import { storeView } from '@/core/store-kit';
import { uiSlice, type UiSlice } from '@/core/ui-slice';

export type CoreStore = SessionSlice & UiSlice & AccessSlice;

/** Listed first by `ui/app`, before the features' slices. */
export const coreSlices = [sessionSlice, uiSlice, accessSlice] as const;

export const useCoreStore = storeView<CoreStore>();
