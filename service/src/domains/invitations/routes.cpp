/*
 * HTTP handlers let staff invite people into their organization, list invitations, and cancel or
 * resend them; they also let an invitee preview and accept a link. Each write runs inside
 * `audit::in_transaction` with a lambda that returns the audit event for it, and a team.updated
 * event is published once the transaction ends. A link carries a fresh random token that only
 * create and resend return, through `with_link`; the database keeps just its hash, and preview and
 * accept find the row by hashing the token they receive. Accept checks the link twice, once before
 * the slow password hashing and again inside the transaction, then creates or reuses the user,
 * adds an active membership, marks the invitation accepted and signs a newly created account in.
 */
#include "domains/invitations/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "auth/passwords.hpp"
#include "auth/tokens.hpp"
#include "domains/audit/audit.hpp"
#include "domains/auth/cookies.hpp"
#include "domains/auth/repository.hpp"
#include "domains/invitations/repository.hpp"
#include "domains/roles/repository.hpp"
#include "domains/team/membership_rules.hpp"
#include "domains/team/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::invitations {
namespace {

using nlohmann::json;

// The same text answers an empty token and an unknown one, so the reply does not tell them apart.
constexpr const char* not_valid = "This invitation link is not valid.";
// Shared by create, resend and `check_usable`, so every path refuses a current member in the same
// words.
constexpr const char* already_member = "This email is already a team member.";
constexpr const char* pending_exists = "A pending invitation already exists for this email.";

// An absent value becomes JSON null rather than a missing key, so clients always see every field.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Status comes from `state(now)`, so a pending row past its time shows as expired. The stored
// seconds of `expires_at` are turned into ISO text, and neither the token nor the organization
// fields are included.
json to_json(const invitation& inv, std::int64_t now) {
  return {{"id", inv.id},
          {"email", inv.email},
          {"role_id", optional_json(inv.role_id)},
          {"role_name", inv.role_name},
          {"department", inv.department},
          {"message", optional_json(inv.message)},
          {"status", inv.state(now)},
          {"invited_by_user_id", optional_json(inv.invited_by_user_id)},
          {"invited_by_name", inv.invited_by_name},
          {"created_at", inv.created_at},
          {"expires_at", iso_time(inv.expires_at)},
          {"accepted_at", optional_json(inv.accepted_at)},
          {"cancelled_at", optional_json(inv.cancelled_at)}};
}

// The one moment the link exists outside the invitee's hands: the answer to whoever made it.
json with_link(json answer, const std::string& token) {
  // The path is built from the raw token, which is why only the creator's answer carries it.
  answer["token"] = token;
  answer["invite_path"] = "/#/invite/" + token;
  return answer;
}

// Text without spaces holding exactly one "@", something before it, and after it a dot with
// something on each side.
bool plausible_email(const std::string& email) {
  // 254 is the upper bound applied to the whole address.
  if (email.empty() || email.size() > 254) return false;
  // Rejects spaces, control characters and DEL anywhere in the text.
  if (std::any_of(email.begin(), email.end(),
                  [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return false;
  const auto at = email.find('@');
  // Exactly one "@", and not in first place.
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return false;
  const auto domain = std::string_view(email).substr(at + 1);
  for (std::size_t i = 1; i + 1 < domain.size(); ++i)
    if (domain[i] == '.') return true;
  return false;
}

// Looked up within the caller's organization, so another organization's id answers 404 like an
// unknown one.
invitation require(db::connection& db, const http::context& ctx) {
  auto inv = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!inv) throw http::not_found("Invitation not found");
  return *inv;
}

// The invitee's e-mail serves as the entity label in the audit trail.
audit::event invitation_event(const http::context& ctx, const invitation& inv, std::string action,
                              std::string summary) {
  return {.organization_id = inv.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "invitation",
          .entity_id = inv.id,
          .entity_label = inv.email,
          .summary = std::move(summary)};
}

void announce(corvel::app& app, const std::string& organization_id, const std::string& id) {
  app.events.publish(organization_id, "team.updated", {{"invitation_id", id}}, "team.view");
}

void list_invitations(http::context& ctx) {
  // The filter, if given, must be one of the four values.
  const auto status =
      http::query_choice(ctx.req, "status", {"pending", "accepted", "expired", "cancelled"});
  const auto now = ctx.app.clock.now();
  auto db = ctx.app.db.acquire();
  json out = json::array();
  for (const auto& inv : list(*db, ctx.caller().organization_id))
    if (!status || inv.state(now) == *status) out.push_back(to_json(inv, now));
  ctx.send(out);
}

void create_invitation(http::context& ctx) {
  const auto body = ctx.body();
  const auto& caller = ctx.caller();
  invitation inv;
  // Lower-cased before the checks, so the address is stored and compared in one form.
  inv.email = text::lower(body.optional_text("email").value_or(""));
  if (!plausible_email(inv.email)) throw http::refused_field("email", "Invalid email address.");
  inv.role_id = body.optional_id("role_id");
  // A present but empty id is refused the same way as a missing one.
  if (!inv.role_id || inv.role_id->empty())
    throw http::refused_field("role_id", "Role is required.");
  inv.department = body.optional_text("department", {.max = 80}).value_or("");
  inv.message = body.optional_text("message", {.max = 1000, .multiline = true});

  // Read once, so the expiry and the pending checks use the same moment.
  const auto now = ctx.app.clock.now();
  inv.id = ids::random_id();
  inv.organization_id = caller.organization_id;
  inv.invited_by_user_id = caller.user_id;
  inv.created_at = iso_time_ms(ctx.app.clock.now_ms());
  // `expires_at` is in seconds, so the ttl is added as seconds; a ttl of 86400 makes the link run
  // out 86400 seconds after now.
  inv.expires_at = now + ctx.app.config.invitation_ttl;
  // Made before the transaction; only its hash reaches the database.
  const auto token = auth::new_token();

  auto db = ctx.app.db.acquire();
  // The duplicate checks and the insert run in one transaction, so they see the same rows.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto role = roles::find_role(*db, caller.organization_id, *inv.role_id);
    if (!role) throw http::refused_field("role_id", "Role not found.");
    if (team::membership_with_email(*db, caller.organization_id, inv.email))
      throw http::conflict(already_member);
    if (pending_for_email(*db, caller.organization_id, inv.email, now))
      throw http::conflict(pending_exists);
    // Runs after the role lookup because it needs the role's record.
    team::require_may_assign(caller, *role);
    insert(*db, inv, auth::token_hash(token));
    auto e = invitation_event(
        ctx, inv, "team_member.invited",
        caller.display_name + " invited " + inv.email + " to join as team member.");
    e.metadata = {
        {"role_id", role->id}, {"role_name", role->name}, {"expires_at", iso_time(inv.expires_at)}};
    return e;
  });
  announce(ctx.app, caller.organization_id, inv.id);
  // Re-read so the answer carries the joined role and inviter names.
  ctx.send(with_link(to_json(*find(*db, caller.organization_id, inv.id), now), token), 201);
}

void cancel_invitation(http::context& ctx) {
  const auto now = ctx.app.clock.now();
  auto db = ctx.app.db.acquire();
  invitation answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // Read again inside the transaction, so the check sees the current row.
    const auto inv = require(*db, ctx);
    // Uses `state()`, not status: a pending row past its expiry counts as expired and cannot be
    // cancelled.
    if (inv.state(now) != "pending")
      throw http::conflict("Only a pending invitation can be cancelled.");
    mark(*db, inv.id, "cancelled", iso_time_ms(ctx.app.clock.now_ms()));
    // Filled inside the transaction so the answer reflects the write; it is used after commit.
    answer = *find(*db, inv.organization_id, inv.id);
    return invitation_event(
        ctx, inv, "invitation.cancelled",
        ctx.caller().display_name + " cancelled the invitation to " + inv.email + ".");
  });
  announce(ctx.app, answer.organization_id, answer.id);
  ctx.send(to_json(answer, now));
}

