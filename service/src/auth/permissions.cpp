/*
 * Holds the fixed permission catalogue and the five built-in role templates, and derives each
 * built-in role's grants from them. The catalogue's array order is what callers see as catalogue
 * order: system_role_permissions emits keys in that order and catalogue_position reports it. Role
 * grants are rules over the catalogue, not stored lists. Owners get every key, administrators all
 * but an exclusion list, managers and agents an explicit allow-list, and viewers pass a suffix
 * test. An allow-list entry missing from the catalogue is therefore never emitted.
 */
#include "auth/permissions.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace corvel::auth {
namespace {

// Order matters: it fixes the order of catalogue(), of every derived role list and of
// role_permissions after sorting. Inserting a key shifts the position of every key after it. The
// first field is the display area and the second the key that caller::can compares against.
constexpr std::array<permission, 99> keys{{
    {"Dashboard", "dashboard.view"},
    {"Dashboard", "dashboard.view_team_metrics"},
    {"Inbox", "inbox.view"},
    {"Inbox", "inbox.reply"},
    {"Inbox", "inbox.assign"},
    {"Inbox", "inbox.resolve"},
    {"Inbox", "inbox.create_ticket"},
    {"Customers", "customers.view"},
    {"Customers", "customers.create"},
    {"Customers", "customers.edit"},
    {"Customers", "customers.delete"},
    {"Customers", "customers.archive"},
    {"Customers", "customers.assign"},
    {"Customers", "customers.export"},
    {"Orders", "orders.view"},
    {"Orders", "orders.create"},
    {"Orders", "orders.edit"},
    {"Orders", "orders.cancel"},
    {"Orders", "orders.update_payment"},
    {"Orders", "orders.update_fulfillment"},
    {"Orders", "orders.assign"},
    {"Orders", "orders.delete"},
    {"Orders", "orders.export"},
    {"Tasks", "tasks.read"},
    {"Tasks", "tasks.create"},
    {"Tasks", "tasks.update"},
    {"Tasks", "tasks.assign"},
    {"Tasks", "tasks.complete"},
    {"Tasks", "tasks.delete"},
    {"Products", "products.view"},
    {"Products", "products.create"},
    {"Products", "products.edit"},
    {"Products", "products.update_stock"},
    {"Products", "products.archive"},
    {"Products", "products.delete"},
    {"Catalogues", "catalogues.view"},
    {"Catalogues", "catalogues.create"},
    {"Catalogues", "catalogues.edit"},
    {"Catalogues", "catalogues.archive"},
    {"Catalogues", "catalogues.delete"},
    {"Broadcasts", "broadcasts.view"},
    {"Broadcasts", "broadcasts.create"},
    {"Broadcasts", "broadcasts.edit"},
    {"Broadcasts", "broadcasts.send"},
    {"Broadcasts", "broadcasts.schedule"},
    {"Broadcasts", "broadcasts.pause"},
    {"Broadcasts", "broadcasts.cancel"},
    {"Broadcasts", "broadcasts.delete"},
    {"Templates", "templates.view"},
    {"Templates", "templates.create"},
    {"Templates", "templates.edit"},
    {"Templates", "templates.archive"},
    {"Templates", "templates.delete"},
    {"Segments", "segments.view"},
    {"Segments", "segments.create"},
    {"Segments", "segments.edit"},
    {"Segments", "segments.delete"},
    {"Tickets", "tickets.view"},
    {"Tickets", "tickets.create"},
    {"Tickets", "tickets.edit"},
    {"Tickets", "tickets.assign"},
    {"Tickets", "tickets.resolve"},
    {"Tickets", "tickets.close"},
    {"Tickets", "tickets.reopen"},
    {"Tickets", "tickets.delete"},
    {"Automations", "automations.read"},
    {"Automations", "automations.create"},
    {"Automations", "automations.update"},
    {"Automations", "automations.enable"},
    {"Automations", "automations.execute"},
    {"Automations", "automations.view_history"},
    {"AI Copilot", "copilot.use"},
    {"AI Copilot", "copilot.manage"},
    {"Analytics", "analytics.view"},
    {"Analytics", "analytics.export"},
    {"Team", "team.view"},
    {"Team", "team.invite"},
    {"Team", "team.edit"},
    {"Team", "team.change_role"},
    {"Team", "team.suspend"},
    {"Team", "team.deactivate"},
    {"Team", "team.transfer_assignments"},
    {"Team", "team.manage"},
    {"Roles", "roles.view"},
    {"Roles", "roles.create"},
    {"Roles", "roles.edit"},
    {"Roles", "roles.delete"},
    {"Roles", "roles.manage_permissions"},
    {"Roles", "roles.manage"},
    {"Settings", "settings.view"},
    {"Settings", "settings.manage_general"},
    {"Settings", "settings.manage_workflows"},
    {"Settings", "settings.manage_notifications"},
    {"Settings", "settings.manage_appearance"},
    {"Settings", "settings.manage_security"},
    {"Settings", "settings.manage_whatsapp"},
    {"Settings", "settings.manage"},
    {"Audit", "audit.view"},
    {"Integrations", "integrations.read_health"},
}};

// The first field is the role_type that system_role_permissions compares against, so renaming one
// here without changing that function leaves the role with no permissions.
constexpr std::array<system_role, 5> roles{{
    {"owner", "Owner", "Full access to the workspace, including security and role management.",
     false},
    {"administrator", "Administrator",
     "Manages the team, settings and every record; security settings and role deletion stay "
     "with the owner.",
     false},
    {"manager", "Manager",
     "Runs day-to-day operations: the inbox, customers, orders, catalogue, campaigns and the "
     "team's work.",
     false},
    {"agent", "Agent", "Works the shared inbox, customers, orders, tickets and tasks.", true},
    {"viewer", "Viewer", "Read-only access to the workspace's records and reports.", false},
}};

// Plain suffix test: "team.view" ends with ".view", but "integrations.read_health" does not end
// with ".read", so viewers miss it even though agents are granted it.
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Keys outside the owner's reach for anyone else: changing the security posture and
// deleting roles, so that no administrator can lock the owner out.
constexpr std::array<std::string_view, 3> owner_only{"settings.manage_security", "roles.delete",
                                                     "roles.manage"};

// One line per area reads better than one key per line.
// clang-format off
constexpr std::array<std::string_view, 67> manager_keys{
    "dashboard.view", "dashboard.view_team_metrics",
    "inbox.view", "inbox.reply", "inbox.assign", "inbox.resolve", "inbox.create_ticket",
    "customers.view", "customers.create", "customers.edit", "customers.archive",
    "customers.assign", "customers.export",
    "orders.view", "orders.create", "orders.edit", "orders.cancel", "orders.update_payment",
    "orders.update_fulfillment", "orders.assign", "orders.export",
    "tasks.read", "tasks.create", "tasks.update", "tasks.assign", "tasks.complete",
    "products.view", "products.create", "products.edit", "products.update_stock",
    "products.archive",
    "catalogues.view", "catalogues.create", "catalogues.edit", "catalogues.archive",
    "broadcasts.view", "broadcasts.create", "broadcasts.edit", "broadcasts.schedule",
    "broadcasts.pause", "broadcasts.cancel",
    "templates.view", "templates.create", "templates.edit", "templates.archive",
    "segments.view", "segments.create", "segments.edit",
    "tickets.view", "tickets.create", "tickets.edit", "tickets.assign", "tickets.resolve",
    "tickets.close", "tickets.reopen",
    "automations.read", "automations.view_history",
    "copilot.use",
    "analytics.view", "analytics.export",
    "team.view", "team.transfer_assignments",
    "roles.view",
    "settings.view", "settings.manage_workflows",
    "audit.view",
    "integrations.read_health",
};

// Allow-list for agents, matched by exact string; a key left out or misspelt here is silently not
// granted.
constexpr std::array<std::string_view, 36> agent_keys{
    "dashboard.view",
    "inbox.view", "inbox.reply", "inbox.assign", "inbox.resolve", "inbox.create_ticket",
    "customers.view", "customers.create", "customers.edit", "customers.assign",
    "orders.view", "orders.create", "orders.edit", "orders.update_payment",
    "orders.update_fulfillment",
    "tasks.read", "tasks.create", "tasks.update", "tasks.complete",
    "products.view", "catalogues.view", "broadcasts.view", "templates.view", "segments.view",
    "tickets.view", "tickets.create", "tickets.edit", "tickets.resolve", "tickets.reopen",
    "automations.read",
    "copilot.use",
    "team.view", "roles.view", "settings.view",
    "analytics.view",
    "integrations.read_health",
};
// clang-format on

}  // namespace

