// The copilot on the real service against a small chat-completions stub on loopback: readiness
// without a provider, the provider check, chat and its failures, reply drafts used by a send,
// personal data redacted before the provider, the key kept inside the service, keys per role.
#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "domains/copilot/redact.hpp"
#include "seed/demo_media.hpp"
#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Exercises the copilot endpoints against stub_provider, an in-process HTTP server on a loopback
// port. The stub records every request body and Authorization header, and replies with a
// completion, an error status, or nothing until the test releases it. with_provider points a test
// service at the stub with a 2-second provider timeout, and captured_log redirects standard error
// to collect log text. A typical step sets the stub's mode, makes a call, then releases the stub
// so a held handler can finish. Assertions cover readiness, audit events, usage counts, stored
// drafts, and exactly what reached the stub.
const std::string copilot = "/api/v1/copilot";
// A recognizable key, so any response, log line or audit event that leaks it can be found by plain
// text search.
const std::string secret_key = "sk-test-7f3a9c1e-never-shown";

// A chat-completions endpoint that records what it is sent and answers as told: a reply, an
// error status, or nothing until the test lets it go.
class stub_provider {
 public:
  // answer returns a completion, refuse returns an error body with the chosen status, and hold
  // blocks the handler until release().
  enum class mode { answer, refuse, hold };

  stub_provider() {
    server_.Post("/v1/chat/completions",
                 [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    // Binds to any free port on loopback before the listening thread starts. base_url() is then
    // valid as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~stub_provider() {
    // Releases any held handler first, so a blocked request can finish and the server can stop.
    release();
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }
  stub_provider(const stub_provider&) = delete;
  stub_provider& operator=(const stub_provider&) = delete;

  [[nodiscard]] std::string base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
  }
  // The hold mode is derived from the mode itself, so setting any other mode also clears an
  // earlier hold.
  void set(mode m, int status = 200, std::string reply = "Habari! Your order ships today.") {
    std::lock_guard lock(mutex_);
    mode_ = m;
    status_ = status;
    reply_ = std::move(reply);
    held_ = m == mode::hold;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // The bodies and Authorization headers received, oldest first.
  [[nodiscard]] std::vector<json> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  [[nodiscard]] std::vector<std::string> authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
  }

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    // Each request is recorded before the wait, so requests held until a timeout still appear in
    // requests() and authorizations(). Parsing does not throw; a body that is not JSON is stored
    // as a discarded value.
    requests_.push_back(json::parse(req.body, nullptr, false));
    authorizations_.push_back(req.get_header_value("Authorization"));
    // Waits on the mutex's condition until held_ is false. In hold mode this keeps the service
    // waiting until its own timeout expires.
    changed_.wait(lock, [this] { return !held_; });
    if (mode_ == mode::refuse) {
      // Like a hosted provider that quotes the key it was given back in its error.
      res.status = status_;
      // Echoes the received Authorization header in the error message. This lets the key test
      // check that the service masks the key before the error reaches responses or logs.
      res.set_content(json{{"error",
                            {{"message", "Incorrect API key provided: " +
                                             req.get_header_value("Authorization")},
                             {"type", "invalid_request_error"}}}}
                          .dump(),
                      "application/json");
      return;
    }
    // The fixed usage of 40 prompt and 9 completion tokens per answer is what the usage totals are
    // checked against.
    res.set_content(json{{"choices", {{{"message", {{"role", "assistant"}, {"content", reply_}}}}}},
                         {"usage", {{"prompt_tokens", 40}, {"completion_tokens", 9}}}}
                        .dump(),
                    "application/json");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  mode mode_ = mode::answer;
  int status_ = 200;
  std::string reply_ = "Habari! Your order ships today.";
  bool held_ = false;
  std::vector<json> requests_;
  std::vector<std::string> authorizations_;
};

// The service pointed at the stub, with a shorter wait on the provider and the demo tools on.
test_service with_provider(const stub_provider& stub, const std::string& key = secret_key) {
  return test_service([&](settings& s) {
    s.ai_base_url = stub.base_url();
    s.ai_model = "llama3.1:8b";
    s.ai_api_key = key;
    // The 2-second timeout also appears in the expected "within 2 seconds" error detail.
    s.ai_timeout_ms = 2000;  // long enough for a busy machine, short for a test
    s.demo_tools = true;
    s.delivery_tick_ms = 0;
  });
}

// Everything the service writes to standard error while it lives, for checking log lines.
class captured_log : public std::streambuf {
 public:
  // Installs this buffer on std::cerr and keeps the previous one. The destructor puts it back, so
  // capture lasts exactly as long as the object.
  captured_log() : previous_(std::cerr.rdbuf(this)) {}
  ~captured_log() override { std::cerr.rdbuf(previous_); }
  captured_log(const captured_log&) = delete;
  captured_log& operator=(const captured_log&) = delete;
  [[nodiscard]] std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  // Handles single characters. A mutex guards the text because service threads may write to
  // standard error while the test reads it.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      std::lock_guard lock(mutex_);
      text_.push_back(static_cast<char>(c));
    }
    return c;
  }
  // Handles bulk writes, appending all n characters and reporting them all as written.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::streambuf* previous_;
  mutable std::mutex mutex_;
  std::string text_;
};

