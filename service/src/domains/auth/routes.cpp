/*
 * Handles the authentication endpoints: password sign-in, refresh-token rotation, three kinds of
 * sign-out, the caller's own record and registration of a new organization. Each writing handler
 * acquires a pooled connection and makes its changes inside audit::in_transaction, whose lambda
 * returns the audit event to record or nullopt; results such as issued tokens leave the lambda
 * through captured optionals. The refresh token travels only in the cookie written by
 * set_refresh_cookie, the access token only in the JSON body. Login and refresh both take their
 * refresh lifetime from remember_me through lifetimes().
 */
#include "domains/auth/routes.hpp"

#include "app.hpp"
#include "auth/authenticate.hpp"
#include "auth/passwords.hpp"
#include "domains/audit/audit.hpp"
#include "domains/auth/cookies.hpp"
#include "domains/auth/registration.hpp"
#include "domains/auth/repository.hpp"
#include "domains/roles/repository.hpp"
#include "http/problem.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::accounts {
namespace {

using nlohmann::json;

// The access lifetime is the same for every sign-in; only the refresh lifetime depends on
// remember_me.
token_lifetimes lifetimes(const app& a, bool remember_me) {
  return {a.config.access_token_ttl,
          remember_me ? a.config.remembered_refresh_ttl : a.config.session_refresh_ttl};
}

// A max age is passed only for remembered sign-ins; otherwise refresh_cookie gets none. no-store
// keeps the token-bearing response out of caches.
void set_refresh_cookie(http::context& ctx, const issued& tokens, bool remember_me) {
  const auto same_site = ctx.app.cors.cookie_same_site(ctx.req);
  std::optional<std::int64_t> max_age;
  if (remember_me) max_age = ctx.app.config.remembered_refresh_ttl;
  ctx.res.set_header("Set-Cookie", refresh_cookie(tokens.refresh_token, max_age, same_site));
  ctx.res.set_header("Cache-Control", "no-store");
}

void clear_refresh_cookie(http::context& ctx) {
  ctx.res.set_header("Set-Cookie", cleared_refresh_cookie(ctx.app.cors.cookie_same_site(ctx.req)));
  ctx.res.set_header("Cache-Control", "no-store");
}

// The refresh token is left out: it reaches the client only through the cookie.
json token_json(const issued& tokens) {
  return {{"access_token", tokens.access_token},
          {"token_type", "bearer"},
          {"expires_in", tokens.access_expires_in}};
}

// Empty slug: one membership is taken, none gives 403, several give a 422 on organization_slug.
// With a slug, the membership whose organization slug matches exactly is returned, else 403. The
// result refers into memberships, which must outlive it.
const membership& choose_membership(const std::vector<membership>& memberships,
                                    const std::string& slug) {
  if (slug.empty()) {
    if (memberships.size() == 1) return memberships.front();
    if (memberships.empty())
      throw http::forbidden("This account does not belong to any organization.");
    throw http::invalid_field("organization_slug",
                              "this account belongs to several organizations; name one");
  }
  for (const auto& m : memberships)
    if (m.organization_slug == slug) return m;
  throw http::forbidden("This account has no access to the organization \"" + slug + "\".");
}

void login(http::context& ctx) {
  auto& a = ctx.app;
  const auto body = ctx.body();
  const auto email = text::lower(body.text("email"));
  // Read untrimmed, since spaces may belong to the password.
  const auto password = body.text("password", {.trim = false});
  const auto slug = text::lower(body.optional_text("organization_slug").value_or(""));
  const bool remember_me = body.flag("remember_me", false);

  const auto now = a.clock.now();
  // Checked before any lookup or hashing, keyed by the lower-cased email whether or not an account
  // exists.
  if (auto wait = a.throttle.blocked_for(email, now)) {
    // Rounds seconds up to whole minutes: a wait of 61 gives 2, a wait of 60 gives 1.
    const auto minutes = (*wait + 59) / 60;
    throw http::api_error(http::problem{429,
                                        "Too many failed sign-in attempts. Try again in " +
                                            std::to_string(minutes) +
                                            (minutes == 1 ? " minute." : " minutes."),
                                        {{"Retry-After", std::to_string(*wait)}}});
  }

  std::optional<account> found;
  std::vector<membership> memberships;
  {
    // The connection is released at the end of this block, before the password check.
    auto db = a.db.acquire();
    found = find_account(*db, email);
    if (found) memberships = memberships_of(*db, found->id);
  }
  // Hashing happens without holding a database connection: it is the slow part.
  bool verified = false;
  if (found && found->password_hash) {
    verified = auth::verify_password(*found->password_hash, password);
  } else {
    // Hashing work at the configured cost happens on this path too, for an unknown email or an
    // account without a password.
    auth::verify_against_dummy(password, a.config.password_cost);
  }
  if (!verified) {
    // Audited only when record_failure returns true and the email matched an account; each of its
    // memberships gets a warning event in its own organization. That transaction finishes before
    // the 401 below is thrown.
    if (a.throttle.record_failure(email, now) && found) {
      // Someone is guessing a real account's password: tell its organizations.
      auto db = a.db.acquire();
      audit::in_transaction(*db, a.clock, [&] {
        std::vector<audit::event> trail;
        for (const auto& m : memberships)
          trail.push_back({.organization_id = m.organization_id,
                           .by = {},
                           .action = "auth.sign_in_locked",
                           .entity_type = "team_member",
                           .entity_id = m.id,
                           .entity_label = found->display_name,
                           .summary = "Sign-in for " + found->display_name + " was locked after " +
                                      std::to_string(a.config.login_max_failures) +
                                      " failed attempts.",
                           .metadata = {{"failed_attempts", a.config.login_max_failures},
                                        {"window_seconds", a.config.login_failure_window}},
                           .level = audit::severity::warning});
        return trail;
      });
    }
    throw http::unauthorized("Invalid credentials");
  }
  a.throttle.record_success(email);

  // Membership and status refusals come only after the password verified.
  const auto& chosen = choose_membership(memberships, slug);
  if (auto detail = auth::inactive_member_detail(chosen.status); !detail.empty())
    throw http::forbidden(detail);

  auto db = a.db.acquire();
  std::optional<issued> tokens;
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    // tokens is filled here and read after in_transaction returns; an empty Origin header is
    // recorded as JSON null.
    tokens = start_sign_in(*db, chosen.id, found->id, remember_me, now, lifetimes(a, remember_me));
    const auto origin = ctx.req.get_header_value("Origin");
    return audit::event{
        .organization_id = chosen.organization_id,
        .by = {found->id, found->display_name},
        .action = "auth.signed_in",
        .entity_type = "team_member",
        .entity_id = chosen.id,
        .entity_label = found->display_name,
        .summary = found->display_name + " signed in.",
        .metadata = {{"remember_me", remember_me},
                     {"origin", origin.empty() ? nlohmann::json() : nlohmann::json(origin)}}};
  });
  set_refresh_cookie(ctx, *tokens, remember_me);
  ctx.send(token_json(*tokens));
}

