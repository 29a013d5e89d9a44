/*
 * Turns command-line arguments and environment variables into a settings value, or into a failure
 * message meant for the terminal. parse_settings reads the arguments first, where each flag except
 * --help and --demo-tools takes the next argument as its value. It then fills in the default
 * database path and reads the environment: positive integers, true/false flags, URLs, a secret key
 * and plain strings. Every check returns on the first problem, so later mistakes go unreported
 * until that one is gone. The env_lookup parameter lets callers pass something other than
 * process_env.
 */
#include "settings.hpp"

#include <sodium.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace corvel {

// Appended to every argument error, and returned alone as the failure text for --help.
const char* const usage_text =
    "Usage: corvel-crm-service [options]\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port PORT           port to listen on (default 8080; 0 picks a free one)\n"
    "  --db PATH             SQLite file (default in the user's data folder; :memory: allowed)\n"
    "  --seed demo           add the demo organization (once per database)\n"
    "  --ui DIR              serve the built UI from DIR at /\n"
    "  --allow-origin ORIGIN also accept cross-origin calls from ORIGIN (repeatable)\n"
    "  --demo-tools          add routes that play the customer's side (inbound messages)\n"
    "  --demo-chatter SECS   a demo customer writes in every SECS seconds (needs --seed demo)\n"
    "  --help                show this text\n";

// An unset variable gives nullopt, while a set but empty one gives an empty string; the readers
// below treat both as absent.
std::optional<std::string> process_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

// The whole text must be a number: "12abc" stops before end and gives nullopt, as do a leading '+'
// or space and any value outside std::int64_t.
std::optional<std::int64_t> to_integer(const std::string& text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// Reads a positive whole number from the environment; the error names the variable.
std::optional<std::string> read_positive(const env_lookup& env, const std::string& name,
                                         std::int64_t& target) {
  // Absent or empty leaves target untouched, so the caller's default stands; "0", "-5" or "1.5"
  // give the message instead.
  auto text = env(name);
  if (!text || text->empty()) return std::nullopt;
  auto value = to_integer(*text);
  if (!value || *value <= 0)
    return name + " must be a positive whole number, not \"" + *text + "\"";
  target = *value;
  return std::nullopt;
}

// true or false, in any case; anything else is a mistake worth stopping for, not a silent
// false.
std::optional<std::string> read_flag(const env_lookup& env, const std::string& name, bool& target) {
  // Lowercased byte by byte, so "TRUE" and "False" both count.
  auto text = env(name);
  if (!text || text->empty()) return std::nullopt;
  std::string lower;
  for (char c : *text)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower != "true" && lower != "false")
    return name + " must be true or false, not \"" + *text + "\"";
  target = lower == "true";
  return std::nullopt;
}

// 32 bytes written as 64 hex digits or as base64 (with or without padding, either alphabet).
std::optional<std::string> decode_key(const std::string& text) {
  // The buffer holds exactly crypto_secretbox_KEYBYTES bytes, and each decoding must fill all of
  // them, so a shorter key never passes.
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  auto* out = reinterpret_cast<unsigned char*>(key.data());
  std::size_t length = 0;
  if (text.size() == 2 * crypto_secretbox_KEYBYTES &&
      sodium_hex2bin(out, key.size(), text.data(), text.size(), nullptr, &length, nullptr) == 0 &&
      length == key.size())
    return key;
  // Each base64 alphabet is tried in turn on the same buffer; end must reach the text's end, so
  // trailing characters after a valid prefix make that attempt fail.
  for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
                      sodium_base64_VARIANT_URLSAFE, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
    const char* end = nullptr;
    if (sodium_base642bin(out, key.size(), text.data(), text.size(), nullptr, &length, &end,
                          variant) == 0 &&
        length == key.size() && end == text.data() + text.size())
      return key;
  }
  return std::nullopt;
}

bool is_origin(const std::string& text) {
  const auto scheme_end = text.find("://");
  return scheme_end != std::string::npos && scheme_end > 0 && text.size() > scheme_end + 3 &&
         text.back() != '/';
}

}  // namespace

std::string default_db_path(const env_lookup& env) {
  std::string base;
  // XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME/.local/share is used, or
  // ./.local/share when HOME is unset or empty.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    base = *xdg;
  } else {
    auto home = env("HOME");
    base = (home && !home->empty() ? *home : std::string(".")) + "/.local/share";
  }
  return base + "/com.nortessa.corvelcrm/service/crm.db";
}