void resend_invitation(http::context& ctx) {
  const auto now = ctx.app.clock.now();
  const auto token = auth::new_token();
  auto db = ctx.app.db.acquire();
  invitation answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto inv = require(*db, ctx);
    // Checks the stored status rather than `state()`, so an expired invitation (still stored as
    // pending) can be resent, as the message says.
    if (inv.status != "pending")
      throw http::conflict("Only a pending or expired invitation can be resent.");
    if (team::membership_with_email(*db, inv.organization_id, inv.email))
      throw http::conflict(already_member);
    // Its own id is excluded, so only another live invitation for the e-mail blocks the resend.
    if (pending_for_email(*db, inv.organization_id, inv.email, now, inv.id))
      throw http::conflict(pending_exists);
    // Resending is refused once the invited role has been removed.
    if (!inv.role_id) throw http::conflict("The invited role no longer exists.");
    // Replacing the hash makes the previous link stop matching; the expiry restarts from now.
    renew(*db, inv.id, auth::token_hash(token), now + ctx.app.config.invitation_ttl,
          iso_time_ms(ctx.app.clock.now_ms()));
    answer = *find(*db, inv.organization_id, inv.id);
    auto e = invitation_event(
        ctx, inv, "invitation.resent",
        ctx.caller().display_name + " resent the invitation to " + inv.email + ".");
    e.metadata = {{"expires_at", iso_time(answer.expires_at)}};
    return e;
  });
  announce(ctx.app, answer.organization_id, answer.id);
  ctx.send(with_link(to_json(answer, now), token));
}