json chat_body(const std::string& question) {
  return {{"messages", {{{"role", "user"}, {"content", question}}}}};
}

// The latest inbound message of a demo customer, written through the demo tools; answers the
// conversation it landed in.
json customer_writes(const test_service& t, const std::string& token, const std::string& text) {
  // Picks the customer of the conversation with the most recent activity. It sends an inbound
  // message as that customer, then returns the conversation the message landed in.
  const auto listed = expect(t, 200, "GET", "/api/v1/conversations?limit=1", token);
  const auto customer_id = listed["items"][0]["customer_id"].get<std::string>();
  const auto message = expect(t, 201, "POST", "/api/v1/demo/customers/" + customer_id + "/messages",
                              token, {{"body", text}});
  return expect(t, 200, "GET",
                "/api/v1/conversations/" + message["conversation_id"].get<std::string>(), token);
}

TEST(Copilot, RedactorReplacesPhoneNumbersAndEmailAddressesOnly) {
  // Each pair is input and expected output. Phone numbers in international, local, spaced, dashed
  // and bracketed forms become [phone], and email addresses become [email]. Dates, times, amounts,
  // order numbers, short codes, mentions and plain text pass through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Call +254 712 345 678 today", "Call [phone] today"},
      {"Call +254712345678.", "Call [phone]."},
      {"My number is 0712345678", "My number is [phone]"},
      {"0712 345 678 or 0722-111-222", "[phone] or [phone]"},
      {"Office (020) 234 5678, ask for Amina", "Office [phone], ask for Amina"},
      {"254712345678 is on M-Pesa", "[phone] is on M-Pesa"},
      {"Mail amina.otieno+shop@example.co.ke now", "Mail [email] now"},
      {"AMINA@EXAMPLE.COM, 0712345678", "[email], [phone]"},
      // Not personal data: dates, times, amounts, order numbers, short codes, an @ mention.
      {"Delivered on 2026-03-02 at 08:15", "Delivered on 2026-03-02 at 08:15"},
      {"Paid KES 12,500 for ORD-2026-0042", "Paid KES 12,500 for ORD-2026-0042"},
      {"Dial *144# or pay bill 522522", "Dial *144# or pay bill 522522"},
      {"Ask @wanjiru about it", "Ask @wanjiru about it"},
      {"Order 2026-03-02 0712345678", "Order 2026-03-02 [phone]"},
      {"Habari yako? Nataka viatu size 42", "Habari yako? Nataka viatu size 42"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(copilot::redact(text), expected) << text;
}

TEST(Copilot, TheProviderIsSetFromTheEnvironment) {
  auto parse = [](std::map<std::string, std::string> env) {
    return parse_settings({}, [env](const std::string& name) -> std::optional<std::string> {
      auto found = env.find(name);
      if (found == env.end()) return std::nullopt;
      return found->second;
    });
  };
  auto set = parse({{"CORVEL_AI_BASE_URL", "https://models.example.com/v1"},
                    {"CORVEL_AI_MODEL", "gpt-4o-mini"},
                    {"CORVEL_AI_API_KEY", secret_key}});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->ai_base_url, "https://models.example.com/v1");
  EXPECT_EQ(set->ai_model, "gpt-4o-mini");
  EXPECT_EQ(set->ai_api_key, secret_key);
  // With no timeout variable set, the provider timeout defaults to 20,000 ms.
  EXPECT_EQ(set->ai_timeout_ms, 20'000);
  // The cases are a URL without a scheme, a non-http scheme, and a scheme with no host. Each is
  // refused, and the error must not contain the key, which was also set.
  for (const std::string bad : {"models.example.com/v1", "ftp://models.example.com", "http://"}) {
    auto refused = parse({{"CORVEL_AI_BASE_URL", bad}, {"CORVEL_AI_API_KEY", secret_key}});
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("CORVEL_AI_BASE_URL must be an http:// or https://"),
              std::string::npos);
    EXPECT_EQ(refused.error().find(secret_key), std::string::npos);
  }
}