result<settings> parse_settings(const std::vector<std::string>& args, const env_lookup& env) {
  settings s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Help ends parsing at once, even when later arguments are wrong.
    if (flag == "--help" || flag == "-h") return fail(std::string(usage_text));
    // Moves i past the value it takes, so the loop's ++i lands on the next flag.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (flag == "--demo-tools") {
      s.demo_tools = true;
      continue;
    }
    std::optional<std::string> v;
    if (flag == "--bind" || flag == "--port" || flag == "--db" || flag == "--seed" ||
        flag == "--ui" || flag == "--allow-origin" || flag == "--demo-chatter") {
      v = value();
      if (!v) return fail(flag + " needs a value\n" + usage_text);
    } else {
      return fail("unknown option " + flag + "\n" + usage_text);
    }
    if (flag == "--bind") {
      s.bind = *v;
    } else if (flag == "--port") {
      auto port = to_integer(*v);
      // 0 is allowed here and means the OS picks a free port when the service binds.
      if (!port || *port < 0 || *port > 65535) return fail("--port must be 0 to 65535, not " + *v);
      s.port = static_cast<int>(*port);
    } else if (flag == "--db") {
      s.db_path = *v;
    } else if (flag == "--seed") {
      if (*v != "demo") return fail("--seed knows only \"demo\", not \"" + *v + "\"");
      s.seed = *v;
    } else if (flag == "--ui") {
      s.ui_dir = *v;
    } else if (flag == "--allow-origin") {
      if (!is_origin(*v))
        return fail("--allow-origin wants an origin such as http://127.0.0.1:5173, not " + *v);
      s.allowed_origins.push_back(*v);
    } else if (flag == "--demo-chatter") {
      auto seconds = to_integer(*v);
      if (!seconds || *seconds <= 0 || *seconds > 86400)
        return fail("--demo-chatter wants a number of seconds from 1 to 86400, not " + *v);
      s.demo_chatter_seconds = *seconds;
    }
  }
  // Checked after the loop because --seed may come after --demo-chatter.
  if (s.demo_chatter_seconds > 0 && s.seed != "demo")
    return fail(std::string("--demo-chatter needs --seed demo: its customers are the demo's"));
  // The default path is used only when --db was not given.
  if (s.db_path.empty()) s.db_path = default_db_path(env);

  // read_positive writes a std::int64_t while the field is an int, so the value passes through
  // this temporary. The pair list needs one pointer type, so every target in it is a std::int64_t.
  std::int64_t failures = s.login_max_failures;
  for (auto [name, target] : {
           std::pair{"CORVEL_ACCESS_TOKEN_TTL_SECONDS", &s.access_token_ttl},
           std::pair{"CORVEL_REFRESH_TTL_SECONDS", &s.remembered_refresh_ttl},
           std::pair{"CORVEL_SESSION_REFRESH_TTL_SECONDS", &s.session_refresh_ttl},
           std::pair{"CORVEL_LOGIN_MAX_FAILURES", &failures},
           std::pair{"CORVEL_LOGIN_FAILURE_WINDOW_SECONDS", &s.login_failure_window},
           std::pair{"CORVEL_INVITATION_TTL_SECONDS", &s.invitation_ttl},
       }) {
    if (auto problem = read_positive(env, name, *target)) return fail(*problem);
  }
  // Capped at one million before narrowing, so a huge value such as 5000000000 cannot wrap.
  s.login_max_failures = static_cast<int>(std::min<std::int64_t>(failures, 1'000'000));
  if (auto rate = env("CORVEL_SIMULATED_FAILURE_RATE"); rate && !rate->empty()) {
    double value = -1;
    const auto* end = rate->data() + rate->size();
    auto [ptr, ec] = std::from_chars(rate->data(), end, value);
    // The negated range test also rejects "nan", which from_chars accepts.
    if (ec != std::errc{} || ptr != end || !(value >= 0.0 && value <= 1.0))
      return fail("CORVEL_SIMULATED_FAILURE_RATE must be a number from 0 to 1, not \"" + *rate +
                  "\"");
    s.simulated_failure_rate = value;
  }
  if (auto transport = env("WHATSAPP_PROVIDER_TRANSPORT"); transport && !transport->empty()) {
    if (*transport != "fake" && *transport != "cloud")
      return fail("WHATSAPP_PROVIDER_TRANSPORT must be fake or cloud, not \"" + *transport + "\"");
    s.whatsapp_provider_transport = *transport;
  }
  for (auto [name, target] : {std::pair{"META_LIVE_MODE", &s.meta_live_mode},
                              std::pair{"META_ALLOW_LIVE_SEND", &s.meta_allow_live_send}}) {
    if (auto problem = read_flag(env, name, *target)) return fail(*problem);
  }
  if (auto url = env("CORVEL_AI_BASE_URL"); url && !url->empty()) {
    if (!(url->starts_with("http://") || url->starts_with("https://")) || url->size() < 9)
      return fail(
          "CORVEL_AI_BASE_URL must be an http:// or https:// address such as "
          "http://127.0.0.1:11434/v1, not \"" +
          *url + "\"");
    s.ai_base_url = *url;
  }
  if (auto url = env("META_GRAPH_BASE_URL"); url && !url->empty()) {
    if (!(url->starts_with("http://") || url->starts_with("https://")) || url->size() < 9)
      return fail(
          "META_GRAPH_BASE_URL must be an http:// or https:// address such as "
          "https://graph.facebook.com/v21.0, not \"" +
          *url + "\"");
    s.meta_graph_base_url = *url;
  }
  // An unset variable leaves these empty.
  s.meta_app_secret = env("META_APP_SECRET").value_or("");
  s.meta_webhook_verify_token = env("META_WEBHOOK_VERIFY_TOKEN").value_or("");
  // The key is decoded only when set and non-empty, so otherwise s.secret_key keeps its default.
  if (auto key = env("CORVEL_SECRET_KEY"); key && !key->empty()) {
    // The value itself stays out of the message: it is a secret.
    auto decoded = decode_key(*key);
    if (!decoded)
      return fail(
          std::string("CORVEL_SECRET_KEY must be 32 bytes written as 64 hex digits or in base64"));
    s.secret_key = std::move(*decoded);
  }
  s.ai_model = env("CORVEL_AI_MODEL").value_or("");
  s.ai_api_key = env("CORVEL_AI_API_KEY").value_or("");
  if (auto password = env("CORVEL_DEMO_PASSWORD"); password && !password->empty()) {
    // An absent or empty password keeps the default, but a short one stops the service.
    if (password->size() < 8)
      return fail(std::string("CORVEL_DEMO_PASSWORD must be at least 8 characters"));
    s.demo_password = *password;
  }
  return s;
}

}  // namespace corvel
