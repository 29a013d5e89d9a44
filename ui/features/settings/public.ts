// What the app uses of the settings domain: the loader that puts the signed-in person's
// preferences on the document whenever a session starts.
export { usePreferencesLoader } from '@/features/settings/use-preferences-loader';