void refresh(http::context& ctx) {
  auto& a = ctx.app;
  // Only the cookie is read; the access token plays no part in a refresh.
  const auto token = read_cookie(ctx.req, refresh_cookie_name);
  if (token.empty()) throw http::unauthorized("Refresh token missing");
  const auto now = a.clock.now();

  auto db = a.db.acquire();
  // Sets the clearing cookie and builds the 401 for the caller to throw.
  auto refuse = [&](std::string detail) {
    clear_refresh_cookie(ctx);
    return http::unauthorized(std::move(detail));
  };
  std::optional<issued> tokens;
  bool remember_me = false;
  // A refresh itself is not audited; a reused token is, and that refusal commits.
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    const auto found = find_refresh_token(*db, token);
    if (!found) throw refuse("Invalid refresh token");
    // A suspension also ends the sign-in; say which of the two is the reason.
    if (auto detail = auth::inactive_member_detail(found->membership_status); !detail.empty()) {
      clear_refresh_cookie(ctx);
      throw http::forbidden(detail);
    }
    if (found->revoked) throw refuse("Refresh token revoked");
    // This branch returns an event instead of throwing, so the revocation and its critical audit
    // entry are kept; tokens stays empty and the refusal is raised after in_transaction returns.
    if (found->rotated) {
      // Someone holds a copy of an exchanged token: end the whole sign-in, the real holder
      // included, rather than guess which of the two is legitimate.
      revoke_sign_in(*db, found->sign_in_id, "refresh_token_reused", now);
      return audit::event{.organization_id = found->organization_id,
                          .by = {},
                          .action = "auth.refresh_token_reused",
                          .entity_type = "team_member",
                          .entity_id = found->membership_id,
                          .entity_label = found->display_name,
                          .summary = "A refresh token of " + found->display_name +
                                     " was presented twice; that sign-in was ended.",
                          .metadata = {{"sign_in_id", found->sign_in_id}},
                          .level = audit::severity::critical};
    }
    // An expires_at equal to now already counts as expired.
    if (found->expires_at <= now) throw refuse("Refresh token expired");
    remember_me = found->remember_me;
    // The lifetime follows the remember_me stored with the sign-in, not anything in this request.
    tokens = rotate(*db, token, *found, now, lifetimes(a, remember_me));
    return std::nullopt;
  });
  // Reached only from the reused-token branch, the one path that leaves tokens empty without
  // throwing.
  if (!tokens) throw refuse("Refresh token reuse detected; this sign-in has been revoked");
  set_refresh_cookie(ctx, *tokens, remember_me);
  ctx.send(token_json(*tokens));
}

