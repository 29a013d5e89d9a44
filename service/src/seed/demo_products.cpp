// The demo shop's catalogue: what a Nairobi home-goods shop sells over WhatsApp, priced in KES.
#include <array>
#include <string>

#include "domains/products/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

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
  std::string out{name[0]};
  const auto blank = name.find(' ');
  if (blank != std::string::npos && blank + 1 < name.size()) out += name[blank + 1];
  return out;
}

}  // namespace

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
    p.unit_price_minor = l.price_kes * 100;
    p.stock_quantity = l.stock;
    p.availability = l.availability;
    p.image_placeholder = initials(l.name);
    p.created_at = p.updated_at =
        iso_time_ms((ctx.now - static_cast<std::int64_t>((240 - i) * 86400)) * 1000);
    products::insert(ctx.db, p);
  }
}

}  // namespace corvel::seed
