/*
 * Derives a connection's status from the fields it holds and clears what verification established.
 * Opens the sealed token into credentials for the transport. Turns a provider's template into the
 * stored form, with its placeholder keys and a flag saying whether a broadcast can fill it. The
 * to_json overloads shape connections, templates and provider errors for responses, turning absent
 * optionals into JSON null.
 */
#include "domains/whatsapp/model.hpp"

#include <algorithm>

#include "app.hpp"

namespace corvel::whatsapp {
namespace {

using nlohmann::json;

// An empty optional becomes JSON null, not a missing key, so every connection field appears in the
// output.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Only ASCII letters, digits and underscore count, whatever the locale.
bool is_key_character(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

}  // namespace

// Only has_value is tested, so an empty string still counts as held.
std::string settled_status(const connection& c) {
  return c.waba_id && c.phone_number_id && c.sealed_access_token ? "configured" : "draft";
}

// Keeps the identifiers, the token and templates_synced_at. The status is recomputed only after
// the fields are cleared; a disabled connection stays disabled.
void forget_verification(connection& c) {
  c.verified_business_name.reset();
  c.verified_at.reset();
  c.subscription_status.reset();
  c.subscribed_at.reset();
  c.activated_at.reset();
  c.last_error_code.reset();
  c.last_error_detail.reset();
  if (c.status != "disabled") c.status = settled_status(c);
}

// Two ways to get nullopt: no token is held, or it fails to open. Missing identifiers become empty
// strings rather than failing.
std::optional<credentials> credentials_of(app& a, const connection& c) {
  if (!c.sealed_access_token) return std::nullopt;
  auto token = a.secrets.open(*c.sealed_access_token);
  if (!token) return std::nullopt;
  return credentials{c.waba_id.value_or(""), c.phone_number_id.value_or(""), std::move(*token)};
}

// Example: "Hi {{1}}, {{name}}, {{1}} {{ x }}" gives "1" and "name". The repeated 1 is dropped,
// and "{{ x }}" is skipped because spaces are not key characters. An unclosed "{{" ends the scan.
std::vector<std::string> variable_keys(const std::string& body) {
  std::vector<std::string> keys;
  for (auto open = body.find("{{"); open != std::string::npos; open = body.find("{{", open + 2)) {
    const auto close = body.find("}}", open + 2);
    if (close == std::string::npos) break;
    const auto key = body.substr(open + 2, close - open - 2);
    if (key.empty() || !std::all_of(key.begin(), key.end(), is_key_character)) continue;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

// IMAGE, VIDEO and DOCUMENT headers map to a media type, while "" and TEXT need none. Any other
// format, such as LOCATION, leaves header_ok false. The status must equal "APPROVED" exactly. The
// placeholder keys are computed even for unsupported templates.
provider_template kept_template(const remote_template& r, const connection& c,
                                const std::string& synced_at, std::string id) {
  provider_template t;
  t.id = std::move(id);
  t.organization_id = c.organization_id;
  t.connection_id = c.id;
  t.provider_template_id = r.provider_id;
  t.name = r.name;
  t.language = r.language;
  t.category = r.category;
  t.status = r.status;
  t.body_text = r.body_text;
  t.variable_schema = variable_keys(r.body_text);
  if (r.header_format == "IMAGE") t.required_media_type = "image";
  if (r.header_format == "VIDEO") t.required_media_type = "video";
  if (r.header_format == "DOCUMENT") t.required_media_type = "document";
  const bool header_ok =
      r.header_format.empty() || r.header_format == "TEXT" || t.required_media_type.has_value();
  t.supported = r.status == "APPROVED" && !r.body_text.empty() && header_ok;
  t.synced_at = synced_at;
  return t;
}

json to_json(const connection& c) {
  // The token stays here: only whether one is held.
  return {{"id", c.id},
          {"display_name", c.display_name},
          {"environment", c.environment},
          {"waba_id", optional_json(c.waba_id)},
          {"phone_number_id", optional_json(c.phone_number_id)},
          {"phone_number", optional_json(c.phone_number)},
          {"status", c.status},
          {"has_access_token", c.sealed_access_token.has_value()},
          {"verified_business_name", optional_json(c.verified_business_name)},
          {"verified_at", optional_json(c.verified_at)},
          {"subscription_status", optional_json(c.subscription_status)},
          {"subscribed_at", optional_json(c.subscribed_at)},
          {"activated_at", optional_json(c.activated_at)},
          {"last_error_code", optional_json(c.last_error_code)},
          {"last_error_detail", optional_json(c.last_error_detail)},
          {"templates_synced_at", optional_json(c.templates_synced_at)},
          {"created_at", c.created_at},
          {"updated_at", c.updated_at}};
}

json to_json(const provider_template& t) {
  json out{{"id", t.id},
           {"connection_id", t.connection_id},
           {"provider_template_id", t.provider_template_id},
           {"name", t.name},
           {"language", t.language},
           {"category", t.category},
           {"status", t.status},
           {"body_text", t.body_text},
           {"variable_schema", t.variable_schema},
           {"supported", t.supported},
           {"synced_at", t.synced_at}};
  // Absent, not null, when the header needs no media.
  if (t.required_media_type) out["required_media_type"] = *t.required_media_type;
  return out;
}

// code is null only when the provider was unreachable and no code was set. A provider that
// answered with code 0 still reports 0. An empty type or trace id becomes null.
json to_json(const provider_error& e) {
  return {{"code", e.unreachable && e.code == 0 ? json() : json(e.code)},
          {"type", e.type.empty() ? json() : json(e.type)},
          {"message", e.message},
          {"error_subcode", e.error_subcode ? json(*e.error_subcode) : json()},
          {"fbtrace_id", e.fbtrace_id.empty() ? json() : json(e.fbtrace_id)}};
}

}  // namespace corvel::whatsapp
