import { useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FormActions, FormField, FormSection as FormFieldset } from '@/components/form';
import { InlineErrorBanner } from '@/components/inline-error-banner';
import { Input, Select, Textarea } from '@/components/input';
import { PageSection } from '@/components/page';

function FormCard() {
  const [name, setName] = useState('Achieng Atieno');
  const [email, setEmail] = useState('achieng@savannahome');
  const [showBanner, setShowBanner] = useState(true);
  return (
    <Card className="flex flex-col gap-5">
      {showBanner ? (
        <InlineErrorBanner
          message="Corvel CRM could not save this customer."
          fieldErrors={{
            email: 'Enter a valid email address.',
            phone: 'This number is already used.',
          }}
          onDismiss={() => setShowBanner(false)}
        />
      ) : null}
      <form className="flex flex-col gap-6" onSubmit={(event) => event.preventDefault()}>
        <FormFieldset title="Contact" description="How your team reaches this customer.">
          <div className="grid grid-cols-[repeat(auto-fit,minmax(16rem,1fr))] gap-4">
            <FormField label="Full name" required>
              <Input value={name} onChange={(event) => setName(event.target.value)} />
            </FormField>
            <FormField
              label="Email"
              error={email.includes('.') ? null : 'Enter a valid email address.'}
            >
              <Input
                type="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </FormField>
            <FormField label="WhatsApp number" hint="International format, e.g. +254 712 345 678.">
              <Input type="tel" placeholder="+254…" />
            </FormField>
            <FormField label="Preferred language">
              <Select defaultValue="en">
                <option value="en">English</option>
                <option value="sw">Kiswahili</option>
              </Select>
            </FormField>
          </div>
          <FormField label="Notes" hint="Visible to your team only.">
            <Textarea placeholder="Prefers delivery after 5 pm…" />
          </FormField>
        </FormFieldset>
        <FormActions>
          <Button>Cancel</Button>
          <Button type="submit" variant="primary">
            Save customer
          </Button>
        </FormActions>
      </form>
    </Card>
  );
}

export function FormSection() {
  return (
    <PageSection title="Form" subheading="Field, section, error banner and actions bar.">
      <FormCard />
    </PageSection>
  );
}
