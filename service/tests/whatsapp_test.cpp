// WhatsApp connections on the real service: the life of a connection on the simulated provider
// and every refusal it can meet, the token kept secret (answers, audit, log and the database
// file), the one-request save with its Idempotency-Key, phone number ids held once, keys and
// scoping, consents, and the cloud transport against a stub that answers as the Graph API does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>

#include "support/calls.hpp"
#include "support/signing.hpp"

namespace corvel::testing {
namespace {

const std::string connections = "/api/v1/whatsapp/connections";

std::string path_of(const json& c) { return connections + "/" + c["id"].get<std::string>(); }

json new_connection(const std::string& suffix) {
  return {{"display_name", "Line " + suffix},
          {"environment", "test"},
          {"waba_id", "WABA_" + suffix},
          {"phone_number_id", "PNID_" + suffix},
          {"phone_number", "+254 700 000 " + suffix}};
}

// Posts a create body with an explicit Idempotency-Key header beside the bearer token, so a test
// can repeat or vary one key across requests. It returns the raw result, and the caller checks the
// status itself.
httplib::Result post_with_key(const test_service& t, const std::string& token, const json& body,
                              const std::string& key) {
  return t.client().Post(connections,
                         {{"Authorization", "Bearer " + token}, {"Idempotency-Key", key}},
                         body.dump(), "application/json");
}

// Reads a whole file as raw bytes, in binary mode so nothing is translated. If the path cannot be
// opened, nothing is streamed and the result is an empty string.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything the process writes to its standard error while it lives: the service's log.
class captured_log {
 public:
  // Sends the process's stderr into a fresh temporary file. mkstemp creates and opens the file,
  // dup keeps the original stderr, and dup2 points descriptor 2 at the file, so everything written
  // to stderr from now on lands there.
  captured_log() {
    // The pattern must be a writable array, because mkstemp rewrites the XXXXXX in place with the
    // generated name.
    char pattern[] = "/tmp/corvel-log-XXXXXX";
    file_ = mkstemp(pattern);
    // Copied after mkstemp, so it holds the generated name that text() and unlink use later.
    path_ = pattern;
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
  }
  // Puts stderr back before closing and deleting the file, so later output does not go to a
  // descriptor that is about to vanish.
  ~captured_log() {
    restore();
    close(file_);
    unlink(path_.c_str());
  }
  // Copying is deleted because two copies would each restore and close the same descriptors.
  captured_log(const captured_log&) = delete;
  captured_log& operator=(const captured_log&) = delete;
  // Reads the file by its path, so it sees everything written through descriptor 2 up to now.
  std::string text() const { return file_text(path_); }
  // Restores the original stderr only once. Setting saved_ to -1 makes any later call, including
  // the destructor's, return straight away.
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

