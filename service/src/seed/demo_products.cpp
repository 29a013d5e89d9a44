// The demo shop's catalogue: what a Nairobi home-goods shop sells over WhatsApp, priced in KES.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "domains/products/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::seed {
namespace {

// One catalogue row. price_kes is in whole shillings and is multiplied by 100 into minor units on
// insert. availability is written as given: active, inactive or out_of_stock.
struct line {
  const char* name;
  const char* sku;
  const char* category;
  std::int64_t price_kes;
  std::int64_t stock;
  const char* availability;
  const char* description;
};

// clang-format off
constexpr std::array catalogue{
    line{"Amboseli L-Shape Sofa", "SH-SOF-001", "Sofas", 89500, 4, "active", "Five-seater corner sofa in charcoal woven fabric, mvule frame."},
    line{"Naivasha 3-Seater Sofa", "SH-SOF-002", "Sofas", 54000, 6, "active", "Deep-seat sofa with removable covers, sand or olive."},
    line{"Lamu Loveseat", "SH-SOF-003", "Sofas", 38500, 3, "active", "Two-seater with carved legs and kitenge scatter cushions."},
    line{"Tsavo Recliner Armchair", "SH-CHR-001", "Chairs", 27500, 5, "active", "Leather-look recliner, one lever, tan."},
    line{"Mvule Dining Chair", "SH-CHR-002", "Chairs", 6800, 24, "active", "Solid mvule with a woven sisal seat."},
    line{"Rattan Peacock Chair", "SH-CHR-003", "Chairs", 19500, 0, "inactive", "Hand-woven statement chair; no longer made by our weaver."},
    line{"Mvule 6-Seater Dining Table", "SH-TBL-001", "Tables", 64000, 2, "active", "180 cm solid mvule top, oiled finish."},
    line{"Meru Coffee Table", "SH-TBL-002", "Tables", 14500, 9, "active", "Reclaimed dhow wood on black steel legs."},
    line{"Kilifi Side Table", "SH-TBL-003", "Tables", 5900, 12, "active", "Round side table with a brass-capped top."},
    line{"Maasai Shuka Throw", "SH-TXT-001", "Textiles", 2400, 40, "active", "Red check shuka, 150 × 200 cm."},
    line{"Kikoi Throw Blanket", "SH-TXT-002", "Textiles", 3200, 35, "active", "Striped cotton kikoi with knotted fringe."},
    line{"Kitenge Cushion Covers (set of 2)", "SH-TXT-003", "Textiles", 1800, 60, "active", "45 × 45 cm, hidden zip, assorted prints."},
    line{"Handwoven Wool Rug 160 × 230", "SH-RUG-001", "Rugs", 18500, 7, "active", "Natural wool from Nyahururu, flat weave."},
    line{"Sisal Runner Rug 80 × 250", "SH-RUG-002", "Rugs", 7900, 10, "active", "Hard-wearing sisal runner for hallways."},
    line{"Kilim Floor Rug 120 × 180", "SH-RUG-003", "Rugs", 11200, 0, "out_of_stock", "Geometric kilim in rust and indigo; next batch in three weeks."},
    line{"Sisal Storage Basket (large)", "SH-BSK-001", "Baskets", 2600, 45, "active", "Lidded basket, 40 cm, woven in Machakos."},
    line{"Kiondo Market Basket", "SH-BSK-002", "Baskets", 1950, 50, "active", "Classic kiondo with leather handles."},
    line{"Woven Laundry Hamper", "SH-BSK-003", "Baskets", 3400, 18, "active", "Tall hamper with a cotton liner."},
    line{"Brass Floor Lamp", "SH-LMP-001", "Lighting", 12800, 6, "active", "Arc floor lamp with a linen shade."},
    line{"Soapstone Table Lamp", "SH-LMP-002", "Lighting", 6500, 11, "active", "Kisii soapstone base, cream shade."},
    line{"Banana Fibre Pendant Shade", "SH-LMP-003", "Lighting", 4200, 14, "active", "Light, woven pendant shade, 50 cm."},
    line{"16-Piece Ceramic Dinner Set", "SH-KIT-001", "Kitchen & dining", 7200, 15, "active", "Four settings in speckled white stoneware."},
    line{"Olive Wood Salad Bowl", "SH-KIT-002", "Kitchen & dining", 2800, 20, "active", "Hand-turned, 30 cm, with servers."},
    line{"Cast Iron Sufuria Pot", "SH-KIT-003", "Kitchen & dining", 4900, 8, "active", "Enamelled cast iron, 5 litres."},
    line{"Recycled Glass Tumblers (set of 6)", "SH-KIT-004", "Kitchen & dining", 2100, 30, "active", "Blue-rimmed, blown from recycled bottles."},
    line{"Mahogany Wall Mirror", "SH-DEC-001", "Decor", 9800, 5, "active", "Round mirror, 80 cm, carved mahogany frame."},
    line{"Soapstone Candle Holders (pair)", "SH-DEC-002", "Decor", 1500, 38, "active", "Carved Kisii soapstone, 12 cm."},
    line{"Beaded Wall Art", "SH-DEC-003", "Decor", 5600, 4, "active", "Maasai beadwork on a wooden panel."},
    line{"Teak Bookshelf", "SH-STO-001", "Storage", 22500, 3, "active", "Five shelves, 180 cm, teak veneer."},
    line{"Mninga Queen Bed Frame", "SH-BED-001", "Beds", 46000, 2, "active", "Queen frame with slatted base and headboard."},
    line{"Cotton Bedsheet Set (queen)", "SH-BED-002", "Beds", 4500, 25, "active", "Two sheets and two pillowcases, 300 thread count."},
    line{"Mosquito Net Canopy", "SH-BED-003", "Beds", 1700, 30, "active", "Round canopy net for double and queen beds."},
};
// clang-format on

// "AL" for Amboseli L-Shape Sofa: what the screens show until there is a picture.
std::string initials(const std::string& name) {
  // Takes the first letter plus the letter after the first space, so "Kitenge Cushion Covers (set
  // of 2)" gives "KC". A one-word name, or one that ends at its first space, gives a single
  // letter.
  std::string out{name[0]};
  const auto blank = name.find(' ');
  if (blank != std::string::npos && blank + 1 < name.size()) out += name[blank + 1];
  return out;
}

}  // namespace

