/** Stands in for a workspace screen until its domain ships it. */
export default function PlaceholderScreen({ title }: { title: string }) {
  return (
    <section className="p-8">
      <h1 className="text-2xl font-semibold">{title}</h1>
    </section>
  );
}
