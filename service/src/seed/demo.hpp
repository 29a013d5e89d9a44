#pragma once
// The demo organization, Savanna Home & Living: generated from a fixed seed, so every demo
// database holds the same records, and added once per database.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "settings.hpp"
#include "util/secret_box.hpp"

namespace corvel::seed {

inline constexpr const char* demo_slug = "savanna-home";
inline constexpr const char* demo_organization_name = "Savanna Home & Living";

struct demo_member {
  const char* first_name;
  const char* last_name;
  const char* email;
  const char* role_type;
  const char* status;
  int joined_days_ago;
};

// Everyone in the demo team; the first five hold one built-in role each.
const std::vector<demo_member>& demo_members();

// What each part of the seed can rely on: the organization, its people and a generator of
// its own.
struct demo_context {
  db::connection& db;
  db::transaction& tx;  // the part's transaction, for audit events
  const settings& config;
  std::int64_t now;
  std::mt19937_64 rng;
  std::string organization_id;
  std::map<std::string, std::string> role_ids;        // by role type
  std::map<std::string, std::string> membership_ids;  // by e-mail
  std::map<std::string, std::string> user_ids;        // by e-mail
  // Seals the demo's provider token; null: a box on the settings' key (secret.key beside the
  // database, or CORVEL_SECRET_KEY).
  secret_box* secrets = nullptr;

  std::string new_id();
  // An ISO time the given number of days (and minutes) before the seed ran.
  [[nodiscard]] std::string days_ago(double days) const;
};

// Adds each part of the demo that this database does not hold yet, each part in one
// transaction. Returns false (and says why on stderr) when the demo slug belongs to an
// organization the seed did not create.
bool seed_demo(db::connection& db, const settings& config, std::int64_t now,
               secret_box* secrets = nullptr);

// The parts, in order. Each later domain adds one function here.
void seed_organization(demo_context& ctx);
void seed_audit_history(demo_context& ctx);
void seed_customers(demo_context& ctx);
void seed_conversations(demo_context& ctx);
void seed_tickets(demo_context& ctx);
void seed_tasks(demo_context& ctx);
void seed_products(demo_context& ctx);
void seed_orders(demo_context& ctx);
// Variants, more of the range and stock history; after the orders, which were made from the
// products as first listed.
void seed_product_variants(demo_context& ctx);
void seed_catalogues(demo_context& ctx);
void seed_templates(demo_context& ctx);
void seed_segments_and_automations(demo_context& ctx);
// Member profiles, task assignees, a pending invitation and a custom role.
void seed_team_details(demo_context& ctx);
void seed_settings(demo_context& ctx);
// One active test connection on the simulated provider, its templates synchronised.
void seed_whatsapp(demo_context& ctx);

// Adds `count` more generated customers to the demo organization in one transaction (for
// benchmarks of large lists); returns how many were added, 0 without a demo organization.
int add_bulk_customers(db::connection& db, std::int64_t now, int count, std::uint64_t seed);
// The same for tickets: `count` more for the demo organization's customers and agents, numbered
// after the demo's own.
int add_bulk_tickets(db::connection& db, std::int64_t now, int count, std::uint64_t seed);

// The same for orders: `count` more for the demo organization's customers, from its
// catalogue, created over the two years before the demo's own orders.
int add_bulk_orders(db::connection& db, std::int64_t now, int count, std::uint64_t seed);

// The same for products: `count` more for the demo organization, each with
// `variants_each` variants in colours and sizes, with SKUs of their own.
int add_bulk_products(db::connection& db, std::int64_t now, int count, int variants_each,
                      std::uint64_t seed);

}  // namespace corvel::seed