 private:
  // Descriptor of the temporary file; it is -1 until the constructor opens it.
  int file_ = -1;
  // Duplicate of the original stderr while the redirect lasts; it is -1 once restored.
  int saved_ = -1;
  std::string path_;
};

// Walks a connection through draft, configured, verified and active on the simulated provider.
// Each action tried too early is refused, and changing an identifier after verification drops the
// connection back to configured.
TEST(WhatsAppConnections, GoFromDraftToActiveOnTheSimulatedProvider) {
  test_service t;
  const auto token = t.sign_in(administrator).access_token;

  // Created with only a name and an environment, so it starts as a draft that holds no token.
  auto c = expect(t, 201, "POST", connections, token,
                  {{"display_name", "Corvel CRM Test WABA"}, {"environment", "test"}});
  EXPECT_EQ(c["status"], "draft");
  EXPECT_EQ(c["has_access_token"], false);
  const auto path = path_of(c);
  // Nothing to verify yet: an action refused for its state changes nothing.
  const std::vector<std::tuple<std::string, std::string>> too_early{
      {"/verify", "Add the WABA ID, phone number ID and access token before verifying."},
      {"/subscribe", "Verify the connection before subscribing it to webhooks."},
      {"/templates/sync", "Subscribe the connection to webhooks before synchronising templates."},
  };
  // Each pair is an action tried before its turn and the exact detail it must answer with. The
  // pairs follow the order the lifecycle needs: verify, then subscribe, then sync.
  for (const auto& [action, detail] : too_early) {
    auto res = call(t, "POST", path + action, token, json::object());
    EXPECT_EQ(res->status, 409) << action;
    EXPECT_EQ(detail_of(res), detail);
  }

  // The identifiers alone are not enough to leave draft; the status moves only once a token is
  // also set.
  c = expect(t, 200, "PATCH", path, token,
             {{"waba_id", "WABA_CORVEL_FAKE"},
              {"phone_number_id", "PNID_CORVEL_FAKE"},
              {"phone_number", "+1 555 010 4000"}});
  EXPECT_EQ(c["status"], "draft");  // still no token
  // The token has its own endpoint, and the answer reports only has_access_token, never the value.
  c = expect(t, 200, "POST", path + "/token", token, {{"access_token", "EAAG-test-token-1"}});
  EXPECT_EQ(c["status"], "configured");
  EXPECT_EQ(c["has_access_token"], true);

  // Verification copies the business name that the simulated provider answers onto the connection
  // and stamps verified_at.
  c = expect(t, 200, "POST", path + "/verify", token, json::object());
  EXPECT_EQ(c["status"], "verified");
  EXPECT_EQ(c["verified_business_name"], "Corvel CRM Test Business");
  EXPECT_TRUE(c["verified_at"].is_string());

  c = expect(t, 200, "POST", path + "/subscribe", token, json::object());
  EXPECT_EQ(c["status"], "active");
  EXPECT_EQ(c["subscription_status"], "subscribed");
  EXPECT_TRUE(c["activated_at"].is_string());

  // The simulated provider offers six templates. supported_only keeps the four that are approved
  // and whose headers can be filled.
  const auto synced = expect(t, 200, "POST", path + "/templates/sync", token, json::object());
  EXPECT_EQ(synced["total"], 6);
  EXPECT_TRUE(synced["connection"]["templates_synced_at"].is_string());
  const auto all = expect(t, 200, "GET", path + "/templates", token);
  EXPECT_EQ(all["total"], 6);
  const auto usable = expect(t, 200, "GET", path + "/templates?supported_only=true", token);
  ASSERT_EQ(usable["total"], 4);
  // Among the usable templates, only weekend_offer carries required_media_type ("image"); on the
  // others the key is absent rather than null. order_confirmation's variable_schema lists its
  // positional variables "1" and "2".
  for (const auto& tpl : usable["items"]) {
    EXPECT_EQ(tpl["status"], "APPROVED");
    EXPECT_NE(tpl["name"], "store_location");  // a location header cannot be filled
    if (tpl["name"] == "weekend_offer") {
      EXPECT_EQ(tpl["required_media_type"], "image");
    } else {
      EXPECT_FALSE(tpl.contains("required_media_type")) << tpl.dump();
    }
    if (tpl["name"] == "order_confirmation") {
      EXPECT_EQ(tpl["variable_schema"], json({"1", "2"}));
    }
  }

  // New identifiers undo what verification established.
  c = expect(t, 200, "PATCH", path, token, {{"phone_number_id", "PNID_CORVEL_FAKE_2"}});
  // A new phone number id drops the connection to configured and clears verified_at and
  // subscription_status, so verify and subscribe must run again.
  EXPECT_EQ(c["status"], "configured");
  EXPECT_TRUE(c["verified_at"].is_null());
  EXPECT_TRUE(c["subscription_status"].is_null());

  // Each lifecycle step must have left at least one audit event under its action name.
  for (const auto* action :
       {"whatsapp_connection.created", "whatsapp_connection.updated",
        "whatsapp_connection.token_replaced", "whatsapp_connection.verified",
        "whatsapp_connection.subscribed", "whatsapp_connection.templates_synced"})
    EXPECT_FALSE(audit_of(t, token, action).empty()) << action;
}

// Each case overrides one field of an otherwise good, configured connection, so exactly one
// provider call fails. A bad token fails verify with code 190 and a bad phone number id fails
// verify with 100. A bad WABA id fails only at subscribe, which is why that case verifies first.
TEST(WhatsAppConnections, ProviderRefusalsAreKeptOnTheConnectionAndAnsweredWithTheProviderError) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Which identifier is refused, by which step, with which provider code.
  const std::vector<std::tuple<json, std::string, std::int64_t, std::string>> cases{
      {{{"access_token", "token-invalid"}}, "/verify", 190, "OAuthException"},
      {{{"phone_number_id", "PNID_invalid"}}, "/verify", 100, "GraphMethodException"},
      {{{"waba_id", "WABA_invalid"}}, "/subscribe", 100, "GraphMethodException"},
  };
  // n gives each case its own suffix (100, 101, 102), so the phone number ids never collide.
  int n = 0;
  for (const auto& [override_, action, code, type] : cases) {
    auto body = new_connection(std::to_string(100 + n++));
    body["access_token"] = "good-token";
    // json update replaces only the keys present in override_ and keeps the rest of the good body.
    body.update(override_);
    const auto c = expect(t, 201, "POST", connections, token, body);
    EXPECT_EQ(c["status"], "configured");
    if (action == "/subscribe")
      expect(t, 200, "POST", path_of(c) + "/verify", token, json::object());

    const auto res = call(t, "POST", path_of(c) + action, token, json::object());
    // The 422 answer carries the provider's error object and a detail built from its code and
    // message. It also carries the connection, now in status error, with last_error_code stored as
    // a string.
    EXPECT_EQ(res->status, 422) << res->body;
    const auto answer = body_of(res);
    EXPECT_EQ(answer["provider_error"]["code"], code);
    EXPECT_EQ(answer["provider_error"]["type"], type);
    EXPECT_EQ(answer["detail"], "WhatsApp Cloud API error " + std::to_string(code) + ": " +
                                    answer["provider_error"]["message"].get<std::string>());
    EXPECT_EQ(answer["connection"]["status"], "error");
    EXPECT_EQ(answer["connection"]["last_error_code"], std::to_string(code));
    // Kept, not rolled back with the refusal: a reload shows the same.
    const auto held = expect(t, 200, "GET", path_of(c), token);
    EXPECT_EQ(held["status"], "error");
    EXPECT_EQ(held["last_error_detail"], answer["provider_error"]["message"]);
  }
  // Two verify failures and one subscribe failure are audited under separate action names, one
  // event each.
  EXPECT_EQ(audit_of(t, token, "whatsapp_connection.verification_failed").size(), 2U);
  EXPECT_EQ(audit_of(t, token, "whatsapp_connection.subscription_failed").size(), 1U);