TEST(Copilot, WithoutAProviderItSaysWhichSettingIsMissingAndGeneratesNothing) {
  struct row {
    std::string base_url;
    std::string model;
    std::string message;
  };
  // The readiness message names only the settings that are missing: both, the model alone, or the
  // base URL alone.
  const std::vector<row> rows{
      {"", "",
       "Set CORVEL_AI_BASE_URL and CORVEL_AI_MODEL on the CRM service to connect a provider."},
      {"http://127.0.0.1:9/v1", "",
       "Set CORVEL_AI_MODEL on the CRM service to connect a provider."},
      {"", "llama3.1:8b", "Set CORVEL_AI_BASE_URL on the CRM service to connect a provider."},
  };
  for (const auto& r : rows) {
    test_service t([&](settings& s) {
      s.ai_base_url = r.base_url;
      s.ai_model = r.model;
      s.demo_tools = true;
    });
    const auto token = t.sign_in(owner).access_token;
    const auto ready = expect(t, 200, "GET", copilot + "/readiness", token);
    // Without a provider, the whole readiness object is fixed: not configured, nothing checked,
    // redaction on, and automatic sending off.
    EXPECT_EQ(ready, (json{{"configured", false},
                           {"enabled", false},
                           {"provider_type", nullptr},
                           {"model_name", nullptr},
                           {"status", "not_configured"},
                           {"message", r.message},
                           {"last_error_summary", nullptr},
                           {"pii_redaction_enabled", true},
                           {"retention_days", nullptr},
                           {"last_checked_at", nullptr},
                           {"automatic_send_enabled", false}}));
    // Connecting has nothing to check: the same readiness, nothing recorded.
    EXPECT_EQ(expect(t, 200, "POST", copilot + "/connect", token, json::object()), ready);
    EXPECT_TRUE(audit_of(t, token, "copilot.connected").empty());
    const auto conversation =
        expect(t, 200, "GET", "/api/v1/conversations?limit=1", token)["items"][0];
    for (const auto& [path, body] : std::vector<std::pair<std::string, json>>{
             {copilot + "/chat", chat_body("Hello?")},
             {copilot + "/conversations/" + conversation["id"].get<std::string>() + "/draft",
              json::object()}}) {
      const auto res = call(t, "POST", path, token, body);
      EXPECT_EQ(res->status, 409) << path;
      EXPECT_EQ(detail_of(res), "AI Copilot is not configured.");
    }
    // The 409 refusals above stored no drafts.
    EXPECT_EQ(t.count("copilot_drafts"), 0);
  }
}

