import type { StateCreator } from 'zustand';
import type { AppStore } from '@/core/store';
import type { MessageTemplate } from '@/features/templates/types';

/** Everything of the user's templates; sign-out puts it back to these values. */
export interface TemplatesData {
  templates: MessageTemplate[];
}

export type TemplatesSlice = TemplatesData;

export const initialTemplatesData = (): TemplatesData => ({ templates: [] });

export const createTemplatesSlice: StateCreator<AppStore, [], [], TemplatesSlice> = () =>
  initialTemplatesData();