// An account row without a password hash counts as no account; accept then sets a password on that
// row.
bool has_password(db::connection& db, const std::string& email) {
  auto account = accounts::find_account(db, email);
  return account && account->password_hash;
}

void preview(http::context& ctx) {
  // A missing token parameter is treated like an empty one.
  const auto token = http::query_text(ctx.req, "token").value_or("");
  if (token.empty()) throw http::not_found(not_valid);
  const auto now = ctx.app.clock.now();
  auto db = ctx.app.db.acquire();
  const auto inv = find_by_token_hash(*db, auth::token_hash(token));
  if (!inv) throw http::not_found(not_valid);
  // `no-store` keeps the answer, which holds the invitee's e-mail, out of caches.
  ctx.res.set_header("Cache-Control", "no-store");
  // Preview reports any state, including cancelled, accepted or expired, instead of refusing; only
  // accept refuses.
  ctx.send({{"organization_name", inv->organization_name},
            {"organization_slug", inv->organization_slug},
            {"role_name", inv->role_name},
            {"email", inv->email},
            {"status", inv->state(now)},
            {"expires_at", iso_time(inv->expires_at)},
            {"has_account", has_password(*db, inv->email)}});
}

// Refuses a link that cannot be used now, saying why.
void check_usable(db::connection& db, const invitation& inv, std::int64_t now) {
  // The stored outcomes are checked first. A removed role is then reported as a cancelled
  // invitation.
  const auto state = inv.state(now);
  if (state == "cancelled") throw http::conflict("This invitation was cancelled.");
  if (state == "accepted") throw http::conflict("This invitation has already been used.");
  if (state == "expired") throw http::conflict("This invitation has expired. Ask for a new one.");
  if (!inv.role_id) throw http::conflict("This invitation was cancelled.");
  // Also catches an e-mail that joined through another route since the invitation was sent.
  if (team::membership_with_email(db, inv.organization_id, inv.email))
    throw http::conflict(already_member);
}