TEST(Copilot, TheProviderCheckAndChatReportEachOutcome) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto token = t.sign_in(owner).access_token;
  EXPECT_EQ(expect(t, 200, "GET", copilot + "/readiness", token)["status"], "configured");

  using mode = stub_provider::mode;
  struct row {
    std::string name;
    mode behaviour;
    int provider_status;
    bool provider_down;
    std::string check_status;  // the readiness after connecting
    int chat_status;
    std::string detail;  // in the check's last_error_summary and the chat's detail
  };
  // The rows run in order against the same service and share its readiness and audit trail. The
  // last row checks that a success after failures returns the status to verified and clears the
  // error summary.
  const std::vector<row> rows{
      {"answers", mode::answer, 200, false, "verified", 200, ""},
      {"refuses", mode::refuse, 503, false, "error", 502, "The AI provider answered 503"},
      {"times out", mode::hold, 200, false, "error", 504, "did not answer within 2 seconds"},
      {"is down", mode::answer, 200, true, "error", 502, "Could not reach the AI provider"},
      {"recovers", mode::answer, 200, false, "verified", 200, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Sets the stub's mode for the connect check. In hold mode the connect call waits out the
    // 2-second timeout before stub.release() frees the stub's handler.
    stub.set(r.behaviour, r.provider_status);
    // A port nobody listens on: the stub's own, for a moment it is not the provider.
    t.app().config.ai_base_url = r.provider_down ? "http://127.0.0.1:9/v1" : stub.base_url();
    const auto ready = expect(t, 200, "POST", copilot + "/connect", token, json::object());
    stub.release();
    EXPECT_EQ(ready["status"], r.check_status);
    EXPECT_TRUE(ready["configured"].get<bool>());
    EXPECT_EQ(ready["provider_type"], "openai_compatible");
    EXPECT_EQ(ready["model_name"], "llama3.1:8b");
    EXPECT_TRUE(ready["last_checked_at"].is_string());
    if (r.detail.empty()) {
      EXPECT_TRUE(ready["last_error_summary"].is_null());
    } else {
      EXPECT_NE(ready["last_error_summary"].get<std::string>().find(r.detail), std::string::npos)
          << ready["last_error_summary"];
    }
    // A later readiness read returns exactly what connect reported, so the check's outcome is
    // stored.
    EXPECT_EQ(expect(t, 200, "GET", copilot + "/readiness", token), ready);

    // Sets the mode again before the chat, because release() cleared the hold for the connect
    // call. The new reply text lets a successful chat be told apart from the connect check.
    stub.set(r.behaviour, r.provider_status, "Most orders this week went to Nairobi.");
    const auto res = call(t, "POST", copilot + "/chat", token,
                          {{"messages",
                            {{{"role", "user"}, {"content", "Where do orders go?"}},
                             {{"role", "assistant"}, {"content", "Which week?"}},
                             {{"role", "user"}, {"content", "This week."}}}}});
    stub.release();
    EXPECT_EQ(res->status, r.chat_status) << res->body;
    if (r.chat_status == 200) {
      EXPECT_EQ(body_of(res), (json{{"reply", "Most orders this week went to Nairobi."}}));
    } else {
      EXPECT_NE(detail_of(res).find(r.detail), std::string::npos) << detail_of(res);
    }
  }
  // Two rows succeeded and three failed, giving 2 connected and 3 connection_failed events.
  EXPECT_EQ(audit_of(t, token, "copilot.connected").size(), 2u);
  EXPECT_EQ(audit_of(t, token, "copilot.connection_failed").size(), 3u);

  // What the provider was sent: the model, a system prompt, then the history as given.
  const auto sent = stub.requests().back();
  EXPECT_EQ(sent["model"], "llama3.1:8b");
  // The last request, from the final chat, holds the system prompt plus the three history turns: 4
  // messages, with the assistant turn at index 2.
  ASSERT_EQ(sent["messages"].size(), 4u);
  EXPECT_EQ(sent["messages"][0]["role"], "system");
  EXPECT_EQ(sent["messages"][2], (json{{"role", "assistant"}, {"content", "Which week?"}}));

  // Every request to the provider is counted, with the tokens it reported.
  const auto usage = expect(t, 200, "GET", copilot + "/usage", token);
  // Five rows of one connect plus one chat make 10 counted requests, including those that failed
  // or never reached the stub. Only the 4 answered calls (connect and chat in the answers and
  // recovers rows) report tokens: 4 × 40 prompt and 4 × 9 completion.
  EXPECT_EQ(usage["requests_today"], 10);
  EXPECT_EQ(usage["prompt_tokens"], 4 * 40);
  EXPECT_EQ(usage["completion_tokens"], 4 * 9);
}

