import { DataTable } from '@/components/data-table';
import { PageSection } from '@/components/page';
import { demoColumns } from '../demo-columns';
import { demoCustomers } from '../demo-data';

function TableStatesGrid() {
  const few = demoCustomers.slice(0, 0);
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(24rem,1fr))] items-start gap-4">
      <DataTable
        caption="Loading example"
        rows={few}
        columns={demoColumns.slice(0, 3)}
        totalRows={0}
        pageIndex={0}
        pageSize={20}
        isLoading
      />
      <DataTable
        caption="Error example"
        rows={few}
        columns={demoColumns.slice(0, 3)}
        totalRows={0}
        pageIndex={0}
        pageSize={20}
        error={{ message: 'The CRM service is not reachable right now.' }}
        onRetry={() => undefined}
      />
    </div>
  );
}

export function TableStatesSection() {
  return (
    <PageSection title="Table states" subheading="While loading and after a failed load.">
      <TableStatesGrid />
    </PageSection>
  );
}