// The sign-in a sign-out applies to: the bearer token's, else the refresh cookie's. An
// expired access token still names its sign-in; ending it is always safe.
std::optional<sign_in_ref> identify_sign_in(http::context& ctx, db::connection& db) {
  const auto bearer = auth::bearer_token(ctx.req.get_header_value("Authorization"));
  if (!bearer.empty()) {
    // A revoked sign-in behind the bearer falls through to the cookie.
    if (auto s = sign_in_of_access_token(db, bearer); s && !s->revoked) return s;
  }
  const auto cookie = read_cookie(ctx.req, refresh_cookie_name);
  if (!cookie.empty()) {
    if (auto r = find_refresh_token(db, cookie); r && !r->revoked)
      return sign_in_ref{r->sign_in_id,   r->user_id,       false,
                         r->display_name, r->membership_id, r->organization_id};
  }
  return std::nullopt;
}

// everywhere chooses between ending the identified sign-in and ending every open sign-in of its
// user.
void logout(http::context& ctx, bool everywhere) {
  auto& a = ctx.app;
  auto db = a.db.acquire();
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    const auto sign_in = identify_sign_in(ctx, *db);
    clear_refresh_cookie(ctx);
    if (!sign_in) throw http::unauthorized("Not authenticated");
    const auto now = a.clock.now();
    audit::event e{.organization_id = sign_in->organization_id,
                   .by = {sign_in->user_id, sign_in->display_name},
                   .action = "auth.signed_out",
                   .entity_type = "team_member",
                   .entity_id = sign_in->membership_id,
                   .entity_label = sign_in->display_name,
                   .summary = sign_in->display_name + " signed out."};
    if (everywhere) {
      // ended counts sign-ins still open, the caller's own among them; the event is rewritten to
      // the everywhere form.
      const auto ended = revoke_all_sign_ins(*db, sign_in->user_id, "signed_out_everywhere", now);
      e.action = "auth.signed_out_everywhere";
      e.summary = sign_in->display_name + " signed out on every device.";
      e.metadata = {{"sign_ins_ended", ended}};
    } else {
      revoke_sign_in(*db, sign_in->id, "signed_out", now);
    }
    return e;
  });
  // Live event streams of the ended sign-ins end now, not at their next keep-alive.
  a.events.recheck();
  ctx.no_content();
}

// "Sign out all other sessions": every other device and browser signed in to this account ends,
// in every organization it belongs to; the caller's own sign-in goes on (no cookie changes).
void logout_others(http::context& ctx) {
  auto& a = ctx.app;
  const auto& c = ctx.caller();
  std::int64_t ended = 0;
  auto db = a.db.acquire();
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    // The caller's own sign-in is excluded from both the revocation and the count.
    ended = revoke_other_sign_ins(*db, c.user_id, c.sign_in_id, "signed_out_by_other_session",
                                  a.clock.now());
    return audit::event{.organization_id = c.organization_id,
                        .by = audit::actor_of(c),
                        .action = "auth.signed_out_others",
                        .entity_type = "team_member",
                        .entity_id = c.membership_id,
                        .entity_label = c.display_name,
                        .summary = c.display_name + " signed out of every other session.",
                        .metadata = {{"sign_ins_ended", ended}}};
  });
  a.events.recheck();
  ctx.send({{"sign_ins_ended", ended}});
}

