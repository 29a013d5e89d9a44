// Registration of a new organization and its owner.
#include <gtest/gtest.h>

#include "support/calls.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {
namespace {

// Builds a registration body that passes every check, so each test can change one field and see
// only that field's effect; the slug and email can be set so a test can aim at taken or fresh
// values.
json registration(std::string slug = "acme-traders", std::string email = "amani@acme.co.ke") {
  return {{"organization_name", "Acme Traders & Sons"},
          {"organization_slug", std::move(slug)},
          {"first_name", "Amani"},
          {"last_name", "Wekesa"},
          {"email", std::move(email)},
          {"password", "safari-njema-9"}};
}

TEST(Register, CreatesTheOrganizationWithItsOwnerSignedIn) {
  test_service t;
  auto input = registration();
  input["email"] = "  Amani@Acme.co.ke ";
  input["first_name"] = " Amani ";
  auto res = t.post_json("/api/v1/auth/register", input);
  ASSERT_EQ(res->status, 201) << res->body;
  auto body = body_of(res);
  EXPECT_EQ(body["user_email"], "amani@acme.co.ke");
  EXPECT_EQ(body["first_name"], "Amani");
  EXPECT_EQ(body["last_name"], "Wekesa");
  EXPECT_EQ(body["role_type"], "owner");
  EXPECT_EQ(body["organization_name"], "Acme Traders & Sons");
  // The owner is expected to hold every key in the catalogue, in catalogue order, with none
  // missing and none extra.
  EXPECT_EQ(body["permissions"].get<std::vector<std::string>>(), catalogue_keys());
  EXPECT_FALSE(body["user_id"].get<std::string>().empty());
  EXPECT_FALSE(body["organization_id"].get<std::string>().empty());
  // The Set-Cookie header must carry HttpOnly.
  EXPECT_NE(res->get_header_value("Set-Cookie").find("HttpOnly"), std::string::npos);

  // The access token returned by registration is used at once, with no separate sign-in, and must
  // resolve to the same user and organization.
  const auto token = body["access_token"].get<std::string>();
  auto me = body_of(t.get("/api/v1/auth/me", token));
  EXPECT_EQ(me["id"], body["user_id"]);
  EXPECT_EQ(me["organization_id"], body["organization_id"]);
  EXPECT_EQ(me["display_name"], "Amani Wekesa");

  auto team = body_of(t.get("/api/v1/team", token));
  // The new organization starts with just one member, the owner, already active, and with five
  // roles.
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["status"], "active");
  auto roles = body_of(t.get("/api/v1/roles", token));
  ASSERT_EQ(roles.size(), 5u);

  // The owner can sign in with what was registered, naming the organization.
  auto login = t.post_json("/api/v1/auth/login", {{"email", "amani@acme.co.ke"},
                                                  {"password", "safari-njema-9"},
                                                  {"organization_slug", "acme-traders"},
                                                  {"remember_me", false}});
  EXPECT_EQ(login->status, 200) << login->body;
}

// The default slug "savanna-home" and the uppercase email are both expected to clash with the demo
// data; the email row also shows that the email is compared without regard to case.
TEST(Register, ConflictsSayWhetherTheSlugOrTheEmailIsTaken) {
  test_service t;
  const auto organizations = t.count("organizations");
  struct row {
    json input;
    std::string named;
  };
  for (const auto& r : {row{registration("savanna-home"), "slug"},
                        row{registration("new-shop", "WANJIRU@savannahome.co.ke"), "email"}}) {
    auto res = t.post_json("/api/v1/auth/register", r.input);
    EXPECT_EQ(res->status, 409) << res->body;
    // The refusal's detail must name the field at fault, "slug" or "email", so the client can tell
    // which one to change.
    EXPECT_NE(detail_of(res).find(r.named), std::string::npos) << detail_of(res);
  }
  // The organization count taken before the loop must be unchanged, and the users must stay at the
  // demo's 11.
  EXPECT_EQ(t.count("organizations"), organizations);
  EXPECT_EQ(t.count("users"), 11);
}

TEST(Register, InvalidFieldsAreRefusedNamingTheFieldWithNothingWritten) {
  test_service t;
  struct row {
    const char* field;
    json value;
  };
  // Each row breaks one field. A null value means the field is left out, not sent as null. The
  // slug rows cover too short, uppercase or underscore, a leading hyphen, and 49 characters.
  const row rows[] = {
      {"organization_name", "   "},
      {"organization_name", nullptr},
      {"organization_slug", "ab"},
      {"organization_slug", "Acme_Traders"},
      {"organization_slug", "-acme"},
      {"organization_slug", std::string(49, 'a')},
      {"first_name", ""},
      {"last_name", 42},
      {"email", "amani.acme.co.ke"},
      {"email", "amani@acme"},
      {"email", "am ani@acme.co.ke"},
      {"password", "1234567"},
      {"password", "ñandú12"},     // 7 characters, 9 bytes
      {"password", "          "},  // long enough, and no password at all
      {"password", true},
  };
  for (const auto& r : rows) {
    auto input = registration();
    // A null json value removes the key, so the "organization_name" null row tests a missing
    // field.
    if (r.value.is_null())
      input.erase(r.field);
    else
      input[r.field] = r.value;
    auto res = t.post_json("/api/v1/auth/register", input);
    EXPECT_EQ(res->status, 422) << r.field << " = " << r.value.dump();
    // rfind with position 0 succeeds only if the detail begins with "<field>:", so the refusal
    // must lead with the field's name.
    EXPECT_EQ(detail_of(res).rfind(std::string(r.field) + ":", 0), 0u) << detail_of(res);
  }
  // Nothing may be written: just the demo's one organization, its 11 users, and no sign-ins.
  EXPECT_EQ(t.count("organizations"), 1);
  EXPECT_EQ(t.count("users"), 11);
  EXPECT_EQ(t.count("sign_ins"), 0);
}

}  // namespace
}  // namespace corvel::testing
