import { useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { PageSection } from '@/components/page';
import { Stepper, StepProgress } from '@/components/stepper';

const steps = [
  { id: 'workspace', label: 'Your workspace' },
  { id: 'account', label: 'Your account' },
  { id: 'password', label: 'Your password' },
  { id: 'confirm', label: 'Ready' },
];

/** Both forms of the step indicator, on the dark panel they are drawn for, driven together. */
export function StepperSection() {
  const [current, setCurrent] = useState(1);
  return (
    <PageSection title="Stepper" subheading="Registration and the setup guide.">
      <div className="grid grid-cols-[repeat(auto-fit,minmax(20rem,1fr))] items-start gap-5">
        <div className="flex flex-col gap-6 rounded-xl bg-sidebar p-6 text-sidebar-text">
          <Stepper
            variant="list"
            label="Gallery steps"
            steps={steps}
            current={current}
            onSelect={setCurrent}
          />
          <StepProgress
            surface="sidebar"
            label="Gallery progress"
            current={current}
            total={steps.length}
          />
          <Stepper variant="dots" label="Gallery position" steps={steps} current={current} />
        </div>
        <Card className="flex flex-col gap-5">
          <StepProgress
            surface="page"
            label="Gallery form progress"
            current={current}
            total={steps.length}
          />
          <div className="flex items-center gap-3">
            <Button disabled={current === 0} onClick={() => setCurrent(current - 1)}>
              Back
            </Button>
            <Button
              variant="primary"
              className="ml-auto"
              disabled={current === steps.length - 1}
              onClick={() => setCurrent(current + 1)}
            >
              Continue
            </Button>
          </div>
        </Card>
      </div>
    </PageSection>
  );
}