// Inserts each catalogue row as a product of ctx.organization_id, so that id must already be set.
void seed_products(demo_context& ctx) {
  // Listed over the first weeks of the shop, before the demo's orders begin.
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const auto& l = catalogue[i];
    products::product p;
    p.id = ctx.new_id();
    p.organization_id = ctx.organization_id;
    p.name = l.name;
    p.sku = l.sku;
    p.description = l.description;
    p.category = l.category;
    // For example, 89500 KES is stored as 8950000.
    p.unit_price_minor = l.price_kes * 100;
    p.stock_quantity = l.stock;
    p.availability = l.availability;
    p.image_placeholder = initials(l.name);
    // Row i is dated 240 - i days back, so the first row is 240 days old and the last of the 32
    // rows is 209 days old.
    p.created_at = p.updated_at =
        iso_time_ms((ctx.now - static_cast<std::int64_t>((240 - i) * 86400)) * 1000);
    products::insert(ctx.db, p);
  }
}

namespace {

struct colour_or_size {
  const char* name;
  const char* sku;
  std::int64_t price_kes;  // 0: the product's
  std::int64_t stock;
};

// The variants for one product, matched by SKU when seeding runs; a SKU that finds no product
// makes the whole range skipped.
struct range {
  const char* product_sku;  // an existing product, or the new one below
  std::vector<colour_or_size> variants;
};

// Variants of products the shop already sold; their stock adds up to what the product held,
// so nothing the demo's orders show moves.
const std::vector<range>& ranges() {
  // Built once on the first call and kept from then on. The first six ranges split the stock their
  // catalogue product already holds, e.g. SH-SOF-002 has 4 + 2 = 6. SH-KIT-006 and SH-TXT-004 are
  // additions that start at 0, so their totals become 6 and 10.
  static const std::vector<range> all{
      {"SH-SOF-002", {{"Sand", "SH-SOF-002-SND", 0, 4}, {"Olive", "SH-SOF-002-OLV", 0, 2}}},
      {"SH-RUG-001", {{"Natural", "SH-RUG-001-NAT", 0, 5}, {"Charcoal", "SH-RUG-001-CHR", 0, 2}}},
      {"SH-BED-002",
       {{"White", "SH-BED-002-WHT", 0, 12},
        {"Grey", "SH-BED-002-GRY", 0, 8},
        {"Sage", "SH-BED-002-SAG", 0, 5}}},
      {"SH-TXT-001",
       {{"Red check", "SH-TXT-001-RED", 0, 30}, {"Blue check", "SH-TXT-001-BLU", 0, 10}}},
      {"SH-LMP-002",
       {{"Cream shade", "SH-LMP-002-CRM", 0, 8}, {"Black shade", "SH-LMP-002-BLK", 0, 3}}},
      {"SH-KIT-003", {{"3 litres", "SH-KIT-003-3L", 3900, 3}, {"5 litres", "SH-KIT-003-5L", 0, 5}}},
      {"SH-KIT-006",
       {{"Small, 30 cm", "SH-KIT-006-S", 1800, 6}, {"Large, 40 cm", "SH-KIT-006-L", 2600, 0}}},
      {"SH-TXT-004",
       {{"Mustard", "SH-TXT-004-MUS", 0, 9},
        {"Terracotta", "SH-TXT-004-TER", 0, 1},
        {"Ocean", "SH-TXT-004-OCN", 0, 0}}},
  };
  return all;
}

// clang-format off
constexpr std::array additions{
    line{"Mninga King Bed Frame", "SH-BED-004", "Beds", 58000, 1, "active", "King frame with a panelled headboard, made to order in two weeks."},
    line{"Mvule Bunk Bed", "SH-BED-005", "Beds", 72000, 0, "inactive", "Twin bunk with a ladder; paused while the workshop retools."},
    line{"Rattan Table Lamp", "SH-LMP-004", "Lighting", 5400, 0, "out_of_stock", "Hand-woven rattan dome on a teak base; restocking next month."},
    line{"Enamel Serving Platter", "SH-KIT-006", "Kitchen & dining", 2200, 0, "active", "White enamel with a navy rim, for nyama choma and pilau."},
    line{"Kikoi Table Runner", "SH-TXT-004", "Textiles", 1900, 0, "active", "Striped kikoi cotton, 35 × 180 cm."},
};
// clang-format on

// The moment some days before the seed ran, in the form the service writes.
std::string stamp(const demo_context& ctx, double days) {
  // Fractional days are truncated to whole seconds: 32.5 days is 2808000 seconds before ctx.now.
  return iso_time_ms((ctx.now - static_cast<std::int64_t>(days * 86400.0)) * 1000);
}

// Looks the SKU up within the demo organization. An empty string means there is no such product,
// and callers skip on it.
std::string find_id(demo_context& ctx, const char* sku) {
  auto st = ctx.db.prepare("SELECT id FROM products WHERE organization_id = ?1 AND sku = ?2");
  st.bind_all(ctx.organization_id, sku);
  return st.step() ? st.text(0) : std::string();
}

// Builds a movement from before to after and derives the delta from the two: 0 to 6 records +6,
// and 20 to 24 records +4. A null variant makes it a product-level movement, and an empty by
// leaves the actor unset. It is only built here; callers write it.
products::movement movement_of(demo_context& ctx, const products::product& p,
                               const products::variant* v, std::int64_t before, std::int64_t after,
                               const char* reason, double days, const std::string& by) {
  products::movement m;
  m.id = ctx.new_id();
  m.organization_id = ctx.organization_id;
  m.product_id = p.id;
  if (v != nullptr) {
    m.variant_id = v->id;
    m.variant_name = v->name;
  }
  m.quantity_delta = after - before;
  m.stock_before = before;
  m.stock_after = after;
  m.reason = reason;
  if (!by.empty()) m.actor_user_id = by;
  m.created_at = stamp(ctx, days);
  return m;
}

}  // namespace

