// The component gallery: every shared component in the current appearance, wired the way a
// screen wires them. Development only; the production build never includes this page.
import { Download, Laptop, Moon, Plus, Sun } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { applyAppearance, type FontSize } from '@/components/theme/appearance';
import type { ColorScheme } from '@/components/theme/scheme';
import { useColorScheme } from '@/components/theme/scheme-provider';
import { Button } from '@/components/button';
import { Checkbox } from '@/components/checkbox';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '@/components/dropdown-menu';
import { Select } from '@/components/input';
import { PageContent, PageHeader, PageLayout } from '@/components/page';
import { Tooltip } from '@/components/tooltip';
import { BadgesSection } from './sections/badges-section';
import { ButtonsSection } from './sections/buttons-section';
import { ControlsSection } from './sections/controls-section';
import { DataGridSection } from './sections/data-grid-section';
import { DataTableSection } from './sections/data-table-section';
import { DetailSection } from './sections/detail-section';
import { FormSection } from './sections/form-section';
import { StatesSection } from './sections/states-section';
import { StepperSection } from './sections/stepper-section';
import { TableStatesSection } from './sections/table-states-section';
import { TimeAndMoneySection } from './sections/time-and-money-section';
import { SidebarPreview } from './sidebar-preview';

const schemeIcons: Record<ColorScheme, ReactNode> = {
  light: <Sun aria-hidden />,
  dark: <Moon aria-hidden />,
  system: <Laptop aria-hidden />,
};
const schemeLabels: Record<ColorScheme, string> = {
  light: 'Light',
  dark: 'Dark',
  system: 'System',
};

function ThemeMenu() {
  const { scheme, setScheme } = useColorScheme();
  return (
    <DropdownMenu>
      <Tooltip content="Color theme" side="bottom">
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={`Theme: ${schemeLabels[scheme]}`}>
            {schemeIcons[scheme]}
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>Color theme</DropdownMenuLabel>
        <DropdownMenuRadioGroup
          value={scheme}
          onValueChange={(value) => setScheme(value as ColorScheme)}
        >
          {(['light', 'dark', 'system'] as const).map((value) => (
            <DropdownMenuRadioItem key={value} value={value}>
              {schemeIcons[value]}
              {schemeLabels[value]}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function AppearanceControls() {
  const [compact, setCompact] = useState(false);
  const [fontSize, setFontSize] = useState<FontSize>('medium');
  const { scheme } = useColorScheme();
  const apply = (next: { compact?: boolean; fontSize?: FontSize }) => {
    const nextCompact = next.compact ?? compact;
    const nextFont = next.fontSize ?? fontSize;
    setCompact(nextCompact);
    setFontSize(nextFont);
    applyAppearance({ appearance: scheme, compactMode: nextCompact, fontSize: nextFont });
  };
  return (
    <div className="flex items-center gap-4">
      <label className="flex cursor-pointer items-center gap-2 text-sm text-fg">
        <Checkbox
          checked={compact}
          onCheckedChange={(value) => apply({ compact: value === true })}
        />
        Compact
      </label>
      <Select
        aria-label="Text size"
        value={fontSize}
        onChange={(event) => apply({ fontSize: event.target.value as FontSize })}
        className="w-28"
      >
        <option value="small">Small</option>
        <option value="medium">Medium</option>
        <option value="large">Large</option>
      </Select>
    </div>
  );
}

export function Gallery() {
  return (
    <div className="flex h-screen min-h-0 bg-canvas text-fg">
      <SidebarPreview />
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-topbar shrink-0 items-center justify-between gap-4 border-b border-line bg-main px-page-x">
          <div className="min-w-0">
            <p className="text-xs font-medium text-fg-secondary">Development only</p>
            <p className="truncate text-base font-semibold text-heading">Component gallery</p>
          </div>
          <div className="flex items-center gap-3">
            <AppearanceControls />
            <ThemeMenu />
          </div>
        </header>
        <main className="min-h-0 flex-1" aria-label="Component gallery workspace">
          <PageLayout variant="full" label="Component gallery">
            <PageHeader
              title="Customers"
              description="Every shared component, wired the way a screen uses it. Switch the theme in the top bar to check both appearances."
              actions={
                <>
                  <Button>
                    <Download aria-hidden />
                    Export
                  </Button>
                  <Button variant="primary">
                    <Plus aria-hidden />
                    New customer
                  </Button>
                </>
              }
            />
            <PageContent>
              <DataTableSection />
              <TableStatesSection />
              <DataGridSection />
              <div className="grid grid-cols-[repeat(auto-fit,minmax(26rem,1fr))] gap-5">
                <ButtonsSection />
                <BadgesSection />
              </div>
              <ControlsSection />
              <TimeAndMoneySection />
              <StatesSection />
              <FormSection />
              <DetailSection />
              <StepperSection />
            </PageContent>
          </PageLayout>
        </main>
      </div>
    </div>
  );
}
