// The demo shop's catalogues: the groups it shares with customers over WhatsApp, holding the
// products its orders are made of.
#include <string>
#include <vector>

#include "domains/catalogues/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

// One catalogue and its products, listed by SKU.
struct shelf {
  const char* name;
  const char* description;
  const char* status;
  double days_ago;
  std::vector<const char*> skus;  // in the order shown
};

// Built once on first call and then shared by every later call.
const std::vector<shelf>& shelves() {
  static const std::vector<shelf> all{
      {"Living Room Essentials",
       "Sofas, a coffee table, a rug and the lamp and throws that finish the room.",
       "active",
       90,
       {"SH-SOF-001", "SH-SOF-002", "SH-SOF-003", "SH-TBL-002", "SH-RUG-001", "SH-LMP-001",
        "SH-TXT-003", "SH-TXT-001"}},
      {"Bedroom Comfort",
       "Beds, sheets and the quiet things around them.",
       "active",
       75,
       {"SH-BED-001", "SH-BED-004", "SH-BED-002", "SH-BED-003", "SH-TXT-002", "SH-LMP-002"}},
      {"Kitchen & Dining",
       "For the table and the jiko: stoneware, wood, enamel and cast iron.",
       "active",
       60,
       {"SH-TBL-001", "SH-CHR-002", "SH-KIT-001", "SH-KIT-002", "SH-KIT-003", "SH-KIT-004",
        "SH-KIT-006", "SH-TXT-004"}},
      {"Festive Season Gifts",
       "Small pieces that travel well, for December. Not shared yet.",
       "draft",
       8,
       {"SH-DEC-002", "SH-DEC-003", "SH-BSK-002", "SH-KIT-002"}},
  };
  return all;
}

// The moment some days before the seed ran, in the form the service writes.
std::string stamp(const demo_context& ctx, double days) {
  // Truncates rather than rounds. For example, 90 days gives now − 7,776,000 s, times 1000 for
  // milliseconds.
  return iso_time_ms((ctx.now - static_cast<std::int64_t>(days * 86400.0)) * 1000);
}

}  // namespace

// Needs the products seeded first. A SKU with no product in this organization is skipped without
// error. SH-KIT-002 appears in two catalogues and becomes a member of both.
void seed_catalogues(demo_context& ctx) {
  for (const auto& s : shelves()) {
    catalogues::catalogue c;
    c.id = ctx.new_id();
    c.organization_id = ctx.organization_id;
    c.name = s.name;
    c.description = s.description;
    c.status = s.status;
    c.created_at = c.updated_at = stamp(ctx, s.days_ago);
    catalogues::insert(ctx.db, c);
    std::vector<std::string> members;
    for (const auto* sku : s.skus) {
      auto st = ctx.db.prepare("SELECT id FROM products WHERE organization_id = ?1 AND sku = ?2");
      st.bind_all(ctx.organization_id, sku);
      if (st.step()) members.push_back(st.text(0));
    }
    // Members keep the order of the shelf's SKUs, minus any that were not found, and are dated
    // with the catalogue's creation time.
    catalogues::set_members(ctx.db, c.id, members, c.created_at);
  }
}

}  // namespace corvel::seed