// Inserts the additions before the variant ranges, because two ranges name addition SKUs and
// find_id would otherwise miss them and skip those ranges.
void seed_product_variants(demo_context& ctx) {
  for (std::size_t i = 0; i < additions.size(); ++i) {
    const auto& l = additions[i];
    products::product p;
    p.id = ctx.new_id();
    p.organization_id = ctx.organization_id;
    p.name = l.name;
    p.sku = l.sku;
    p.description = l.description;
    p.category = l.category;
    p.unit_price_minor = l.price_kes * 100;
    p.stock_quantity = l.stock;
    p.availability = l.availability;
    p.image_placeholder = initials(l.name);
    // Additions are dated 40, 37, 34, 31 and 28 days back, in list order.
    p.created_at = p.updated_at = stamp(ctx, 40.0 - static_cast<double>(i) * 3);
    products::insert(ctx.db, p);
  }
  // Stock arrives with the variants and some of it sells or is counted again: the history a
  // movement list shows.
  const auto storekeeper = ctx.user_ids["achieng@savannahome.co.ke"];
  // Both people are looked up by email; an empty id leaves their movements without an actor.
  const auto owner = ctx.user_ids["wanjiru@savannahome.co.ke"];
  // Written oldest first, as they would have been.
  std::vector<products::movement> history;
  // n counts only the ranges whose product was found, and it drives both the listing date and the
  // pattern of sales.
  int n = 0;
  for (const auto& r : ranges()) {
    const auto id = find_id(ctx, r.product_sku);
    if (id.empty()) continue;
    auto p = *products::find(ctx.db, ctx.organization_id, id);
    // The first range found is listed 35 days back and each later one 2.5 days after it: 35, 32.5,
    // 30 and so on.
    const double listed = 35.0 - n * 2.5;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < r.variants.size(); ++i) {
      const auto& c = r.variants[i];
      products::variant v;
      v.id = ctx.new_id();
      v.organization_id = ctx.organization_id;
      v.product_id = p.id;
      v.position = static_cast<std::int64_t>(i);
      v.name = c.name;
      v.sku = c.sku;
      // The variant price is the override or the product's own price, taken in whole shillings and
      // then back to minor units. SH-KIT-003's 3 litres is 390000, and its 5 litres takes the
      // product's 490000.
      v.unit_price_minor = (c.price_kes != 0 ? c.price_kes : p.unit_price_minor / 100) * 100;
      v.stock_quantity = c.stock;
      v.created_at = v.updated_at = stamp(ctx, listed);
      products::insert_variant(ctx.db, v);
      sum += c.stock;
      // Delivered with a few more than now remain; the difference sold over the weeks since.
      const std::int64_t sold = (n + static_cast<int>(i)) % 3;
      // sold cycles through 0, 1, 2 with n + i. In the first range Sand sells none and Olive sells
      // one, so Olive starts at 3 and drops to 2 at 35 / 3 days back. A sold of 2 is recorded as
      // damaged in transit instead.
      history.push_back(movement_of(ctx, p, &v, 0, c.stock + sold, "initial stock", listed, owner));
      if (sold > 0)
        history.push_back(movement_of(ctx, p, &v, c.stock + sold, c.stock,
                                      sold == 1 ? "sold in the showroom" : "damaged in transit",
                                      listed / 3.0, storekeeper));
    }
    // The product's stock is replaced by the sum of its variants' stock, then saved.
    p.stock_quantity = sum;
    save(ctx.db, p);
    ++n;
  }
  // A recount and a sell-out on products without variants.
  for (const auto& [sku, before, after, reason, days] :
       {std::tuple{"SH-RUG-003", 2, 0, "sold out at the Karen pop-up", 12.0},
        std::tuple{"SH-BED-004", 3, 1, "stock count", 6.0},
        std::tuple{"SH-LMP-004", 1, 0, "last piece sold", 9.0},
        std::tuple{"SH-CHR-002", 20, 24, "delivery from the workshop", 4.0}}) {
    // Before and after come from the table, not from the product, and the product row is left
    // unchanged. Each after equals the stock that product was inserted with; SH-CHR-002, for
    // example, has 24.
    const auto id = find_id(ctx, sku);
    if (id.empty()) continue;
    const auto p = *products::find(ctx.db, ctx.organization_id, id);
    history.push_back(movement_of(ctx, p, nullptr, before, after, reason, days, storekeeper));
  }
  // Movements were gathered by range, not by time. Sorting on the timestamp strings puts them in
  // time order, and the stable sort keeps the variants of one range, which share a stamp, in
  // position order.
  std::stable_sort(history.begin(), history.end(),
                   [](const products::movement& a, const products::movement& b) {
                     return a.created_at < b.created_at;
                   });
  for (auto& m : history) products::add_movement(ctx.db, m);
}

