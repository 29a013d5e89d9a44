// The organization, its built-in roles and its team.
#include "auth/passwords.hpp"
#include "domains/auth/repository.hpp"
#include "domains/roles/repository.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {

// Fills ctx.organization_id and ctx.role_ids, and fills ctx.user_ids and ctx.membership_ids keyed
// by email, which the order and product seeding read.
void seed_organization(demo_context& ctx) {
  ctx.organization_id = ctx.new_id();
  accounts::insert_organization(ctx.db, ctx.organization_id, demo_organization_name, demo_slug,
                                ctx.days_ago(545));
  ctx.role_ids = roles::create_system_roles(ctx.db, ctx.organization_id, ctx.days_ago(545),
                                            [&] { return ctx.new_id(); });
  // Everyone shares the demo password, so it is hashed once.
  const auto password_hash =
      auth::hash_password(ctx.config.demo_password, ctx.config.password_cost);
  for (const auto& m : demo_members()) {
    const auto user_id = ctx.new_id();
    const auto membership_id = ctx.new_id();
    // Each member joined the given number of days back plus 0.37 of a day.
    const auto joined = ctx.days_ago(m.joined_days_ago + 0.37);
    // Invited members get a user row without a password hash; everyone else gets the shared hash.
    const bool has_password = std::string_view(m.status) != "invited";
    accounts::insert_user(ctx.db, user_id, m.email, m.first_name, m.last_name,
                          has_password ? std::optional(password_hash) : std::nullopt, joined);
    accounts::insert_membership(ctx.db, membership_id, ctx.organization_id, user_id,
                                ctx.role_ids.at(m.role_type), m.status, joined);
    // Later steps find people by email, e.g. the first demo member as the creator of each order
    // seed_orders writes.
    ctx.user_ids[m.email] = user_id;
    ctx.membership_ids[m.email] = membership_id;
  }
}

}  // namespace corvel::seed