void accept(http::context& ctx) {
  auto& a = ctx.app;
  const auto body = ctx.body();
  // Not trimmed: the token is hashed exactly as sent, since any change would alter the hash.
  const auto token = body.text("token", {.trim = false});
  const auto hash = auth::token_hash(token);

  // First look without the write lock: a new account's password is hashed, which is slow.
  bool new_account = false;
  std::string first_name, last_name;
  std::optional<std::string> password_hash;
  {
    auto db = a.db.acquire();
    const auto inv = find_by_token_hash(*db, hash);
    if (!inv) throw http::not_found(not_valid);
    check_usable(*db, *inv, a.clock.now());
    // Decides whether the name and password fields are required; the transaction below decides
    // again.
    new_account = !has_password(*db, inv->email);
  }
  if (new_account) {
    // A missing name is refused with the field's own sentence.
    const auto name = [&](const char* field, const char* sentence) {
      auto value = body.optional_text(field, {.max = 80});
      if (!value) throw http::refused_field(field, sentence);
      return *value;
    };
    first_name = name("first_name", "First name is required.");
    last_name = name("last_name", "Last name is required.");
    const auto password = body.optional_text("password", {.trim = false}).value_or("");
    // For example, a 7-byte password is refused and an 8-byte one is hashed. Over 1024 bytes is
    // refused with a different kind of error.
    if (password.size() < 8)
      throw http::refused_field("password", "Password must be at least 8 characters.");
    if (password.size() > 1024) throw http::invalid_field("password", "must be at most 1024 bytes");
    // Done here, while no connection is held, because this is the slow step.
    password_hash = auth::hash_password(password, a.config.password_cost);
  }

  // The first connection went out of scope at the end of the block above, so hashing ran without
  // it.
  auto db = a.db.acquire();
  const auto now = a.clock.now();
  const auto stamp = iso_time_ms(a.clock.now_ms());
  const auto membership_id = ids::random_id();
  invitation inv;
  std::string user_id, display_name;
  std::optional<accounts::issued> tokens;
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    // Again under the lock: the link may have been used, resent or cancelled meanwhile.
    auto found = find_by_token_hash(*db, hash);
    // A link resent or removed meanwhile no longer matches, because its hash was replaced.
    if (!found) throw http::not_found(not_valid);
    inv = *found;
    check_usable(*db, inv, now);
    auto account = accounts::find_account(*db, inv.email);
    if (account && account->password_hash) {
      // An existing account joins as it is; its password stays the one its owner chose.
      new_account = false;
      user_id = account->id;
      display_name = account->display_name;
    } else {
      // The account had a password at the first look but none now, so no hash was prepared; the
      // client is asked to start over.
      if (!password_hash) throw http::conflict("Reload the invitation and try again.");
      new_account = true;
      display_name = first_name + " " + last_name;
      // An existing row without a password is claimed in place. The `IS NULL` condition leaves it
      // untouched if a password has appeared.
      if (account) {
        user_id = account->id;
        db->prepare(
              "UPDATE users SET first_name = ?2, last_name = ?3, display_name = ?4, "
              "password_hash = ?5 WHERE id = ?1 AND password_hash IS NULL")
            .bind_all(user_id, first_name, last_name, display_name, *password_hash)
            .run();
      } else {
        // A new user gets a random id, and the prepared hash is stored with it.
        user_id = ids::random_id();
        accounts::insert_user(*db, user_id, inv.email, first_name, last_name, password_hash, stamp);
      }
    }
    // The role id is present here because `check_usable` refused a missing one.
    accounts::insert_membership(*db, membership_id, inv.organization_id, user_id, *inv.role_id,
                                "active", stamp);
    // `insert_membership` takes no department, so it is set by a second statement in the same
    // transaction.
    db->prepare("UPDATE memberships SET department = ?2, updated_at = ?3 WHERE id = ?1")
        .bind_all(membership_id, inv.department, stamp)
        .run();
    // Same stamp as the membership, so `accepted_at` and the join time match.
    mark(*db, inv.id, "accepted", stamp);
    // Only a newly created account is signed in; an existing one keeps its own sign-in.
    if (new_account)
      tokens = accounts::start_sign_in(*db, membership_id, user_id, false, now,
                                       {a.config.access_token_ttl, a.config.session_refresh_ttl});
    // The actor is the invitee, since this public route has no caller.
    return audit::event{
        .organization_id = inv.organization_id,
        .by = {user_id, display_name},
        .action = "invitation.accepted",
        .entity_type = "invitation",
        .entity_id = inv.id,
        .entity_label = inv.email,
        .summary = display_name + " accepted the invitation and joined as " + inv.role_name + ".",
        .metadata = {{"membership_id", membership_id},
                     {"role_id", *inv.role_id},
                     {"account", new_account ? "created" : "existing"}}};
  });
  // Two events: one naming the invitation and one naming the new membership.
  announce(a, inv.organization_id, inv.id);
  a.events.publish(inv.organization_id, "team.updated", {{"membership_id", membership_id}},
                   "team.view");

  json answer{{"account", new_account ? "created" : "existing"},
              {"email", inv.email},
              {"membership_id", membership_id},
              {"organization_name", inv.organization_name},
              {"organization_slug", inv.organization_slug}};
  // The answer may carry an access token, so it must not be cached.
  ctx.res.set_header("Cache-Control", "no-store");
  if (tokens) {
    // The refresh token goes out only in the cookie, the access token only in the body.
    ctx.res.set_header("Set-Cookie", accounts::refresh_cookie(tokens->refresh_token, std::nullopt,
                                                              a.cors.cookie_same_site(ctx.req)));
    answer.update({{"access_token", tokens->access_token},
                   {"token_type", "bearer"},
                   {"expires_in", tokens->access_expires_in}});
  }
  ctx.send(answer);
}

}  // namespace

void register_routes(http::router& r) {
  r.get("/api/v1/invitations", http::needs("team.view"), list_invitations);
  // Creating, cancelling and resending all need `team.invite`; listing needs only `team.view`.
  r.post("/api/v1/invitations", http::needs("team.invite"), create_invitation);
  r.post("/api/v1/invitations/{id}/cancel", http::needs("team.invite"), cancel_invitation);
  r.post("/api/v1/invitations/{id}/resend", http::needs("team.invite"), resend_invitation);
  // Public: the invitee has no account here yet. The token is 32 random bytes, so trying
  // tokens is hopeless; the password rule is the one sign-up uses.
  r.get("/api/v1/invitations/preview", http::open_to_all(), preview);
  r.post("/api/v1/invitations/accept", http::open_to_all(), accept);
}

}  // namespace corvel::invitations
