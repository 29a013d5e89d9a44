// The customer's tags (pressed on and off by those who may edit) and custom fields.
import { Card } from '@/components/card';
import { FactList } from '@/components/fact-list';
import { cn } from '@/components/lib/cn';
import { PageSection } from '@/components/page';
import { useCustomersStore } from '@/features/customers/slice';
import { usePermissions } from '@/core/use-permissions';
import { EmptyLine } from '@/features/customers/empty-line';
import { tagInk, tagTint } from '@/features/customers/tag-chip';
import type { Customer } from '@/features/customers/types';

export function CustomerProfileCard({ customer }: { customer: Customer }) {
  const { can } = usePermissions();
  const tags = useCustomersStore((state) => state.tags);
  const setCustomerTags = useCustomersStore((state) => state.setCustomerTags);
  const ownTags = tags.filter((tag) => customer.tagIds.includes(tag.id));

  const toggleTag = (tagId: string) => {
    const tagIds = customer.tagIds.includes(tagId)
      ? customer.tagIds.filter((id) => id !== tagId)
      : [...customer.tagIds, tagId];
    void setCustomerTags(customer.id, tagIds);
  };

  return (
    <Card>
      <PageSection title="Profile details">
        <div className="flex flex-col gap-2">
          <h3 className="text-sm font-medium text-fg-primary">Tags</h3>
          {tags.length === 0 ? (
            <EmptyLine>No tags defined.</EmptyLine>
          ) : can('customers.edit') ? (
            <div className="flex flex-wrap gap-2">
              {tags.map((tag) => {
                const pressed = customer.tagIds.includes(tag.id);
                return (
                  <button
                    key={tag.id}
                    type="button"
                    aria-pressed={pressed}
                    onClick={() => toggleTag(tag.id)}
                    style={pressed ? tagTint(tag.color) : undefined}
                    className={cn(
                      'focus-ring rounded-full border px-2.5 py-1 text-xs font-medium transition-colors',
                      pressed && tagInk,
                      !pressed &&
                        'border-dashed border-line-strong text-fg-secondary hover:bg-soft',
                    )}
                  >
                    {tag.label}
                  </button>
                );
              })}
            </div>
          ) : ownTags.length > 0 ? (
            <div className="flex flex-wrap gap-2">
              {ownTags.map((tag) => (
                <span
                  key={tag.id}
                  style={tagTint(tag.color)}
                  className={cn('rounded-full border px-2.5 py-1 text-xs font-medium', tagInk)}
                >
                  {tag.label}
                </span>
              ))}
            </div>
          ) : (
            <EmptyLine>No tags.</EmptyLine>
          )}
        </div>
        {customer.customFields.length > 0 ? (
          <div className="mt-4 flex flex-col gap-2">
            <h3 className="text-sm font-medium text-fg-primary">Custom fields</h3>
            <FactList
              layout="grid"
              facts={customer.customFields.map((field) => ({
                key: field.id,
                label: field.label,
                value: field.value || '—',
              }))}
            />
          </div>
        ) : null}
      </PageSection>
    </Card>
  );
}
