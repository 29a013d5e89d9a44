import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Broadcast } from '@/features/broadcasts/types';

export interface BroadcastFilters {
  search: string;
  status: string;
  audienceType: string;
}

/** Everything of the user's broadcasts; sign-out puts it back to these values. */
export interface BroadcastsData {
  broadcasts: Broadcast[];
  visibleBroadcasts: Broadcast[];
  selectedBroadcastId: string | null;
  broadcastState: LoadState;
}

export interface BroadcastsSlice extends BroadcastsData {
  broadcastFilters: BroadcastFilters;
}

export const initialBroadcastFilters = (): BroadcastFilters => ({
  search: '',
  status: 'all',
  audienceType: 'all',
});

export const initialBroadcastsData = (): BroadcastsData => ({
  broadcasts: [],
  visibleBroadcasts: [],
  selectedBroadcastId: null,
  broadcastState: 'idle',
});

export const createBroadcastsSlice: StateCreator<AppStore, [], [], BroadcastsSlice> = () => ({
  ...initialBroadcastsData(),
  broadcastFilters: initialBroadcastFilters(),
});