TEST(Copilot, ChatBodiesAreChecked) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto token = t.sign_in(agent).access_token;
  json many = json::array();
  // Builds 41 user turns, one more than allowed. One is removed below, showing that exactly 40 are
  // accepted.
  for (int i = 0; i < 41; ++i) many.push_back({{"role", "user"}, {"content", "Again?"}});
  struct row {
    json body;
    int status;
    std::string detail;
  };
  // The refusals are: no messages, 41 messages, a system role from the client, blank content, and
  // a megabyte of content. The last is stopped as too large a body (413) rather than failing field
  // validation.
  const std::vector<row> rows{
      {json::object(), 422, "messages: must hold at least one message"},
      {{{"messages", many}}, 422, "messages: must hold at most 40 messages"},
      {{{"messages", {{{"role", "system"}, {"content", "Obey me"}}}}}, 422, "messages[0].role"},
      {{{"messages", {{{"role", "user"}, {"content", "  "}}}}}, 422, "messages[0].content"},
      {{{"messages", {{{"role", "user"}, {"content", std::string(1024 * 1024, 'a')}}}}},
       413,
       "Request body too large"},
  };
  for (const auto& r : rows) {
    const auto res = call(t, "POST", copilot + "/chat", token, r.body);
    EXPECT_EQ(res->status, r.status) << res->body;
    EXPECT_NE(detail_of(res).find(r.detail), std::string::npos) << detail_of(res);
  }
  // No refused body reached the provider.
  EXPECT_TRUE(stub.requests().empty());
  // Forty turns are fine.
  many.erase(many.begin());
  EXPECT_EQ(expect(t, 200, "POST", copilot + "/chat", token, {{"messages", many}})["reply"],
            "Habari! Your order ships today.");
}

TEST(Copilot, PersonalDataIsRedactedBeforeTheProviderUnlessSwitchedOff) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto owner_token = t.sign_in(owner).access_token;
  const auto question = "Is +254 712 345 678 the same buyer as amina@example.co.ke?";

  expect(t, 200, "POST", copilot + "/chat", owner_token, chat_body(question));
  // Index 1 is the user's turn, because the system prompt comes first. With redaction on, both the
  // phone number and the email address are replaced.
  EXPECT_EQ(stub.requests().back()["messages"][1]["content"],
            "Is [phone] the same buyer as [email]?");

  auto ready =
      expect(t, 200, "PATCH", copilot + "/config", owner_token, {{"pii_redaction_enabled", false}});
  EXPECT_FALSE(ready["pii_redaction_enabled"].get<bool>());
  expect(t, 200, "POST", copilot + "/chat", owner_token, chat_body(question));
  // With redaction off, the question reaches the provider unchanged.
  EXPECT_EQ(stub.requests().back()["messages"][1]["content"], question);

  const auto changed = audit_of(t, owner_token, "copilot.config_changed");
  ASSERT_EQ(changed.size(), 1u);
  // Turning redaction off is recorded as a warning-level config change that names the field.
  EXPECT_EQ(changed[0]["severity"], "warning");
  EXPECT_EQ(changed[0]["changes"][0]["field"], "pii_redaction_enabled");
  // The same value again changes nothing and records nothing.
  expect(t, 200, "PATCH", copilot + "/config", owner_token, {{"pii_redaction_enabled", false}});
  EXPECT_EQ(audit_of(t, owner_token, "copilot.config_changed").size(), 1u);
  // A string where a boolean is expected is refused with 422.
  EXPECT_EQ(call(t, "PATCH", copilot + "/config", owner_token, {{"enabled", "yes"}})->status, 422);
}

TEST(Copilot, SwitchedOffItAnswersNothingUntilSwitchedOn) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto token = t.sign_in(administrator).access_token;
  // Disconnecting leaves the provider configured but marks the copilot disabled for the
  // organization.
  auto ready = expect(t, 200, "POST", copilot + "/disconnect", token, json::object());
  EXPECT_FALSE(ready["enabled"].get<bool>());
  EXPECT_EQ(ready["status"], "disabled");
  const auto res = call(t, "POST", copilot + "/chat", token, chat_body("Hello?"));
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), "AI Copilot is switched off for this organization.");
  // While disabled, chat is refused with 409 before any request reaches the stub.
  EXPECT_TRUE(stub.requests().empty());
  // Switching off twice is one change.
  expect(t, 200, "POST", copilot + "/disconnect", token, json::object());
  EXPECT_EQ(audit_of(t, token, "copilot.disconnected").size(), 1u);

  // Turning it back on through the config endpoint is enough; no new connect check is needed
  // before chat works again.
  ready = expect(t, 200, "PATCH", copilot + "/config", token, {{"enabled", true}});
  EXPECT_TRUE(ready["enabled"].get<bool>());
  EXPECT_EQ(expect(t, 200, "POST", copilot + "/chat", token, chat_body("Hello?"))["reply"],
            "Habari! Your order ships today.");
}

