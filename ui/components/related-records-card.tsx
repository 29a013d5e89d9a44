import type { ReactNode } from 'react';
import { Link } from 'react-router-dom';
import { Button } from './button';
import { Card } from './card';
import { PageSection } from './page';
import { EmptyState } from './states';

export interface RelatedRecordsCardProps<T extends { id: string }> {
  title: string;
  /** Where all records of this kind are listed. */
  linkTo: string;
  linkLabel: string;
  emptyTitle: string;
  emptyDescription: string;
  records: readonly T[];
  rowClassName?: string;
  renderRow: (record: T) => ReactNode;
}

/**
 * Records of another kind that belong to the record on screen (a customer's orders, say), with
 * a way to all of them.
 */
export function RelatedRecordsCard<T extends { id: string }>({
  title,
  linkTo,
  linkLabel,
  emptyTitle,
  emptyDescription,
  records,
  rowClassName,
  renderRow,
}: RelatedRecordsCardProps<T>) {
  return (
    <Card>
      <PageSection
        title={title}
        actions={
          <Button asChild variant="ghost" size="sm">
            <Link to={linkTo}>{linkLabel}</Link>
          </Button>
        }
      >
        {records.length === 0 ? (
          <EmptyState compact title={emptyTitle} description={emptyDescription} />
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {records.map((record) => (
              <li key={record.id} className={rowClassName}>
                {renderRow(record)}
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}
