// The message template record; its fields arrive with the template service.
export interface MessageTemplate {
  id: string;
}