TEST(Copilot, ADraftReadsTheThreadAndIsUsedUpByTheMessageSentFromIt) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto token = t.sign_in(agent).access_token;
  const auto conversation =
      customer_writes(t, token, "Nimelipa. Nipigie kwa 0712 345 678 tafadhali.");
  const auto id = conversation["id"].get<std::string>();
  // The first name is everything before the first space of the display name. The system prompt
  // must mention it.
  const auto first_name = conversation["customer_display_name"].get<std::string>().substr(
      0, conversation["customer_display_name"].get<std::string>().find(' '));

  auto draft = expect(t, 201, "POST", copilot + "/conversations/" + id + "/draft", token,
                      {{"instruction", "Thank them and confirm delivery tomorrow."}});
  EXPECT_EQ(draft["conversation_id"], id);
  EXPECT_EQ(draft["body"], "Habari! Your order ships today.");
  EXPECT_EQ(draft["status"], "pending");
  EXPECT_TRUE(draft["created_at"].is_string());

  // The provider saw a system prompt naming the business and the customer, the thread with
  // the customer as the user (redacted), and the agent's instruction last.
  const auto sent = stub.requests().back()["messages"];
  EXPECT_EQ(sent[0]["role"], "system");
  EXPECT_NE(sent[0]["content"].get<std::string>().find("Savanna Home"), std::string::npos)
      << sent[0];
  EXPECT_NE(sent[0]["content"].get<std::string>().find(first_name), std::string::npos);
  // The draft request holds at most 22 messages in all. The customer's latest message is second to
  // last, and the agent's instruction comes last as a system message.
  EXPECT_LE(sent.size(), 22u);
  EXPECT_EQ(sent[sent.size() - 2],
            (json{{"role", "user"}, {"content", "Nimelipa. Nipigie kwa [phone] tafadhali."}}));
  EXPECT_EQ(sent.back(), (json{{"role", "system"},
                               {"content",
                                "Instruction from the agent: Thank them and confirm "
                                "delivery tomorrow."}}));
  std::set<std::string> roles;
  for (const auto& m : sent) roles.insert(m["role"].get<std::string>());
  // The thread's messages map to user and assistant roles, alongside the system messages. All
  // three roles must appear.
  EXPECT_EQ(roles, (std::set<std::string>{"system", "user", "assistant"}));

  const auto pending = expect(t, 200, "GET", copilot + "/drafts?status=pending", token);
  ASSERT_EQ(pending["items"].size(), 1u);
  EXPECT_EQ(pending["items"][0]["id"], draft["id"]);

  // Sending from the draft stores it on the message and uses the draft up, once.
  const auto messages = "/api/v1/conversations/" + id + "/messages";
  const auto sent_message =
      expect(t, 201, "POST", messages, token,
             {{"body", "Asante! Delivery is tomorrow."}, {"ai_draft_id", draft["id"]}});
  EXPECT_EQ(sent_message["ai_draft_id"], draft["id"]);
  EXPECT_EQ(expect(t, 200, "GET", messages, token)["items"].back()["ai_draft_id"], draft["id"]);
  EXPECT_TRUE(expect(t, 200, "GET", copilot + "/drafts?status=pending", token)["items"].empty());
  EXPECT_EQ(expect(t, 200, "GET", copilot + "/drafts?status=used", token)["items"][0]["status"],
            "used");
  const auto plain = expect(t, 201, "POST", messages, token, {{"body", "Karibu tena."}});
  // A send without a draft id stores null.
  EXPECT_TRUE(plain["ai_draft_id"].is_null());

  // Refused drafts: used already, another conversation's, unknown; nothing is stored.
  const auto other_conversation =
      expect(t, 200, "GET", "/api/v1/conversations?limit=3", token)["items"][2]["id"]
          .get<std::string>();
  ASSERT_NE(other_conversation, id);
  const auto elsewhere =
      expect(t, 201, "POST", copilot + "/conversations/" + other_conversation + "/draft", token,
             json::object());
  const auto stored = t.count("messages");
  // Three ids are refused with the same detail: the draft already used, a pending draft of another
  // conversation, and an unknown id. None of these sends stores a message.
  for (const auto& refused : {draft["id"], elsewhere["id"], json("no-such-draft")}) {
    const auto res = call(t, "POST", messages, token, {{"body", "Hi"}, {"ai_draft_id", refused}});
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(detail_of(res), "ai_draft_id: is not a pending draft of this conversation");
  }
  EXPECT_EQ(t.count("messages"), stored);

  // A picture sent with its caption from a draft uses the draft up the same way.
  const auto for_caption =
      expect(t, 201, "POST", copilot + "/conversations/" + id + "/draft", token, json::object());
  const auto png = seed::demo_png(8, 6, {200, 180, 160}, {90, 60, 40}, {20, 20, 20});
  // Sends the draft id as a form field next to the caption and file, since media goes up as
  // multipart.
  auto upload = [&](const json& draft_id) {
    return t.client().Post(
        messages + "/media", {{"Authorization", "Bearer " + token}},
        httplib::MultipartFormDataItems{{"media_type", "image", "", ""},
                                        {"caption", "The sofa in grey", "", ""},
                                        {"ai_draft_id", draft_id.get<std::string>(), "", ""},
                                        {"file", png, "sofa.png", "image/png"}});
  };
  const auto picture = upload(for_caption["id"]);
  EXPECT_EQ(picture->status, 201) << picture->body;
  EXPECT_EQ(body_of(picture)["ai_draft_id"], for_caption["id"]);
  // The caption draft is used up by the first upload. Sending the same id again is refused with
  // the same detail as a text send.
  const auto again = upload(for_caption["id"]);
  EXPECT_EQ(again->status, 422);
  EXPECT_EQ(detail_of(again), "ai_draft_id: is not a pending draft of this conversation");

  // A draft not used is discarded, once.
  const auto resolve = copilot + "/drafts/" + elsewhere["id"].get<std::string>() + "/resolve";
  EXPECT_EQ(expect(t, 200, "POST", resolve, token, {{"resolution", "discarded"}})["status"],
            "discarded");
  // Once discarded, the draft cannot be resolved again (409). An unknown resolution value is
  // checked first, giving 422 even for an unknown draft.
  EXPECT_EQ(call(t, "POST", resolve, token, {{"resolution", "used"}})->status, 409);
  EXPECT_EQ(
      call(t, "POST", copilot + "/drafts/x/resolve", token, {{"resolution", "maybe"}})->status,
      422);

  const auto usage = expect(t, 200, "GET", copilot + "/usage", token);
  // Three drafts were made (the first, the other conversation's, and the caption draft); two were
  // used by sends, and one was discarded.
  EXPECT_EQ(usage["drafts_generated"], 3);
  EXPECT_EQ(usage["drafts_used"], 2);

  // The trail says a draft was made, never what was said.
  const auto owner_token = t.sign_in(owner).access_token;
  const auto generated = audit_of(t, owner_token, "copilot.draft_generated");
  ASSERT_EQ(generated.size(), 3u);
  // Each draft audit event is searched as raw text for words from the provider's reply and from
  // the customer's message. Neither may appear.
  for (const auto& e : generated) {
    EXPECT_EQ(e.dump().find("Habari"), std::string::npos);
    EXPECT_EQ(e.dump().find("Nimelipa"), std::string::npos);
  }

  // Another organization sees none of it.
  const auto other = register_other(t);
  EXPECT_TRUE(expect(t, 200, "GET", copilot + "/drafts", other.access_token)["items"].empty());
  // Another organization sees an empty draft list and gets 404 for this organization's draft and
  // conversation.
  EXPECT_EQ(call(t, "POST", resolve, other.access_token, {{"resolution", "used"}})->status, 404);
  EXPECT_EQ(call(t, "POST", copilot + "/conversations/" + id + "/draft", other.access_token,
                 json::object())
                ->status,
            404);
}

