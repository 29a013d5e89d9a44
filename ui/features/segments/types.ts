// The segment records as the workspace holds them. The service's own shapes and the mapping
// between the two live in mappers.ts.

export interface SegmentRule {
  /** Made by the workspace for the builder's rows; never sent. */
  id: string;
  field: string;
  operator: string;
  value: string;
}

export interface Segment {
  id: string;
  name: string;
  /** Empty when the service gives none. */
  description: string;
  /** All must hold; none matches every customer that is not archived. */
  rules: SegmentRule[];
  /** Membership is the service's to evaluate; the workspace never holds it. */
  customerIds: string[];
  /** The service's count of matching customers; null when it gave none. */
  estimatedCount: number | null;
  /** The service's revision, sent back with an edit so a stale one is refused. */
  version: number;
  createdAt: string;
  updatedAt: string;
}

/** A rule as it is sent: the builder's row without its id. */
export type SegmentRuleValues = Omit<SegmentRule, 'id'>;

/** What the builder hands over when its values pass. */
export interface SegmentDraft {
  name: string;
  description: string;
  rules: SegmentRuleValues[];
}
