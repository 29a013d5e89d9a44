import { describe, expect, it } from 'vitest';
import { heldSearchIndex } from '@/app/search-sources';
import { useAppStore } from '@/app/store';
import { mapAuditEvent } from '@/features/audit/mappers';
import { customerFromWire } from '@/features/customers/mappers';
import { orderRowFromWire } from '@/features/orders/mappers';
import { mapTeamMember } from '@/features/team/mappers';
import { ticketListItemFromWire } from '@/features/tickets/mappers';
import { matchRecords } from '@/shell/palette/search';
import { trail } from '@/test/audit-fixtures';
import { customerWire } from '@/test/wire/customers';
import { orderRowWire } from '@/test/wire/orders';
import { memberWire } from '@/test/wire/team';
import { ticketRowWire } from '@/test/wire/tickets';

describe('the held records the palette searches', () => {
  it('lists the sources in their order, customers first, and links orders to their customer', () => {
    const amina = customerFromWire(
      customerWire('c-01', { display_name: 'Amina Otieno', primary_phone: '0712345678' }),
    );
    useAppStore.setState({
      tickets: [ticketListItemFromWire(ticketRowWire('t-1'))],
      visibleOrders: [orderRowFromWire(orderRowWire('o-1', { customer_id: 'c-01' }))],
      visibleCustomers: [amina],
      members: [mapTeamMember(memberWire('m-1', 'Kiprono Kibet'))],
    });
    const index = heldSearchIndex();
    expect(index.map((record) => record.type)).toEqual([
      'Customer',
      'Order',
      'Ticket',
      'TeamMember',
    ]);
    expect(index[0]).toMatchObject({ label: 'Amina Otieno', route: '/app/customers/c-01' });
    expect(index[1]?.supportingText).toMatch(/ - Amina Otieno$/);
    expect(matchRecords('2345', index).map((r) => r.type)).toEqual(['Customer']);
  });

  it('never finds deactivated members or audit events beyond the first 30', () => {
    const events = Array.from({ length: 31 }, (_, i) =>
      mapAuditEvent({ ...trail[0]!, id: `e-${i}`, summary: `Event number ${i}.` }),
    );
    useAppStore.setState({
      members: [
        mapTeamMember(memberWire('m-1', 'Kiprono Kibet')),
        mapTeamMember(memberWire('m-2', 'Gone Person', 'deactivated')),
      ],
      auditEvents: events,
    });
    const index = heldSearchIndex();
    expect(matchRecords('gone person', index)).toEqual([]);
    expect(matchRecords('event number 29.', index)).toHaveLength(1);
    expect(matchRecords('event number 30.', index)).toEqual([]);
  });
});
