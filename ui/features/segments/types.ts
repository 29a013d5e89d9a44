// The segment record; its fields arrive with the segment service.
export interface Segment {
  id: string;
}