  // A new token clears the error and asks for verification again.
  json first;
  // Finds the connection refused for its token by its stored code "190", so the test does not
  // depend on the order of the list.
  const auto listed = expect(t, 200, "GET", connections, token);
  for (const auto& c : listed["items"])
    if (c["last_error_code"] == "190") first = c;
  ASSERT_TRUE(first.is_object());
  // A replacement token clears last_error_code and sets the status to configured, not verified.
  auto fixed = expect(t, 200, "POST", path_of(first) + "/token", token, {{"access_token", "good"}});
  EXPECT_EQ(fixed["status"], "configured");
  EXPECT_TRUE(fixed["last_error_code"].is_null());
  fixed = expect(t, 200, "POST", path_of(first) + "/verify", token, json::object());
  EXPECT_EQ(fixed["status"], "verified");

  // Disabled, nothing runs on it; enabled, it starts again from configured.
  expect(t, 200, "POST", path_of(first) + "/disable", token, json::object());
  // While disabled, actions answer 409 with this detail. Enable returns the connection to
  // configured, not to the state it held before.
  auto res = call(t, "POST", path_of(first) + "/verify", token, json::object());
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), "The connection is disabled.");
  EXPECT_EQ(expect(t, 200, "POST", path_of(first) + "/enable", token, json::object())["status"],
            "configured");
}

// Passes two secret tokens through every route that accepts or shows them while stderr is
// captured. Afterwards it searches every answer, every file in the service's folder and the log
// for them. The second token contains "-invalid", so verifying with it is refused and the failure
// path is covered too.
TEST(WhatsAppConnections, TheTokenIsNeverAnsweredLoggedAuditedOrStoredInTheClear) {
  const std::string first = "EAAGsecretTokenAlpha7f3c9d";
  const std::string second = "EAAGsecretTokenBravo1b2e8a-invalid";
  std::string folder;
  std::string log;
  std::vector<std::string> answers;
  {
    captured_log capture;
    test_service t;
    // The folder path is kept outside the block, where the file scan needs it.
    folder = t.folder();
    const auto token = t.sign_in(owner).access_token;
    // Collects the body of every response that arrived; a request that got no response adds
    // nothing.
    auto keep = [&](const httplib::Result& res) {
      if (res) answers.push_back(res->body);
    };
    auto body = new_connection("321");
    body["access_token"] = first;
    auto res = post_with_key(t, token, body, "retry-1");
    ASSERT_EQ(res->status, 201);
    keep(res);
    // The same body under the same key is a retry, and its answer is collected as well.
    keep(post_with_key(t, token, body, "retry-1"));
    const auto path = path_of(body_of(res));
    keep(call(t, "POST", path + "/verify", token, json::object()));
    keep(call(t, "POST", path + "/token", token, {{"access_token", second}}));
    keep(call(t, "POST", path + "/verify", token, json::object()));  // refused: "invalid"
    // The token with a space and the token sent through PATCH are checked only for what their
    // answers reveal; their statuses are not asserted.
    keep(call(t, "POST", path + "/token", token, {{"access_token", first + " with space"}}));
    keep(call(t, "PATCH", path, token, {{"access_token", first}}));
    keep(call(t, "GET", connections, token));
    keep(call(t, "GET", path, token));
    keep(call(t, "GET", "/api/v1/audit", token));
    // A failing request is logged; its body must not be.
    keep(t.client().Post(connections, {{"Authorization", "Bearer " + token}},
                         R"({"display_name": "x", "access_token": ")" + first + "\u0001\"}",
                         "application/json"));

    // The database file, its journal and its shared memory hold only the sealed form.
    {
      // A passive checkpoint copies what it can from the write-ahead log into the main database
      // file. The scan then covers the stored form in the main file as well as in the files beside
      // it.
      auto db = t.app().db.acquire();
      db->exec("PRAGMA wal_checkpoint(PASSIVE)");
    }
    // Every regular file in the folder is read raw and searched for both tokens in full.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const auto bytes = file_text(entry.path().string());
      EXPECT_EQ(bytes.find(first), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find(second), std::string::npos) << entry.path();
    }
    // The secret.key file must exist, and after masking the permission bits it must be readable
    // and writable by its owner only (0600).
    struct stat key_file {};
    ASSERT_EQ(stat((folder + "/secret.key").c_str(), &key_file), 0);
    EXPECT_EQ(key_file.st_mode & 0777, 0600);
    // Stderr is restored before the read, so the test's own output after this point stays out of
    // the captured text.
    capture.restore();
    log = capture.text();
  }
  // At least ten answers must have arrived, so a short or empty list cannot pass the search below
  // without being checked.
  ASSERT_GE(answers.size(), 10U);
  for (const auto& answer : answers) {
    EXPECT_EQ(answer.find(first), std::string::npos) << answer;
    EXPECT_EQ(answer.find(second), std::string::npos) << answer;
    // The shared prefix "EAAGsecret" also catches a token that was echoed only in part.
    EXPECT_EQ(answer.find("EAAGsecret"), std::string::npos) << answer;
  }
  // Searching the log for the prefix covers both tokens and the malformed body at once.
  EXPECT_EQ(log.find("EAAGsecret"), std::string::npos) << log;
}

