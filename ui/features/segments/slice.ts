import type { StateCreator } from 'zustand';
import type { AppStore } from '@/core/store';
import type { Segment } from '@/features/segments/types';

/** Everything of the user's segments; sign-out puts it back to these values. */
export interface SegmentsData {
  segments: Segment[];
}

export type SegmentsSlice = SegmentsData;

export const initialSegmentsData = (): SegmentsData => ({ segments: [] });

export const createSegmentsSlice: StateCreator<AppStore, [], [], SegmentsSlice> = () =>
  initialSegmentsData();
