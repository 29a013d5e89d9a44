// A believable history of the demo organization's audit trail: team changes, settings,
// commerce and a few security events, over the eighteen months the business has used Corvel.
#include <cmath>

#include "domains/audit/audit.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {
namespace {

using audit::severity;
using nlohmann::json;

// One fixed entry of the history. seed_audit_history turns it into an audit::event, giving it a
// time from days_ago and an entity id by the rules there.
struct past_event {
  double days_ago;
  // A non-null actor must be a key of ctx.user_ids, because seed_audit_history looks it up with
  // .at, which throws std::out_of_range on a miss.
  const char* actor;  // e-mail of the acting member; null for the service itself
  const char* action;
  const char* entity_type;
  // Values like "order:SH-1042" match none of the named cases, so they fall through to named_ids
  // and share one id across events.
  const char* entity;  // e-mail of a member, "org", "role:<type>", or null for a new id
  const char* label;
  const char* summary;
  // Each element must have at least three entries, since seed_audit_history reads c[0], c[1] and
  // c[2]; an empty array adds no changes.
  json changes;  // [[field, before, after], ...]
  json metadata;
  severity level;
};

// These e-mails serve as keys into ctx.user_ids (actors) and ctx.membership_ids (entities), and
// into demo_members() for display names.
const char* const wanjiru = "wanjiru@savannahome.co.ke";
const char* const otieno = "otieno@savannahome.co.ke";
const char* const achieng = "achieng@savannahome.co.ke";
const char* const kiprono = "kiprono@savannahome.co.ke";
const char* const njeri = "njeri@savannahome.co.ke";
const char* const amina = "amina@savannahome.co.ke";
const char* const baraka = "baraka@savannahome.co.ke";
const char* const chebet = "chebet@savannahome.co.ke";
const char* const juma = "juma@savannahome.co.ke";

// clang-format off
std::vector<past_event> history() {
  // none is for changes, where an empty array makes the copy loop add nothing; empty is for
  // metadata.
  const auto none = json::array();
  const auto empty = json::object();
  // Entries run from oldest (544.9 days) to newest (0.2 days), but each event's time comes from
  // its own days_ago, not from its place in the list.
  return {
      {544.9, wanjiru, "organization.created", "organization_settings", "org",
       "Savanna Home & Living",
       "Wanjiru Kamau created the workspace Savanna Home & Living.", none,
       {{"organization_slug", "savanna-home"}}, severity::info},
      {512.6, wanjiru, "invitation.created", "invitation", nullptr, "otieno@savannahome.co.ke",
       "Wanjiru Kamau invited otieno@savannahome.co.ke as Administrator.", none,
       {{"role", "Administrator"}}, severity::info},
      {470.3, otieno, "team_member.role_changed", "team_member", achieng, "Achieng Atieno",
       "Otieno Odhiambo changed Achieng Atieno's role from Agent to Manager.",
       {{"role", "Agent", "Manager"}}, empty, severity::warning},
      {58.4, otieno, "role.permissions_updated", "role", "role:manager", "Manager",
       "Otieno Odhiambo let the Manager role export orders and customers.",
       {{"permissions.added", nullptr, {"orders.export", "customers.export"}}}, empty,
       severity::warning},
      {52.7, wanjiru, "organization_settings.updated", "organization_settings", "org",
       "Savanna Home & Living", "Wanjiru Kamau extended Saturday business hours.",
       {{"business_hours.saturday", "09:00-13:00", "09:00-16:00"}}, empty, severity::info},
      {47.5, achieng, "workflow_settings.updated", "workflow_settings", nullptr,
       "Workflow settings",
       "Achieng Atieno turned on round-robin assignment of new conversations.",
       {{"auto_assign", false, true}, {"assignment_strategy", "manual", "round_robin"}}, empty,
       severity::info},
      {44.2, nullptr, "auth.sign_in_locked", "team_member", chebet, "Chebet Langat",
       "Sign-in for Chebet Langat was locked after 5 failed attempts.", none,
       {{"failed_attempts", 5}, {"window_seconds", 900}}, severity::warning},
      {44.1, otieno, "team_member.suspended", "team_member", chebet, "Chebet Langat",
       "Otieno Odhiambo suspended Chebet Langat.", {{"status", "active", "suspended"}},
       {{"reason", "Repeated failed sign-ins from an unknown device"}}, severity::warning},
      {40.6, otieno, "team_member.password_reset", "team_member", kiprono, "Kiprono Kibet",
       "Otieno Odhiambo reset Kiprono Kibet's password.",
       {{"password", "previous password", "temporary password"}}, empty, severity::warning},
      {36.3, kiprono, "customer.created", "customer", nullptr, "Mary Wambui",
       "Kiprono Kibet added the customer Mary Wambui.", none, {{"source", "whatsapp"}},
       severity::info},
      {33.4, kiprono, "order.created", "order", "order:SH-1042", "SH-1042",
       "Kiprono Kibet created order SH-1042 for Mary Wambui.", none,
       {{"total", 18500}, {"currency", "KES"}, {"items", 2}}, severity::info},
      {33.2, amina, "order.payment_updated", "order", "order:SH-1042", "SH-1042",
       "Amina Hassan marked order SH-1042 as paid by M-Pesa.",
       {{"payment_status", "pending", "paid"}},
       {{"method", "mpesa"}, {"mpesa_receipt", "SGH4K2L9QZ"}}, severity::info},
      {30.5, achieng, "product.updated", "product", nullptr, "Kikoi Throw Blanket - Sunset",
       "Achieng Atieno raised the price of Kikoi Throw Blanket - Sunset.",
       {{"price", 3200, 3500}}, {{"currency", "KES"}}, severity::info},
      {27.3, achieng, "broadcast.sent", "broadcast", nullptr, "Mashujaa Day Sale",
       "Achieng Atieno sent the broadcast Mashujaa Day Sale to 1,240 customers.", none,
       {{"recipients", 1240}, {"template", "mashujaa_day_sale"}}, severity::info},
      {25.6, otieno, "whatsapp_connection.token_updated", "organization_settings", "org",
       "WhatsApp +254 709 410 220",
       "Otieno Odhiambo replaced the WhatsApp connection's access token.",
       {{"access_token", "previous token", "new token"}},
       {{"phone_number_id", "109876543210123"}, {"access_token", "new token"}}, severity::critical},
      {21.4, baraka, "ticket.resolved", "ticket", nullptr, "Delivery to Nakuru delayed",
       "Baraka Mutua resolved the ticket Delivery to Nakuru delayed.",
       {{"status", "open", "resolved"}}, empty, severity::info},
      {18.2, wanjiru, "team_member.deactivated", "team_member", juma, "Juma Omondi",
       "Wanjiru Kamau deactivated Juma Omondi and moved his work to Amina Hassan.",
       {{"status", "active", "deactivated"}},
       {{"conversations_transferred", 14}, {"tickets_transferred", 3},
        {"transferred_to", "Amina Hassan"}},
       severity::warning},
      {15.5, achieng, "template.created", "template", nullptr, "order_ready_for_pickup",
       "Achieng Atieno created the template order_ready_for_pickup.", none,
       {{"language", "en"}, {"category", "utility"}}, severity::info},
      {12.3, achieng, "segment.created", "segment", nullptr, "Nairobi repeat buyers",
       "Achieng Atieno created the segment Nairobi repeat buyers.", none,
       {{"rules", 2}}, severity::info},
      {10.6, otieno, "role.deleted", "role", nullptr, "Seasonal Helper",
       "Otieno Odhiambo deleted the custom role Seasonal Helper.", none, empty, severity::warning},
      {8.4, wanjiru, "customer.deleted", "customer", nullptr, "Test Customer",
       "Wanjiru Kamau deleted the customer Test Customer.", none,
       {{"orders", 0}, {"conversations", 1}}, severity::critical},
      {6.3, kiprono, "order.cancelled", "order", nullptr, "SH-1067",
       "Kiprono Kibet cancelled order SH-1067 at the customer's request.",
       {{"status", "confirmed", "cancelled"}}, {{"reason", "Customer changed their mind"}},
       severity::warning},
      {5.5, njeri, "user_preferences.updated", "user_preferences", njeri, "Njeri Mwangi",
       "Njeri Mwangi switched to the dark colour scheme.", {{"color_scheme", "system", "dark"}},
       empty, severity::info},
      {4.1, nullptr, "auth.refresh_token_reused", "team_member", baraka, "Baraka Mutua",
       "A refresh token of Baraka Mutua was presented twice; that sign-in was ended.", none,
       {{"origin", "corvel://localhost"}}, severity::critical},
      {3.0, otieno, "invitation.created", "invitation", nullptr, "fatuma@savannahome.co.ke",
       "Otieno Odhiambo invited fatuma@savannahome.co.ke as Agent.", none, {{"role", "Agent"}},
       severity::info},
      {2.4, achieng, "catalogue.updated", "catalogue", nullptr, "Living Room Essentials",
       "Achieng Atieno added 4 products to the catalogue Living Room Essentials.", none,
       {{"products_added", 4}}, severity::info},
      {1.3, wanjiru, "organization_settings.updated", "organization_settings", "org",
       "Savanna Home & Living", "Wanjiru Kamau changed the support email address.",
       {{"support_email", "info@savannahome.co.ke", "help@savannahome.co.ke"}}, empty,
       severity::info},
      {0.2, kiprono, "auth.signed_in", "team_member", kiprono, "Kiprono Kibet",
       "Kiprono Kibet signed in.", none, {{"remember_me", true}, {"origin", "corvel://localhost"}},
       severity::info},
  };
}
// clang-format on

std::string display_name(const std::string& email) {
  // A linear search of the team for a display name. An e-mail that matches no member is returned
  // unchanged as its own label.
  for (const auto& m : demo_members())
    if (email == m.email) return std::string(m.first_name) + " " + m.last_name;
  return email;
}

}  // namespace