// Stores a connection with a token under one database path and stops that service. A second
// service then starts on the same path and verifies the connection, which works only if the stored
// token opens again after the restart.
TEST(WhatsAppConnections, TheTokenOpensAgainAfterARestartWithTheSameKeyFile) {
  std::string folder;
  char pattern[] = "/tmp/corvel-keep-XXXXXX";
  // mkdtemp creates a fresh directory from the pattern; remove_all deletes it at the end.
  folder = mkdtemp(pattern);
  const auto db_path = folder + "/crm.db";
  std::string path;
  {
    // The first service writes to this database path so the second can open the same data.
    test_service t([&](settings& s) { s.db_path = db_path; });
    const auto token = t.sign_in(owner).access_token;
    auto body = new_connection("555");
    body["access_token"] = "restart-token";
    path = path_of(expect(t, 201, "POST", connections, token, body));
  }
  {
    // The second service opens the same database path with a different seed setting, then signs in
    // and verifies the connection the first run stored.
    test_service t([&](settings& s) {
      s.db_path = db_path;
      s.seed = "";
    });
    const auto token = t.sign_in(owner).access_token;
    EXPECT_EQ(expect(t, 200, "POST", path + "/verify", token, json::object())["status"],
              "verified");
  }
  std::filesystem::remove_all(folder);
}

// Refused creates leave no row and no audit event behind. Then the Idempotency-Key rules: a
// refused save does not use up its key, and a retry answers the same record with 200. The same key
// with a different body is a conflict, an overlong key is refused, and keys are scoped per
// organization.
TEST(WhatsAppConnections, ASaveIsOneRequestAndARetryWithItsKeyCreatesNothingNew) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The other organization takes PNID_900 first, so a create with that id from this organization
  // conflicts across workspaces.
  const auto other = register_other(t);
  auto theirs = new_connection("900");
  expect(t, 201, "POST", connections, other.access_token, theirs);

  // Row and event counts are taken before the refused saves and compared after them.
  const auto rows = t.count("whatsapp_connections");
  const auto events = t.count("audit_events");
  // Each refused save leaves no row and no event behind.
  auto ok = new_connection("901");
  ok["access_token"] = "fresh-token";
  // Returns a copy of the good body with only the given keys replaced.
  auto with = [&](json changes) {
    auto body = ok;
    body.update(changes);
    return body;
  };
  // Each entry is a body with one bad field, the expected status and a fragment the detail must
  // contain. For example, a WABA id with slashes is refused under the 1 to 64 letters rule, a
  // 65-digit phone number id is refused, and "status" cannot be set by a create.
  const std::vector<std::tuple<json, int, std::string>> refused{
      {with({{"display_name", " "}}), 422, "display_name"},
      {with({{"environment", "staging"}}), 422, "environment"},
      {with({{"waba_id", "WABA/../../me"}}), 422, "waba_id: must be 1 to 64 letters"},
      {with({{"phone_number_id", std::string(65, '1')}}), 422, "phone_number_id"},
      {with({{"access_token", "two words"}}), 422, "access_token"},
      {with({{"status", "active"}}), 422, "status: cannot be changed"},
      {with({{"phone_number_id", "PNID_900"}}), 409,
       "This phone number ID is connected to another workspace."},
  };
  for (const auto& [body, status, detail] : refused) {
    const auto res = call(t, "POST", connections, token, body);
    EXPECT_EQ(res->status, status) << body.dump() << " → " << res->body;
    // The detail is matched as a substring, so only the field name or leading words must appear.
    EXPECT_NE(detail_of(res).find(detail), std::string::npos) << detail_of(res);
  }
  EXPECT_EQ(t.count("whatsapp_connections"), rows);
  EXPECT_EQ(t.count("audit_events"), events);

  // A refused save does not use up its key; the retry of a saved one answers the same record.
  EXPECT_EQ(post_with_key(t, token, with({{"phone_number_id", "PNID_900"}}), "save-7")->status,
            409);
  // Succeeds with the key just used by the refused request, which shows that the failure did not
  // bind it.
  const auto created = post_with_key(t, token, ok, "save-7");
  ASSERT_EQ(created->status, 201);
  // The retry answers 200 instead of 201, with the same id, and still reports the token. The row
  // count and the single created event show nothing was written twice.
  const auto again = post_with_key(t, token, ok, "save-7");
  ASSERT_EQ(again->status, 200);
  EXPECT_EQ(body_of(again)["id"], body_of(created)["id"]);
  EXPECT_EQ(body_of(again)["has_access_token"], true);
  EXPECT_EQ(t.count("whatsapp_connections"), rows + 1);
  EXPECT_EQ(audit_of(t, token, "whatsapp_connection.created").size(), 1U);

  // The same key with a different body is refused as a conflict, not treated as a new save.
  const auto reused = post_with_key(t, token, with({{"display_name", "Another"}}), "save-7");
  EXPECT_EQ(reused->status, 409);
  EXPECT_EQ(detail_of(reused), "This Idempotency-Key was already used with a different request.");
  // A key of 201 characters is refused with 400.
  EXPECT_EQ(post_with_key(t, token, ok, std::string(201, 'k'))->status, 400);
  // Keys are the organization's own: the same key elsewhere is a different save.
  auto theirs_too = new_connection("902");
  // The other organization's use of "save-7" creates its own connection.
  EXPECT_EQ(post_with_key(t, other.access_token, theirs_too, "save-7")->status, 201);
}

