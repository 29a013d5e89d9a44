// Conversation and message records; their fields arrive with the conversation service.
export interface Conversation {
  id: string;
}

export interface Message {
  id: string;
}