// The checks run in a fixed order, and the first match wins. A null entity gets a fresh id. "org"
// gets the organization. "role:<type>" gets that role. A member's e-mail gets their membership.
// Anything else gets an id that is minted once and then reused.
void seed_audit_history(demo_context& ctx) {
  // For example, "order:SH-1042" is the entity of order.created at 33.4 days and of
  // order.payment_updated at 33.2 days; both events get the one id minted the first time.
  std::map<std::string, std::string> named_ids;  // the same record across several events
  for (const auto& e : history()) {
    std::string entity_id;
    // A null entity becomes the empty string, so it takes the first branch and gets a new id for
    // every event, even events with the same label.
    const std::string entity = e.entity != nullptr ? e.entity : "";
    // Member e-mails are tested before named_ids. Njeri's preferences event therefore points at
    // her membership. "role:manager".substr(5) gives "manager", which must exist in role_ids or
    // .at throws.
    if (entity.empty())
      entity_id = ctx.new_id();
    else if (entity == "org")
      entity_id = ctx.organization_id;
    else if (entity.starts_with("role:"))
      entity_id = ctx.role_ids.at(entity.substr(5));
    else if (ctx.membership_ids.contains(entity))
      entity_id = ctx.membership_ids.at(entity);
    else {
      // try_emplace inserts an empty string only when the key is absent, and added says whether
      // this call must mint the id.
      auto [it, added] = named_ids.try_emplace(entity);
      if (added) it->second = ctx.new_id();
      entity_id = it->second;
    }

    // by stays empty for events without an actor, such as the sign-in lock and the reused refresh
    // token, which the service itself records.
    audit::event event{.organization_id = ctx.organization_id,
                       .by = {},
                       .action = e.action,
                       .entity_type = e.entity_type,
                       .entity_id = entity_id,
                       .entity_label = e.label,
                       .summary = e.summary,
                       .metadata = e.metadata,
                       .level = e.level};
    // The actor carries both the user id and the name from demo_members(), for example "Otieno
    // Odhiambo".
    if (e.actor != nullptr) event.by = {ctx.user_ids.at(e.actor), display_name(e.actor)};
    // Each change is a field, a before and an after. The workflow settings event, for example,
    // adds two changes: auto_assign and assignment_strategy.
    for (const auto& c : e.changes) event.changes.push_back({c[0], c[1], c[2]});
    // The days become rounded seconds before the seed's time, then milliseconds. For example, 44.2
    // days × 86400 = 3,818,880 s, so the event falls at (now − 3,818,880) × 1000 ms.
    const auto when_ms =
        (ctx.now - static_cast<std::int64_t>(std::llround(e.days_ago * 86400))) * 1000;
    // Writes through the part's transaction, so the history is committed together with the rest of
    // this part.
    audit::record(ctx.tx, when_ms, event);
  }
}

}  // namespace corvel::seed
