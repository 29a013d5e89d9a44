import type { ReactNode } from 'react';
import { Card } from '@/components/card';
import { PageLayout } from '@/components/page';
import { AccessRestrictedState } from '@/components/states';
import type { PermissionKey } from '@/core/permissions';
import { usePermissions } from '@/core/use-permissions';

/** Shows a workspace screen only to users holding its view key; the address stays. */
export function ViewGate({
  permission,
  children,
}: {
  permission: PermissionKey;
  children: ReactNode;
}) {
  const { can } = usePermissions();
  if (!can(permission)) {
    return (
      <PageLayout label="Access restricted">
        <Card className="p-0">
          <AccessRestrictedState permissionKey={permission} />
        </Card>
      </PageLayout>
    );
  }
  return children;
}
