export default function NotFoundScreen() {
  return (
    <section className="flex flex-col items-start gap-3 p-8" aria-labelledby="not-found-heading">
      <span className="rounded-full border px-2.5 py-0.5 text-xs font-medium">Protected</span>
      <h1 id="not-found-heading" className="text-2xl font-semibold">
        Page not found
      </h1>
      <p className="text-sm opacity-80">
        This route is not part of the current Corvel CRM workspace.
      </p>
    </section>
  );
}
