// What the app uses of the settings domain: the loader that puts the signed-in person's
// preferences on the document whenever a session starts.
export { usePreferencesLoader } from '@/features/settings/use-preferences-loader';
// The building blocks every settings section is made of, for the sections other domains own.
export {
  AuditNote,
  PolicyList,
  PolicyRow,
  SectionFrame,
  SettingsCard,
  StatusTile,
  TileGrid,
} from '@/features/settings/blocks';