// A phone number id can be held by one connection only. A second claim is refused, whether in the
// same organization or in another one, until the holder releases it.
TEST(WhatsAppConnections, APhoneNumberIdIsHeldByOneConnectionOnly) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto first = expect(t, 201, "POST", connections, token, new_connection("410"));
  const auto second = expect(t, 201, "POST", connections, token, new_connection("411"));

  // Reusing suffix 410 repeats PNID_410 in the same organization, and the conflict names the
  // connection that holds it.
  auto res = call(t, "POST", connections, token, new_connection("410"));
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), "This phone number ID is already used by the connection \"Line 410\".");
  // The refused PATCH leaves the second connection on its own number, as the reload shows.
  res = call(t, "PATCH", path_of(second), token, {{"phone_number_id", "PNID_410"}});
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(expect(t, 200, "GET", path_of(second), token)["phone_number_id"], "PNID_411");
  // The demo line's number belongs to the demo organization.
  const auto other = register_other(t);
  // The demo line's phone number id belongs to the owner's organization, so another organization
  // cannot claim it.
  res = call(t, "POST", connections, other.access_token,
             {{"display_name", "Copy"}, {"phone_number_id", "PNID_CORVEL_DEMO"}});
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), "This phone number ID is connected to another workspace.");
  // Freed by its holder, it can be taken.
  expect(t, 200, "PATCH", path_of(first), token, {{"phone_number_id", nullptr}});
  expect(t, 201, "POST", connections, other.access_token,
         {{"display_name", "Now mine"}, {"phone_number_id", "PNID_410"}});
}

TEST(WhatsAppConnections, KeysAndScoping) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  // The owner's organization starts with exactly one connection: active, on the demo number, with
  // four usable templates.
  const auto demo = expect(t, 200, "GET", connections, owner_token);
  ASSERT_EQ(demo["total"], 1);
  const auto line = demo["items"][0];
  EXPECT_EQ(line["status"], "active");
  EXPECT_EQ(line["phone_number_id"], "PNID_CORVEL_DEMO");
  EXPECT_EQ(
      expect(t, 200, "GET", path_of(line) + "/templates?supported_only=true", owner_token)["total"],
      4);

  // The broadcast form reads connections and templates with its own key, and changes nothing.
  const auto composer = member_with(t, {"broadcasts.create"}, "composer@savannahome.co.ke");
  expect(t, 200, "GET", connections, composer.access_token);
  expect(t, 200, "GET", path_of(line) + "/templates", composer.access_token);
  EXPECT_EQ(call(t, "POST", connections, composer.access_token, new_connection("1"))->status, 403);
  EXPECT_EQ(
      call(t, "POST", path_of(line) + "/verify", composer.access_token, json::object())->status,
      403);
  EXPECT_EQ(call(t, "GET", connections, t.sign_in(agent).access_token)->status, 403);

  // Another organization sees no connections. Every method on the demo connection, including PATCH
  // and DELETE, answers 404 with the same detail.
  const auto other = register_other(t);
  EXPECT_EQ(expect(t, 200, "GET", connections, other.access_token)["total"], 0);
  for (const auto& [method, suffix] :
       std::vector<std::pair<std::string, std::string>>{{"GET", ""},
                                                        {"PATCH", ""},
                                                        {"POST", "/verify"},
                                                        {"GET", "/templates"},
                                                        {"DELETE", ""}}) {
    // An empty JSON object is sent as the body for every method, GET and DELETE included.
    const auto res = call(t, method, path_of(line) + suffix, other.access_token, json::object());
    EXPECT_EQ(res->status, 404) << method << suffix;
    EXPECT_EQ(detail_of(res), "WhatsApp connection not found");
  }
}

// Records marketing consent for one customer, saves it again unchanged, then opts the customer
// out. Three saves give one row and two audit events.
TEST(WhatsAppConsents, ARecordPerCustomerAndPurposeAuditedWhenItChanges) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  // page_size=1 fetches a single customer to record consent for.
  const auto customers = expect(t, 200, "GET", "/api/v1/customers?page_size=1", token);
  const auto customer_id = customers["items"][0]["id"].get<std::string>();
  const json body{{"customer_id", customer_id},
                  {"purpose", "marketing"},
                  {"status", "opted_in"},
                  {"source", "desktop_campaign_create"}};
  const auto saved = expect(t, 200, "PUT", "/api/v1/whatsapp/consents", token, body);
  EXPECT_EQ(saved["status"], "opted_in");
  // The identical repeat is accepted but adds no audit event, which is why three saves give two
  // events.
  expect(t, 200, "PUT", "/api/v1/whatsapp/consents", token, body);  // the same again
  auto opted_out = body;
  opted_out["status"] = "opted_out";
  expect(t, 200, "PUT", "/api/v1/whatsapp/consents", token, opted_out);
  EXPECT_EQ(audit_of(t, token, "whatsapp_consent.recorded").size(), 2U);
  // All three saves land in one row, shared by this customer and purpose.
  EXPECT_EQ(t.count("whatsapp_consents"), 1);

  auto bad = body;
  bad["purpose"] = "everything";
  // An unknown purpose is refused with 422.
  EXPECT_EQ(call(t, "PUT", "/api/v1/whatsapp/consents", token, bad)->status, 422);
  const auto other = register_other(t);
  // For another organization, the customer is answered as not found.
  const auto res = call(t, "PUT", "/api/v1/whatsapp/consents", other.access_token, body);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(detail_of(res), "Customer not found");
}

}  // namespace
}  // namespace corvel::testing

