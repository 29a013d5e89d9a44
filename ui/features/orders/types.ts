// The order record; its fields arrive with the order service.
export interface Order {
  id: string;
}
