// The product record; its fields arrive with the product service.
export interface Product {
  id: string;
}
