// Customer and tag records; their fields arrive with the customer service.
export interface Customer {
  id: string;
}

export interface Tag {
  id: string;
}