namespace corvel::testing {
namespace {

// Used to sign the webhook posts, and given to the service by live_through, so signed posts match.
const std::string app_secret = "app-secret-for-tests";
// The only bearer token the phone lookup and subscription routes accept; the template and message
// routes do not check Authorization.
const std::string good_token = "good-cloud-token";

// A stand-in for the Graph API on loopback, answering as its documentation shows, and
// remembering what it was asked.
class graph_stub {
 public:
  // One recorded call to the stub: method, path, Authorization header, raw body and query
  // parameters. Calls are kept in the order they arrive.
  struct request {
    std::string method, path, authorization, body;
    httplib::Params params;
  };

  // Registers Graph-style routes under /v21.0 as regular expressions. It then binds to a free
  // loopback port and runs the listen loop on its own thread.
  graph_stub() {
    // The 401 answer for a wrong bearer token, with OAuth code 190 and the trace id the tests look
    // for.
    const auto refuse = [](httplib::Response& res) {
      res.status = 401;
      res.set_content(
          R"({"error":{"message":"Invalid OAuth access token - Cannot parse access token",)"
          R"("type":"OAuthException","code":190,"fbtrace_id":"Abc123XyZ"}})",
          "application/json");
    };
    // Phone number lookup, matched only for ids starting with PN_. It answers a verified name and
    // display number and echoes the id from the capture group.
    server_.Get(R"(/v21\.0/(PN_\w+))", [this, refuse](const auto& req, auto& res) {
      note(req);
      if (req.get_header_value("Authorization") != "Bearer " + good_token) return refuse(res);
      res.set_content(json{{"verified_name", "Savanna Home & Living"},
                           {"display_phone_number", "+254 709 000 200"},
                           {"quality_rating", "GREEN"},
                           {"id", req.matches[1].str()}}
                          .dump(),
                      "application/json");
    });
    // Subscription answers success for any WABA_ id that arrives with the good token.
    server_.Post(R"(/v21\.0/(WABA_\w+)/subscribed_apps)",
                 [this, refuse](const auto& req, auto& res) {
                   note(req);
                   if (req.get_header_value("Authorization") != "Bearer " + good_token)
                     return refuse(res);
                   res.set_content(R"({"success":true})", "application/json");
                 });
    // Templates come in two pages. Without an "after" parameter, it answers two approved templates
    // and a paging.next link. With any "after", it answers the last page: one rejected template
    // and no next link, which ends the paging.
    server_.Get(R"(/v21\.0/(WABA_\w+)/message_templates)", [this](const auto& req, auto& res) {
      note(req);
      const auto body = [](const char* text) {
        return json::array({{{"type", "BODY"}, {"text", text}}});
      };
      if (req.get_param_value("after").empty()) {
        res.set_content(
            json{{"data",
                  {{{"name", "order_update"},
                    {"components", body("Hi {{1}}, order {{2}} has shipped.")},
                    {"language", "en_US"},
                    {"status", "APPROVED"},
                    {"category", "UTILITY"},
                    {"id", "594425479261596"}},
                   {{"name", "seasonal_promo"},
                    {"components", json::array({{{"type", "HEADER"}, {"format", "IMAGE"}},
                                                {{"type", "BODY"}, {"text", "Sale! {{1}} off."}},
                                                {{"type", "FOOTER"}, {"text", "Reply STOP"}}})},
                    {"language", "en_US"},
                    {"status", "APPROVED"},
                    {"category", "MARKETING"},
                    {"id", "1252715608684590"}}}},
                 {"paging",
                  {{"cursors", {{"before", "QVFIU1"}, {"after", "QVFIU2"}}},
                   {"next",
                    "https://graph.facebook.com/v21.0/WABA_1/message_templates?after=QVFIU2"}}}}
                .dump(),
            "application/json");
      } else {
        res.set_content(json{{"data",
                              {{{"name", "welcome_back"},
                                {"components", body("Karibu tena, {{customer_name}}!")},
                                {"language", "sw"},
                                {"status", "REJECTED"},
                                {"category", "MARKETING"},
                                {"id", "8112093212158"}}}},
                             {"paging", {{"cursors", {{"before", "QVFIU3"}, {"after", "QVFIU4"}}}}}}
                            .dump(),
                        "application/json");
      }
    });
    // Each send is recorded, counts itself as waiting, notifies sends_waiting, then blocks while
    // held_ is set. With nothing held, it passes straight through.
    server_.Post(R"(/v21\.0/(\w+)/messages)", [this](const auto& req, auto& res) {
      note(req);
      {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
      }
      // Each send its own message id; the first one's is the id the tests look for.
      std::string id = "wamid.HBgMMjU0NzEyMDAwMTExFQIAERgSOTdB";
      {
        // answered_ counts answered sends in order. The first keeps the base id, the second gets
        // ".2" appended, the third ".3", and so on.
        std::lock_guard lock(mutex_);
        if (answered_++ > 0) id += "." + std::to_string(answered_);
      }
      // The answer echoes the request's "to" number as both input and wa_id.
      const auto sent = json::parse(req.body);
      res.set_content(json{{"messaging_product", "whatsapp"},
                           {"contacts", {{{"input", sent["to"]}, {"wa_id", sent["to"]}}}},
                           {"messages", {{{"id", id}}}}}
                          .dump(),
                      "application/json");
    });
    // Binding before the thread starts means port_ is known when the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound and listening already: calls queue until the loop accepts them.
  }
  // stop ends the listen loop, so the join can return.
  ~graph_stub() {
    server_.stop();
    thread_.join();
  }
  graph_stub(const graph_stub&) = delete;
  graph_stub& operator=(const graph_stub&) = delete;

