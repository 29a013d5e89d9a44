// The Segments screen at /app/segments: the held segments found by the search and page in the
// address, the row buttons, the builder and the delete confirmation. The store holds the list;
// the load state of this visit is the screen's own.
import { Plus, Users } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { DataTable } from '@/components/data-table';
import { PageContent, PageHeader, PageLayout, PageToolbar } from '@/components/page';
import { SearchField } from '@/components/search-field';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { useTableState } from '@/components/use-table-state';
import { usePermissions } from '@/core/use-permissions';
import { segmentColumns, type SegmentRowActions } from '@/features/segments/columns';
import { filterSegments } from '@/features/segments/mappers';
import { SegmentBuilder } from '@/features/segments/segment-builder';
import { useSegmentsStore } from '@/features/segments/slice';
import type { Segment, SegmentDraft } from '@/features/segments/types';

type LoadState = 'loading' | 'idle' | 'error';

/** The builder's subject: a new segment, or the one being edited. */
type Editing = { segment: Segment | null } | null;

export default function SegmentsScreen() {
  const { can } = usePermissions();
  if (!can('segments.view')) {
    return (
      <PageLayout variant="table" label="Segments">
        <AccessRestrictedState permissionKey="segments.view" />
      </PageLayout>
    );
  }
  return <Segments />;
}

function Segments() {
  const { can } = usePermissions();
  const table = useTableState();
  const segments = useSegmentsStore((state) => state.segments);
  const [loadState, setLoadState] = useState<LoadState>('loading');
  const [editing, setEditing] = useState<Editing>(null);
  const [deleting, setDeleting] = useState<Segment | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);

  const load = useCallback(() => {
    setLoadState('loading');
    useSegmentsStore
      .getState()
      .loadSegments()
      .then(
        () => setLoadState('idle'),
        () => setLoadState('error'),
      );
  }, []);
  useEffect(load, [load]);

  // The list is held whole; pages are cut here.
  const pageSize = table.pageSize;
  const filtered = useMemo(() => filterSegments(segments, table.search), [segments, table.search]);
  const pageCount = Math.max(1, Math.ceil(filtered.length / pageSize));
  const pageIndex = Math.min(table.pageIndex, pageCount - 1);
  const rows = filtered.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize);

  const canCreate = can('segments.create');
  const canEdit = can('segments.edit');
  const canDelete = can('segments.delete');

  const columns = useMemo(() => {
    const actions: SegmentRowActions = {
      ...(canEdit ? { edit: (segment) => setEditing({ segment }) } : {}),
      ...(canDelete ? { remove: (segment) => setDeleting(segment) } : {}),
    };
    return segmentColumns(actions);
  }, [canEdit, canDelete]);

  const save = async (draft: SegmentDraft) => {
    const actions = useSegmentsStore.getState();
    const subject = editing?.segment;
    if (subject) await actions.updateSegment(subject.id, draft);
    else await actions.createSegment(draft);
    setEditing(null);
  };

  const confirmDelete = () => {
    if (!deleting) return;
    setDeleteBusy(true);
    useSegmentsStore
      .getState()
      .deleteSegment(deleting.id)
      .then(
        () => setDeleting(null),
        // The dialog stays for another try; the list is as it was.
        () => undefined,
      )
      .finally(() => setDeleteBusy(false));
  };

  const newSegmentButton = canCreate ? (
    <Button variant="primary" onClick={() => setEditing({ segment: null })}>
      <Plus aria-hidden />
      New segment
    </Button>
  ) : null;

  const nothingYet = segments.length === 0 && loadState === 'idle' && table.search.trim() === '';

  return (
    <PageLayout variant="table" label="Segments">
      <PageHeader
        title="Segments"
        description="Dynamic customer audiences based on allow-listed rule definitions. Membership is evaluated server-side."
        actions={newSegmentButton}
      />
      <PageToolbar>
        <SearchField
          value={table.search}
          onChange={table.setSearch}
          label="Search segments"
          placeholder="Search segments..."
          className="sm:w-80"
        />
      </PageToolbar>
      <PageContent>
        {nothingYet ? (
          <Card className="p-0">
            <EmptyState
              icon={Users}
              title="No segments yet"
              description="Create a dynamic audience definition. Membership is evaluated by the backend when saved."
              action={newSegmentButton}
            />
          </Card>
        ) : (
          <DataTable
            caption="Segments table"
            rows={rows}
            columns={columns}
            totalRows={filtered.length}
            pageIndex={pageIndex}
            pageSize={pageSize}
            isLoading={loadState === 'loading'}
            error={loadState === 'error' ? 'Segments could not be loaded.' : null}
            onRetry={load}
            onPageChange={table.setPage}
            emptyReason="no_search_match"
            emptyTitle="No segments found"
            emptyDescription="Adjust the search to review other audience definitions."
          />
        )}
      </PageContent>
      <SegmentBuilder
        open={editing !== null}
        segment={editing?.segment ?? null}
        onClose={() => setEditing(null)}
        onSave={save}
      />
      <ConfirmDialog
        open={deleting !== null}
        destructive
        busy={deleteBusy}
        title="Delete segment"
        description={`Delete “${deleting?.name ?? ''}”? This removes the segment definition only. Customer records are not deleted. Any broadcasts referencing this segment will be unaffected; their recipient lists were frozen at send time.`}
        cancelLabel="Keep segment"
        confirmLabel={deleteBusy ? 'Deleting...' : 'Delete segment'}
        onConfirm={confirmDelete}
        onCancel={() => setDeleting(null)}
      />
    </PageLayout>
  );
}
