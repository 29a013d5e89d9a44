// The broadcast record; its fields arrive with the broadcast service.
export interface Broadcast {
  id: string;
}
