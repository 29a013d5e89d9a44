// Made-up customers for the component gallery: enough rows for three pages of twenty.

export interface DemoCustomer {
  id: string;
  name: string;
  phone: string;
  city: string;
  status: 'active' | 'pending' | 'paused' | 'archived';
  orders: number;
  lifetimeValue: number;
  lastSeen: string;
}

const first = [
  'Wanjiru',
  'Otieno',
  'Achieng',
  'Kiprono',
  'Njeri',
  'Mutua',
  'Auma',
  'Kamau',
  'Chebet',
];
const last = ['Kamau', 'Odhiambo', 'Atieno', 'Kibet', 'Mwangi', 'Wambui', 'Onyango', 'Mutiso'];
const cities = ['Nairobi', 'Mombasa', 'Kisumu', 'Nakuru', 'Eldoret'];
const statuses: DemoCustomer['status'][] = [
  'active',
  'active',
  'pending',
  'active',
  'paused',
  'archived',
];

export const demoCustomers: DemoCustomer[] = Array.from({ length: 45 }, (_, i) => {
  const now = Date.now();
  return {
    id: `cus_${String(i + 1).padStart(3, '0')}`,
    name: `${first[i % first.length]} ${last[(i * 5) % last.length]}`,
    phone: `+254 7${String(10 + ((i * 7) % 89)).padStart(2, '0')} ${String(100 + i * 13).slice(-3)} ${String(400 + i * 29).slice(-3)}`,
    city: cities[(i * 3) % cities.length] ?? 'Nairobi',
    status: statuses[i % statuses.length] ?? 'active',
    orders: (i * 7) % 23,
    lifetimeValue: ((i * 7919) % 180_000) + (i % 4) * 0.5 + (i === 3 ? 2_450_000 : 0),
    lastSeen: new Date(now - ((i * 97) % 4000) * 60_000).toISOString(),
  };
});
