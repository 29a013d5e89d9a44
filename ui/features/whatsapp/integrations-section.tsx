// The Integrations section of the Settings workspace. The WhatsApp connections panel lands here.
export function IntegrationsSection() {
  return (
    <section aria-label="Integrations" className="flex min-w-0 flex-col gap-5">
      <h2 className="text-lg font-semibold text-heading">Integrations</h2>
    </section>
  );
}