// Returns a span over the namespace-scope array, which lives for the whole program, so callers may
// keep the span.
std::span<const permission> catalogue() { return keys; }

// Linear scan, exact and case-sensitive: "Inbox.view" is unknown.
bool is_known_permission(std::string_view key) {
  return std::any_of(keys.begin(), keys.end(), [&](const permission& p) { return p.key == key; });
}

// The position of a key, or keys.size() for an unknown key, so sorting by position puts unknown
// keys after every known one; "dashboard.view" gives 0 and "inbox.view" gives 2.
std::size_t catalogue_position(std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].key == key) return i;
  return keys.size();
}

// Like catalogue(), a view of a static array.
std::span<const system_role> system_roles() { return roles; }

// Walks the catalogue once and tests each key against the rule for role_type, so the output is in
// catalogue order; an unrecognised role_type, including a display name such as "Owner", grants
// nothing and yields an empty vector.
std::vector<std::string> system_role_permissions(std::string_view role_type) {
  // Generic so that one helper serves owner_only, manager_keys and agent_keys despite their
  // different array sizes.
  auto contains = [](const auto& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
  };
  std::vector<std::string> out;
  for (const auto& p : keys) {
    bool granted = false;
    if (role_type == "owner") {
      // Owners take every catalogue key, including ones added later.
      granted = true;
    } else if (role_type == "administrator") {
      // Keys added to the catalogue reach administrators automatically, unlike managers and
      // agents, who need an allow-list entry.
      granted = !contains(owner_only, p.key);
    } else if (role_type == "manager") {
      granted = contains(manager_keys, p.key);
    } else if (role_type == "agent") {
      granted = contains(agent_keys, p.key);
    } else if (role_type == "viewer") {
      // Reading only; the audit trail is sensitive and stays with managers and up.
      granted = (ends_with(p.key, ".view") || ends_with(p.key, ".read")) && p.key != "audit.view";
    }
    // Copied into an owned std::string so the result does not depend on the catalogue's storage.
    if (granted) out.emplace_back(p.key);
  }
  return out;
}

}  // namespace corvel::auth