  // Base URL including the version segment; live_through hands it to the service as the Graph
  // base.
  [[nodiscard]] std::string base() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v21.0";
  }
  // Returns a copy taken under the lock, so the caller can read it while handlers keep appending.
  std::vector<request> requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Sends wait in the stub, unanswered, until let_go(): WhatsApp being slow.
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void let_go() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Waits up to 20 seconds for count sends to block in the stub and returns false on timeout. The
  // predicate is re-checked on each notify from an arriving send.
  bool sends_waiting(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return waiting_ >= count; });
  }

 private:
  // Called first in every handler, so refused calls are recorded too.
  void note(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back(
        {req.method, req.path, req.get_header_value("Authorization"), req.body, req.params});
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  // One condition variable serves both waits: sends arriving and the hold being released.
  std::condition_variable changed_;
  std::vector<request> seen_;
  bool held_ = false;
  // Number of sends currently blocked in the stub.
  int waiting_ = 0;
  int answered_ = 0;
};

// Signs the exact bytes it sends: the body is dumped once and used both for the
// X-Hub-Signature-256 header and as the request body.
httplib::Result post_signed(const test_service& t, const json& payload) {
  const auto body = payload.dump();
  return t.client().Post("/api/v1/whatsapp/webhook",
                         {{"X-Hub-Signature-256", hub_signature(body, app_secret)}}, body,
                         "application/json");
}

// Wraps a change value in the webhook envelope. It adds messaging_product and metadata naming the
// phone number id, then places the value in one entry with one "messages" change.
json change_for(const std::string& phone_number_id, json value) {
  value["messaging_product"] = "whatsapp";
  value["metadata"] = {{"display_phone_number", "254709000100"},
                       {"phone_number_id", phone_number_id}};
  return {
      {"object", "whatsapp_business_account"},
      {"entry",
       {{{"id", "WABA_CORVEL_DEMO"}, {"changes", {{{"field", "messages"}, {"value", value}}}}}}}};
}

// Sends live through the Graph API stub.
std::function<void(settings&)> live_through(const graph_stub& graph) {
  // Captures the stub by reference, so the stub must outlive the service built with these
  // settings; the tests declare graph first.
  return [&graph](settings& s) {
    // Selects the cloud transport with live mode and live sending on, points the Graph base at the
    // stub, and uses the same app secret that post_signed signs with.
    s.whatsapp_provider_transport = "cloud";
    s.meta_live_mode = true;
    s.meta_allow_live_send = true;
    s.meta_graph_base_url = graph.base();
    s.meta_app_secret = app_secret;
  };
}

// Halima writes in on the demo line; the path of her conversation's messages.
std::string messages_after_inbound(test_service& t, const std::string& wamid,
                                   const std::string& text) {
  // Posts a signed text message from a customer on the demo line, then finds its conversation
  // through the messages row holding this wamid.
  const auto res = post_signed(
      t, change_for(
             "PNID_CORVEL_DEMO",
             {{"contacts", {{{"profile", {{"name", "Halima Yusuf"}}}, {"wa_id", "254712000111"}}}},
              {"messages",
               {{{"from", "254712000111"},
                 {"id", wamid},
                 {"timestamp", "1765870000"},
                 {"type", "text"},
                 {"text", {{"body", text}}}}}}}));
  // A result with no response counts as status 0, so the check fails instead of dereferencing it.
  EXPECT_EQ(res ? res->status : 0, 200);
  auto db = t.app().db.acquire();
  auto st = db->prepare("SELECT conversation_id FROM messages WHERE provider_message_id = ?1");
  st.bind_all(wamid);
  // If no row holds the wamid, the test records a non-fatal failure and returns an empty path, so
  // it goes on and fails at its own later checks.
  if (!st.step()) {
    ADD_FAILURE() << "no conversation holds " << wamid;
    return {};
  }
  return "/api/v1/conversations/" + st.text(0) + "/messages";
}