// Adds count products, each with variants_each variants, to the organization with demo_slug, all
// in one transaction committed at the end. It returns 0 without writing when that organization is
// missing, and count otherwise.
int add_bulk_products(db::connection& db, std::int64_t now, int count, int variants_each,
                      std::uint64_t seed) {
  std::string org;
  {
    auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
    st.bind_all(demo_slug);
    if (!st.step()) return 0;
    org = st.text(0);
  }
  static constexpr std::array kinds{"Sofa",  "Armchair", "Bed Frame", "Rug",    "Floor Lamp",
                                    "Table", "Cushion",  "Throw",     "Basket", "Mirror",
                                    "Bowl",  "Pot",      "Mug Set",   "Shelf",  "Stool"};
  static constexpr std::array places{"Amboseli", "Naivasha", "Lamu",   "Tsavo",   "Meru",
                                     "Kilifi",   "Nyeri",    "Kisumu", "Malindi", "Nanyuki",
                                     "Eldoret",  "Kericho",  "Voi",    "Diani",   "Watamu"};
  static constexpr std::array colours{"Sand",   "Olive", "Charcoal", "Rust",
                                      "Indigo", "Cream", "Teak",     "Ebony"};
  std::mt19937_64 rng(seed);
  db::transaction tx(db);
  for (int i = 0; i < count; ++i) {
    products::product p;
    p.id = ids::seeded_id(rng);
    p.organization_id = org;
    // Names read like "Lamu Rug 100003". The trailing 100000 + i also forms the SKU, e.g.
    // BK-100003.
    p.name = std::string(places[rng() % places.size()]) + " " + kinds[rng() % kinds.size()] + " " +
             std::to_string(100000 + i);
    p.sku = "BK-" + std::to_string(100000 + i);
    p.category = "Bulk";
    // The price is 500 to 90499 KES, stored in minor units.
    p.unit_price_minor = static_cast<std::int64_t>(500 + rng() % 90000) * 100;
    // One draw in ten makes a product out_of_stock. Otherwise a second draw makes one in twenty of
    // the rest inactive, so about 4.5% end up inactive and 85.5% active.
    p.availability = rng() % 10 == 0 ? "out_of_stock" : rng() % 20 == 0 ? "inactive" : "active";
    p.image_placeholder = initials(p.name);
    // Dated 400 days back plus i seconds, so each product is one second newer than the one before.
    p.created_at = p.updated_at = iso_time_ms((now - 400 * 86400 + i) * 1000);
    products::insert(db, p);
    for (int k = 0; k < variants_each; ++k) {
      products::variant v;
      v.id = ids::seeded_id(rng);
      v.organization_id = org;
      v.product_id = p.id;
      v.position = k;
      // Colour names cycle through the eight, offset by the product index: product 3's second
      // variant (k = 1) is colours[4], Indigo.
      v.name =
          colours[(static_cast<std::size_t>(i) + static_cast<std::size_t>(k)) % colours.size()];
      // Variant SKUs append 1, 2 and so on to the product SKU, e.g. BK-100003-1.
      v.sku = *p.sku + "-" + std::to_string(k + 1);
      v.unit_price_minor = p.unit_price_minor;
      // Each variant holds 0 to 29 in stock and has the product's price.
      v.stock_quantity = static_cast<std::int64_t>(rng() % 30);
      v.created_at = v.updated_at = p.created_at;
      products::insert_variant(db, v);
    }
    // Called only when the product has variants, after all of them are inserted.
    if (variants_each > 0) products::resum(db, p.id);
  }
  tx.commit();
  return count;
}

}  // namespace corvel::seed
