// The catalogue record; its fields arrive with the catalogue service.
export interface Catalogue {
  id: string;
}
