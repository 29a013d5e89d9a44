/*
 * Seeds a demo organization in named parts that run in a fixed order, each at most once per
 * database. seed_demo skips any part already recorded in seed_runs and runs each remaining part in
 * its own transaction, recording the name in that same transaction. Each part gets a fresh context
 * whose random generator is seeded from a fixed value mixed with the part's name, so its random
 * sequence does not depend on which other parts ran. Later parts do not receive state from earlier
 * ones; they read the organization, role and member ids back from the database.
 */
#include "seed/demo.hpp"

#include <cmath>
#include <iostream>

#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::seed {
namespace {

constexpr std::uint64_t demo_seed = 0x5A7A'2026'C0DE'0001ULL;

// A byte-wise xor-then-multiply hash that gives each part name its own seed offset, so appending a
// part leaves the others' generators unchanged.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// The name is what seed_runs records; run performs the part's inserts through the context.
struct part {
  const char* name;
  void (*run)(demo_context&);
};

// Append new parts at the end: a part's name is recorded once it ran, so existing demo
// databases pick up only what is new.
const std::vector<part>& parts() {
  // One part per line, in the order they run.
  // clang-format off
  static const std::vector<part> all{
      {"organization", seed_organization},
      {"audit-history", seed_audit_history},
      {"customers", seed_customers},
      {"conversations", seed_conversations},
      {"tickets", seed_tickets},
      {"tasks", seed_tasks},
      {"products", seed_products},
      {"orders", seed_orders},
      {"product-variants", seed_product_variants},
      {"catalogues", seed_catalogues},
      {"templates", seed_templates},
      {"segments-and-automations", seed_segments_and_automations},
      {"team-details", seed_team_details},
      {"settings", seed_settings},
      {"whatsapp", seed_whatsapp},
  };
  // clang-format on
  return all;
}

bool part_done(db::connection& db, const char* name) {
  // Any row with the name counts as done. seed_demo writes that row in the same transaction as the
  // part's data, so a name is present only if that part committed.
  auto st = db.prepare("SELECT 1 FROM seed_runs WHERE name = ?1");
  st.bind_all(name);
  return st.step();
}

// Fills in the organization and its people for parts that come after the first.
void load_context(demo_context& ctx) {
  {
    auto st = ctx.db.prepare("SELECT id FROM organizations WHERE slug = ?1");
    st.bind_all(demo_slug);
    // Before the first part has run, no organization exists and organization_id stays empty, so
    // the queries below match nothing.
    if (st.step()) ctx.organization_id = st.text(0);
  }
  auto roles = ctx.db.prepare(
      "SELECT role_type, id FROM roles WHERE organization_id = ?1 AND is_system = 1");
  roles.bind_all(ctx.organization_id);
  while (roles.step()) ctx.role_ids[roles.text(0)] = roles.text(1);
  auto members = ctx.db.prepare(
      "SELECT u.email, m.id, u.id FROM memberships m JOIN users u ON u.id = m.user_id "
      "WHERE m.organization_id = ?1");
  members.bind_all(ctx.organization_id);
  while (members.step()) {
    // Both maps are keyed by e-mail, so parts find members by the addresses listed in
    // demo_members.
    ctx.membership_ids[members.text(0)] = members.text(1);
    ctx.user_ids[members.text(0)] = members.text(2);
  }
}

}  // namespace

const std::vector<demo_member>& demo_members() {
  // Order matters: main prints the first entry as the sign-in and the next four with their roles.
  // The entries cover the statuses active, suspended, deactivated and invited.
  static const std::vector<demo_member> members{
      {"Wanjiru", "Kamau", "wanjiru@savannahome.co.ke", "owner", "active", 540},
      {"Otieno", "Odhiambo", "otieno@savannahome.co.ke", "administrator", "active", 512},
      {"Achieng", "Atieno", "achieng@savannahome.co.ke", "manager", "active", 468},
      {"Kiprono", "Kibet", "kiprono@savannahome.co.ke", "agent", "active", 401},
      {"Njeri", "Mwangi", "njeri@savannahome.co.ke", "viewer", "active", 296},
      {"Amina", "Hassan", "amina@savannahome.co.ke", "agent", "active", 263},
      {"Baraka", "Mutua", "baraka@savannahome.co.ke", "agent", "active", 187},
      {"Wairimu", "Njoroge", "wairimu@savannahome.co.ke", "agent", "active", 94},
      {"Chebet", "Langat", "chebet@savannahome.co.ke", "agent", "suspended", 215},
      {"Juma", "Omondi", "juma@savannahome.co.ke", "agent", "deactivated", 333},
      {"Fatuma", "Ali", "fatuma@savannahome.co.ke", "agent", "invited", 3},
  };
  return members;
}

std::string demo_context::new_id() { return ids::seeded_id(rng); }

std::string demo_context::days_ago(double days) const {
  // The offset is rounded to whole seconds: days_ago(1.5) is now − 129,600.
  return iso_time(now - static_cast<std::int64_t>(std::llround(days * 86400.0)));
}

bool seed_demo(db::connection& db, const settings& config, std::int64_t now, secret_box* secrets) {
  for (const auto& p : parts()) {
    // Parts already recorded are skipped, so a later start adds only the parts appended to the
    // list since.
    if (part_done(db, p.name)) continue;
    db::transaction tx(db);
    // XOR with the name's hash gives each part's generator its own starting state, fixed across
    // runs.
    demo_context ctx{db, tx, config, now, std::mt19937_64(demo_seed ^ fnv1a(p.name)),
                     {}, {}, {},     {},  secrets};
    // Loaded inside this part's transaction, so it sees rows committed by earlier parts in the
    // same call.
    load_context(ctx);
    // An organization with the demo slug that exists before the organization part has run was not
    // made by the seed. Since organization is the first part, nothing has been seeded in this call
    // when this refusal happens.
    if (std::string_view(p.name) == "organization" && !ctx.organization_id.empty()) {
      std::cerr << "corvel-crm-service: the slug " << demo_slug
                << " belongs to an organization the demo seed did not create; not seeding\n";
      return false;
    }
    p.run(ctx);
    // The record is written inside the part's transaction, so the data and its record commit
    // together.
    db.prepare("INSERT INTO seed_runs (name, applied_at) VALUES (?1, ?2)")
        .bind_all(p.name, iso_time(now))
        .run();
    tx.commit();
  }
  // Also returns true when every part had already been done.
  return true;
}

}  // namespace corvel::seed
