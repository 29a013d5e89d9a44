// The team as people see it on the member pages: phones, departments and job titles, who
// works which task, one invitation still waiting and one role the owner made.
#include <array>

#include "auth/permissions.hpp"
#include "auth/tokens.hpp"
#include "domains/invitations/repository.hpp"
#include "domains/roles/repository.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {
namespace {

// Contact and role details for one member. An empty phone string is written as is, not skipped.
struct profile {
  const char* email;
  const char* phone;
  const char* department;
  const char* job_title;
};

// clang-format off
constexpr std::array profiles{
    profile{"wanjiru@savannahome.co.ke", "+254 712 340 118", "Management", "Founder & Managing Director"},
    profile{"otieno@savannahome.co.ke", "+254 722 504 291", "Operations", "Operations Administrator"},
    profile{"achieng@savannahome.co.ke", "+254 733 118 602", "Customer Support", "Support Team Lead"},
    profile{"kiprono@savannahome.co.ke", "+254 701 225 473", "Sales", "Sales Agent"},
    profile{"njeri@savannahome.co.ke", "+254 745 660 019", "Finance", "Accounts Assistant"},
    profile{"amina@savannahome.co.ke", "+254 710 982 334", "Customer Support", "Support Agent"},
    profile{"baraka@savannahome.co.ke", "+254 728 431 775", "Logistics", "Delivery Coordinator"},
    profile{"wairimu@savannahome.co.ke", "+254 757 090 246", "Customer Support", "Support Agent"},
    profile{"chebet@savannahome.co.ke", "+254 790 314 858", "Sales", "Sales Agent"},
    profile{"juma@savannahome.co.ke", "+254 768 207 941", "Logistics", "Showroom Assistant"},
    profile{"fatuma@savannahome.co.ke", "", "Sales", "Sales Agent"},
};

// The declared size has to equal the number of keys listed, currently 16, because the loop below
// copies every element into the role's permissions.
constexpr std::array<const char*, 16> sales_lead_keys{
    "dashboard.view", "inbox.view", "inbox.reply", "inbox.assign",
    "customers.view", "customers.create", "customers.edit", "customers.assign",
    "orders.view", "orders.create", "orders.edit", "products.view", "catalogues.view",
    "analytics.view", "team.view", "roles.view"};
// clang-format on

}  // namespace

// This needs the memberships, users, roles and tasks already seeded: it updates memberships and
// tasks, and it reads ctx.membership_ids, ctx.user_ids and ctx.role_ids.
void seed_team_details(demo_context& ctx) {
  for (const auto& p : profiles) {
    // Profiles whose e-mail has no membership in this organization are skipped without an error.
    auto found = ctx.membership_ids.find(p.email);
    if (found == ctx.membership_ids.end()) continue;
    // The membership id is bound first as ?1, then phone, department and job title as ?2 to ?4.
    ctx.db
        .prepare("UPDATE memberships SET phone = ?2, department = ?3, job_title = ?4 WHERE id = ?1")
        .bind_all(found->second, p.phone, p.department, p.job_title)
        .run();
  }

  // Each task is worked by whoever wrote it down, so the member pages count real work.
  ctx.db
      .prepare(R"sql(
        UPDATE tasks SET assigned_membership_id =
          (SELECT m.id FROM memberships m
           WHERE m.organization_id = tasks.organization_id AND m.user_id = tasks.created_by_user_id)
        WHERE organization_id = ?1 AND assigned_membership_id IS NULL)sql")
      .bind_all(ctx.organization_id)
      .run();

  // A custom role holding the permission keys above.
  roles::role sales_lead;
  sales_lead.id = ctx.new_id();
  sales_lead.name = "Sales Lead";
  sales_lead.description = "Works customers and orders end to end, with the inbox and reports.";
  sales_lead.role_type = "custom";
  // Each key becomes its own permission string, in list order.
  for (const auto* key : sales_lead_keys) sales_lead.permissions.emplace_back(key);
  sales_lead.created_at = ctx.days_ago(40);
  roles::insert_role(ctx.db, ctx.organization_id, sales_lead);

  // Nobody ever saw this link: the token is thrown away, and a resend makes one to share.
  invitations::invitation pending;
  pending.id = ctx.new_id();
  pending.organization_id = ctx.organization_id;
  pending.email = "zawadi.kariuki@savannahome.co.ke";
  // The invitation offers the seeded "agent" role; at() needs that key to exist.
  pending.role_id = ctx.role_ids.at("agent");
  pending.department = "Customer Support";
  pending.message = "Karibu! You will be helping Achieng's team on the WhatsApp inbox.";
  pending.invited_by_user_id = ctx.user_ids.at("wanjiru@savannahome.co.ke");
  pending.created_at = ctx.days_ago(2);
  // The deadline counts from the moment the invitation was created, two days back, in the same
  // seconds as ctx.now. So the link has invitation_ttl minus two days left. If the TTL is under
  // two days, it has already expired.
  pending.expires_at = ctx.now - 2 * 86400 + ctx.config.invitation_ttl;
  // Only the hash of a freshly made token is stored. The token itself goes out of scope right
  // here.
  invitations::insert(ctx.db, pending, auth::token_hash(auth::new_token()));
}

}  // namespace corvel::seed
