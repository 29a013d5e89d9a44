import { cn } from '@/components/lib/cn';
import type { ConversationPerson } from '@/features/inbox/people';

export function Avatar({ person, large = false }: { person: ConversationPerson; large?: boolean }) {
  return (
    <span
      aria-hidden
      className={cn(
        'grid shrink-0 place-items-center rounded-full font-semibold text-white',
        large ? 'size-14 text-lg' : 'size-9 text-xs',
      )}
      style={{ backgroundColor: person.colour }}
    >
      {person.initials}
    </span>
  );
}