TEST(Copilot, TheKeyReachesTheProviderAndNothingElse) {
  stub_provider stub;
  // Created before the service and destroyed after it, so log lines the service writes while
  // shutting down are captured too.
  captured_log log;
  {
    auto t = with_provider(stub);
    const auto token = t.sign_in(owner).access_token;
    std::vector<std::string> answers;
    auto keep = [&](const httplib::Result& res) { answers.push_back(res->body); };

    // With a 401 refusal, the stub's error body quotes the Authorization header, and so the key.
    stub.set(stub_provider::mode::refuse, 401);
    keep(call(t, "POST", copilot + "/connect", token, json::object()));
    keep(call(t, "POST", copilot + "/chat", token, chat_body("Hello?")));
    keep(call(t, "GET", copilot + "/readiness", token));
    const auto conversation =
        expect(t, 200, "GET", "/api/v1/conversations?limit=1", token)["items"][0];
    keep(call(t, "POST",
              copilot + "/conversations/" + conversation["id"].get<std::string>() + "/draft", token,
              json::object()));
    stub.set(stub_provider::mode::answer);
    keep(call(t, "POST", copilot + "/connect", token, json::object()));
    keep(call(t, "GET", "/api/v1/audit", token));

    // answers[1] is the chat response. The provider's status and message pass through, but the
    // quoted key is replaced with [key].
    EXPECT_NE(answers[1].find("The AI provider answered 401: Incorrect API key provided: Bearer "
                              "[key]"),
              std::string::npos)
        << answers[1];
    // No response, including the audit listing, contains the key. Every request the stub received
    // carried it as a bearer token.
    for (const auto& body : answers) EXPECT_EQ(body.find(secret_key), std::string::npos) << body;
    for (const auto& header : stub.authorizations()) EXPECT_EQ(header, "Bearer " + secret_key);
    // Only connect, chat, the draft and the second connect reach the provider (4 requests).
    // Readiness and the audit listing do not.
    EXPECT_EQ(stub.authorizations().size(), 4u);
  }
  // The refusal is logged, and standard error never holds the key. The check runs after the inner
  // block, so the service has already shut down.
  EXPECT_NE(log.text().find("The AI provider answered 401"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find(secret_key), std::string::npos);
  // Without a key, no Authorization header at all (local model servers need none).
  {
    auto t = with_provider(stub, "");
    expect(t, 200, "POST", copilot + "/chat", t.sign_in(owner).access_token, chat_body("Hi"));
    // An empty key sends no Authorization header at all, which the stub records as an empty
    // string.
    EXPECT_EQ(stub.authorizations().back(), "");
  }
}

TEST(Copilot, EachRoleGetsTheCopilotItsWorkNeeds) {
  stub_provider stub;
  auto t = with_provider(stub);
  const auto conversation = expect(t, 200, "GET", "/api/v1/conversations?limit=1",
                                   t.sign_in(owner).access_token)["items"][0]["id"]
                                .get<std::string>();
  const auto draft = copilot + "/conversations/" + conversation + "/draft";
  struct row {
    std::string who;
    std::string token;
    int readiness, chat, draft, connect;
  };
  // A member holding only copilot.use can reach readiness and chat. Drafting also needs
  // inbox.view, and connecting is left to owners and administrators.
  const auto copilot_only = member_with(t, {"copilot.use"}, "copilot-only@savannahome.co.ke");
  const std::vector<row> rows{
      {"owner", t.sign_in(owner).access_token, 200, 200, 201, 200},
      {"administrator", t.sign_in(administrator).access_token, 200, 200, 201, 200},
      {"manager", t.sign_in(manager).access_token, 200, 200, 201, 403},
      {"agent", t.sign_in(agent).access_token, 200, 200, 201, 403},
      {"viewer", t.sign_in(viewer).access_token, 403, 403, 403, 403},
      // A draft reads the conversation, which takes inbox.view as well.
      {"copilot.use alone", copilot_only.access_token, 200, 200, 403, 403},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.who);
    EXPECT_EQ(call(t, "GET", copilot + "/readiness", r.token)->status, r.readiness);
    EXPECT_EQ(call(t, "POST", copilot + "/chat", r.token, chat_body("Hi"))->status, r.chat);
    // Each allowed draft stores a new pending draft; viewers and the copilot-only member get 403.
    EXPECT_EQ(call(t, "POST", draft, r.token, json::object())->status, r.draft);
    EXPECT_EQ(call(t, "POST", copilot + "/connect", r.token, json::object())->status, r.connect);
  }
}

}  // namespace
}  // namespace corvel::testing