TEST(WhatsAppCloudTransport, SpeaksTheGraphApiAndSendsLive) {
  graph_stub graph;
  test_service t(live_through(graph));
  const auto token = t.sign_in(owner).access_token;
  // No phone number is given, so verification fills it in from the stub's answer.
  const auto c = expect(t, 201, "POST", connections, token,
                        {{"display_name", "Cloud line"},
                         {"waba_id", "WABA_1"},
                         {"phone_number_id", "PN_1"},
                         {"access_token", good_token}});
  const auto path = path_of(c);

  auto verified = expect(t, 200, "POST", path + "/verify", token, json::object());
  EXPECT_EQ(verified["status"], "verified");
  EXPECT_EQ(verified["verified_business_name"], "Savanna Home & Living");
  EXPECT_EQ(verified["phone_number"], "+254 709 000 200");  // filled in: none was given
  EXPECT_EQ(expect(t, 200, "POST", path + "/subscribe", token, json::object())["status"], "active");
  const auto synced = expect(t, 200, "POST", path + "/templates/sync", token, json::object());
  // Three templates, two from the first page and one from the second, show that the paging link
  // was followed.
  ASSERT_EQ(synced["total"], 3);  // both pages
  const auto usable = expect(t, 200, "GET", path + "/templates?supported_only=true", token);
  // Two are usable because the rejected template from the second page is dropped.
  ASSERT_EQ(usable["total"], 2);
  for (const auto& tpl : usable["items"])
    if (tpl["name"] == "seasonal_promo") {
      EXPECT_EQ(tpl["required_media_type"], "image");
      EXPECT_EQ(tpl["provider_template_id"], "1252715608684590");
      EXPECT_EQ(tpl["category"], "MARKETING");
    }

  // Four calls so far: the phone lookup, the subscription and the two template pages, with the
  // second page at index 3.
  const auto requests = graph.requests();
  ASSERT_EQ(requests.size(), 4U);
  for (const auto& r : requests) EXPECT_EQ(r.authorization, "Bearer " + good_token) << r.path;
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v21.0/PN_1");
  // The lookup asks for specific fields rather than the default set.
  EXPECT_NE(requests[0].params.find("fields"), requests[0].params.end());
  EXPECT_EQ(requests[1].path, "/v21.0/WABA_1/subscribed_apps");
  EXPECT_EQ(requests[3].params.find("after")->second, "QVFIU2");

  // The provider's refusal, as it sent it.
  const auto refused_line = expect(t, 201, "POST", connections, token,
                                   {{"display_name", "Wrong token"},
                                    {"waba_id", "WABA_2"},
                                    {"phone_number_id", "PN_2"},
                                    {"access_token", "expired-token"}});
  // The stub answers 401 to this token. The service answers 422 and passes the provider's error
  // through, trace id included.
  const auto res = call(t, "POST", path_of(refused_line) + "/verify", token, json::object());
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(body_of(res)["provider_error"]["fbtrace_id"], "Abc123XyZ");
  EXPECT_EQ(body_of(res)["connection"]["last_error_code"], "190");

  // A customer writes in on the demo line; the reply goes out through the Graph API and keeps
  // the provider's message id, which the delivery status then finds.
  const auto messages = messages_after_inbound(t, "wamid.IN.1", "Habari, is the sofa in stock?");
  const auto reply = expect(t, 201, "POST", messages, token, {{"body", "Yes, it is. Karibu!"}});
  EXPECT_EQ(reply["status"], "sent");
  // The send is the last call the stub recorded.
  const auto sent = graph.requests().back();
  EXPECT_EQ(sent.path, "/v21.0/PNID_CORVEL_DEMO/messages");
  const auto sent_body = json::parse(sent.body);
  EXPECT_EQ(sent_body["to"], "254712000111");
  EXPECT_EQ(sent_body["messaging_product"], "whatsapp");
  EXPECT_EQ(sent_body["text"]["body"], "Yes, it is. Karibu!");

  // The id the stub gives the first send. The delivery status names it, and the reply's row must
  // then show "delivered" with that provider id.
  const std::string wamid = "wamid.HBgMMjU0NzEyMDAwMTExFQIAERgSOTdB";
  ASSERT_EQ(post_signed(t, change_for("PNID_CORVEL_DEMO", {{"statuses",
                                                            {{{"id", wamid},
                                                              {"status", "delivered"},
                                                              {"timestamp", "1765870100"},
                                                              {"recipient_id", "254712000111"}}}}}))
                ->status,
            200);
  // Reads the reply's row from the database to check the status the webhook set and the provider
  // id the send kept.
  auto db = t.app().db.acquire();
  auto st = db->prepare("SELECT status, provider_message_id FROM messages WHERE id = ?1");
  st.bind_all(reply["id"].get<std::string>());
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "delivered");
  EXPECT_EQ(st.text(1), wamid);
}

// Holds six replies inside the stub at once and checks that a read of the inbox still answers
// while they wait. It then releases them, and each reply must complete as sent.
TEST(WhatsAppCloudTransport, SendsWaitingOnWhatsAppLeaveTheServiceAnswering) {
  graph_stub graph;
  test_service t(live_through(graph));
  const auto token = t.sign_in(owner).access_token;
  const auto messages = messages_after_inbound(t, "wamid.IN.2", "Habari?");

  // More replies waiting on WhatsApp at once than the service has database connections.
  graph.hold();
  constexpr int replies = 6;
  std::vector<std::future<httplib::Result>> sends;
  for (int i = 0; i < replies; ++i)
    sends.push_back(std::async(std::launch::async, [&, i] {
      return call(t, "POST", messages, token, {{"body", "Reply " + std::to_string(i)}});
    }));
  // Only once all six are blocked does the read prove that the inbox answers while they wait.
  const bool all_waiting = graph.sends_waiting(replies);
  // Meanwhile the inbox still answers.
  const int read = all_waiting ? call(t, "GET", messages, token)->status : 0;
  // Released before the asserts: otherwise a failing ASSERT would return while the sends are still
  // blocked, and the futures' destructors would wait on them.
  graph.let_go();
  ASSERT_TRUE(all_waiting) << "the replies did not all reach WhatsApp";
  EXPECT_EQ(read, 200);
  // Each held reply then completes with 201 and status "sent".
  for (auto& send : sends) {
    const auto res = send.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
    EXPECT_EQ(body_of(res)["status"], "sent");
  }
}

}  // namespace
}  // namespace corvel::testing