void me(http::context& ctx) {
  const auto& c = ctx.caller();
  ctx.send({{"id", c.user_id},
            {"display_name", c.display_name},
            {"first_name", c.first_name},
            {"last_name", c.last_name},
            {"email", c.email},
            {"role_type", c.role_type},
            {"role_id", c.role_id},
            {"role_name", c.role_name},
            {"membership_id", c.membership_id},
            {"organization_id", c.organization_id},
            {"organization_name", c.organization_name},
            {"organization_slug", c.organization_slug},
            {"permissions", c.permissions}});
}

// The password is hashed before a connection is taken. Slug and email are checked inside the same
// transaction as the inserts that depend on them.
void register_organization(http::context& ctx) {
  auto& a = ctx.app;
  const auto input = read_registration(ctx.body());
  const auto password_hash = auth::hash_password(input.password, a.config.password_cost);
  const auto now = a.clock.now();
  const auto stamp = iso_time(now);

  const auto organization_id = ids::random_id();
  const auto user_id = ids::random_id();
  const auto membership_id = ids::random_id();
  std::optional<issued> tokens;
  std::vector<std::string> permissions;
  auto db = a.db.acquire();
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    if (slug_taken(*db, input.organization_slug))
      throw http::conflict("The organization slug \"" + input.organization_slug +
                           "\" is already taken.");
    if (email_taken(*db, input.email))
      throw http::conflict("An account with the email " + input.email + " already exists.");
    insert_organization(*db, organization_id, input.organization_name, input.organization_slug,
                        stamp);
    // The organization row comes first, as the roles reference it; at() throws if no owner role id
    // comes back, and the membership needs that id.
    const auto role_ids = roles::create_system_roles(*db, organization_id, stamp, ids::random_id);
    insert_user(*db, user_id, input.email, input.first_name, input.last_name, password_hash, stamp);
    insert_membership(*db, membership_id, organization_id, user_id, role_ids.at("owner"), "active",
                      stamp);
    // The new owner stays signed in on this device, as with "Keep me signed in".
    tokens = start_sign_in(*db, membership_id, user_id, true, now, lifetimes(a, true));
    // Read inside the transaction so the answer lists the permissions of the owner role just
    // created.
    permissions = auth::role_permissions(*db, role_ids.at("owner"));
    const auto owner_name = text::trim(input.first_name + " " + input.last_name);
    return audit::event{
        .organization_id = organization_id,
        .by = {user_id, owner_name},
        .action = "organization.created",
        .entity_type = "organization_settings",
        .entity_id = organization_id,
        .entity_label = input.organization_name,
        .summary = owner_name + " created the workspace " + input.organization_name + ".",
        .metadata = {{"organization_slug", input.organization_slug}, {"owner_email", input.email}}};
  });

  set_refresh_cookie(ctx, *tokens, true);
  auto answer = token_json(*tokens);
  answer.update({{"user_id", user_id},
                 {"first_name", input.first_name},
                 {"last_name", input.last_name},
                 {"user_email", input.email},
                 {"role_type", "owner"},
                 {"membership_id", membership_id},
                 {"organization_id", organization_id},
                 {"organization_name", input.organization_name},
                 {"organization_slug", input.organization_slug},
                 {"permissions", permissions}});
  // 201, with login's token fields plus the new ids, names and the owner's permissions.
  ctx.send(answer, 201);
}

}  // namespace

// logout and logout-all are open to all since identify_sign_in accepts an expired bearer or the
// cookie alone; logout-others and me need a signed-in caller.
void register_routes(http::router& r) {
  r.post("/api/v1/auth/login", http::open_to_all(), login);
  r.post("/api/v1/auth/refresh", http::open_to_all(), refresh);
  r.post("/api/v1/auth/logout", http::open_to_all(),
         [](http::context& ctx) { logout(ctx, false); });
  r.post("/api/v1/auth/logout-all", http::open_to_all(),
         [](http::context& ctx) { logout(ctx, true); });
  r.post("/api/v1/auth/logout-others", http::signed_in(), logout_others);
  r.get("/api/v1/auth/me", http::signed_in(), me);
  r.post("/api/v1/auth/register", http::open_to_all(), register_organization);
}

}  // namespace corvel::accounts
