#pragma once
// What the service is told at start: the command line, then settings from the environment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auth/passwords.hpp"
#include "util/result.hpp"

namespace corvel {

struct settings {
  // Command line
  std::string bind = "127.0.0.1";
  int port = 8080;
  std::string db_path;  // empty: the default file in the user's data folder
  std::string seed;     // "demo" or empty
  std::string ui_dir;   // serve the built UI from here when set
  std::vector<std::string> allowed_origins;
  bool demo_tools = false;  // --demo-tools: routes that play the customer's side, for demos
  // --demo-chatter SECONDS: a demo customer writes in every so often (0: never). Needs the
  // demo organization.
  std::int64_t demo_chatter_seconds = 0;

  // Environment
  std::int64_t access_token_ttl = 15 * 60;           // CORVEL_ACCESS_TOKEN_TTL_SECONDS
  std::int64_t remembered_refresh_ttl = 30 * 86400;  // CORVEL_REFRESH_TTL_SECONDS
  std::int64_t session_refresh_ttl = 12 * 3600;      // CORVEL_SESSION_REFRESH_TTL_SECONDS
  int login_max_failures = 5;                        // CORVEL_LOGIN_MAX_FAILURES
  std::int64_t login_failure_window = 15 * 60;       // CORVEL_LOGIN_FAILURE_WINDOW_SECONDS
  std::int64_t invitation_ttl = 7 * 86400;           // CORVEL_INVITATION_TTL_SECONDS
  std::string demo_password = "karibu-demo-2026";    // CORVEL_DEMO_PASSWORD
  double simulated_failure_rate = 0.05;              // CORVEL_SIMULATED_FAILURE_RATE, 0 to 1
  // How replies reach WhatsApp: "fake" (the simulated provider) or "cloud".
  std::string whatsapp_provider_transport = "fake";  // WHATSAPP_PROVIDER_TRANSPORT
  bool meta_live_mode = false;                       // META_LIVE_MODE
  bool meta_allow_live_send = false;                 // META_ALLOW_LIVE_SEND
  // Where the cloud transport finds the Graph API, with its version.
  std::string meta_graph_base_url = "https://graph.facebook.com/v21.0";  // META_GRAPH_BASE_URL
  // The WhatsApp webhook's secrets: they never appear in an answer or a log line. Without the
  // app secret no webhook POST is accepted; without the verify token no handshake succeeds.
  std::string meta_app_secret;            // META_APP_SECRET
  std::string meta_webhook_verify_token;  // META_WEBHOOK_VERIFY_TOKEN
  // The key that seals stored provider tokens (32 bytes, decoded from CORVEL_SECRET_KEY in
  // base64 or hex). Empty: the file secret.key beside the database, made on first need.
  std::string secret_key;
  // The copilot's chat-completions endpoint. The key is a secret: it goes to the provider in
  // the Authorization header and nowhere else (no log, no answer, no audit event).
  std::string ai_base_url;  // CORVEL_AI_BASE_URL, with its /v1; http:// or https://
  std::string ai_model;     // CORVEL_AI_MODEL
  std::string ai_api_key;   // CORVEL_AI_API_KEY, optional for local model servers

  // Derived at start: uploaded media live beside the database file.
  std::string media_dir;

  // Not a setting: tests lower it because they hash many passwords.
  auth::hash_cost password_cost = auth::hash_cost::interactive;
  // Not a setting: how often the simulated WhatsApp provider moves messages on. Tests set 0
  // and drive it by hand with a clock they control.
  std::int64_t delivery_tick_ms = 250;
  // Not a setting: how long the copilot waits on its provider. Tests shorten it so that a
  // provider that never answers does not hold them for the full wait.
  std::int64_t ai_timeout_ms = 20'000;
  // Not a setting: how long the cloud transport waits on the Graph API.
  std::int64_t graph_timeout_ms = 15'000;
};

using env_lookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
std::optional<std::string> process_env(const std::string& name);

// Parses the command line (argv without the program name) and the environment. The error
// text is meant for the terminal.
result<settings> parse_settings(const std::vector<std::string>& args, const env_lookup& env);

// $XDG_DATA_HOME/com.nortessa.corvelcrm/service/crm.db (XDG_DATA_HOME defaulting to
// ~/.local/share), as the platform's data folder rules say.
std::string default_db_path(const env_lookup& env);

extern const char* const usage_text;

}  // namespace corvel
