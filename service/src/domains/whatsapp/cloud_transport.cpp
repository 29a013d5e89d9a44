// The WhatsApp Cloud API over HTTP: the Graph API's documented endpoints, at the base address
// the settings give (its version included). The access token travels in the Authorization
// header and nowhere else; nothing here logs.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "domains/whatsapp/transport.hpp"

namespace corvel::whatsapp {
namespace {

using nlohmann::json;

// At most this many pages of templates (100 each) are read in one sync.
constexpr int max_template_pages = 20;

// "https://graph.facebook.com/v21.0/" → {"https://graph.facebook.com", "/v21.0"}.
std::pair<std::string, std::string> split_base(const std::string& base) {
  const auto scheme_end = base.find("://");
  // Adding 3 skips "://", so the slash search starts at the host. With no slash after the host,
  // the whole base is the origin and the path is empty.
  const auto path_start = base.find('/', scheme_end + 3);
  std::string origin = path_start == std::string::npos ? base : base.substr(0, path_start);
  // Trailing slashes are trimmed so that request paths, which all begin with "/", join without a
  // double slash.
  std::string path = path_start == std::string::npos ? std::string() : base.substr(path_start);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return {origin, path};
}

// Missing keys, non-string values and non-object inputs all give an empty string, so callers treat
// absent and empty alike.
std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Used for answers that cannot be acted on as well as for network failures; no HTTP status is set.
provider_error unreachable(std::string message) {
  return {.unreachable = true, .message = std::move(message)};
}

// The provider's {"error": {...}} as it sent it; an answer without one is described by its
// status.
provider_error error_of(int status, const std::string& body) {
  // Parsing with exceptions off yields a discarded value for a body that is not JSON, which then
  // falls through to the status-only description.
  const auto parsed = json::parse(body, nullptr, false);
  const json* error = nullptr;
  if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_object())
    error = &parsed["error"];
  // Only this fallback marks 5xx answers unreachable. When the provider sent an error object, the
  // flag keeps provider_error's default.
  if (error == nullptr)
    return {.http_status = status,
            .unreachable = status >= 500,
            .message = "The WhatsApp Cloud API answered HTTP " + std::to_string(status) + "."};
  provider_error e{.http_status = status};
  if (error->contains("code") && (*error)["code"].is_number_integer())
    e.code = (*error)["code"].get<std::int64_t>();
  if (error->contains("error_subcode") && (*error)["error_subcode"].is_number_integer())
    e.error_subcode = (*error)["error_subcode"].get<std::int64_t>();
  e.type = text_of(*error, "type");
  e.message = text_of(*error, "message");
  e.fbtrace_id = text_of(*error, "fbtrace_id");
  // A provider error without a message still gets readable text.
  if (e.message.empty()) e.message = "The WhatsApp Cloud API refused the request.";
  return e;
}

class cloud_transport final : public transport {
 public:
  // The base is split once here. The timeout applies separately to connecting, reading and writing
  // on every call.
  explicit cloud_transport(const settings& s)
      : base_(split_base(s.meta_graph_base_url)), timeout_ms_(s.graph_timeout_ms) {}

  outcome<phone_number_info> read_phone_number(const credentials& c) override {
    auto answer =
        call("GET",
             "/" + c.phone_number_id + "?fields=verified_name,display_phone_number,quality_rating",
             c.access_token, nullptr);
    if (!answer) return fail(answer.error());
    // Only verified_name and display_phone_number are kept; either comes back empty if the answer
    // lacks it.
    return phone_number_info{.verified_name = text_of(*answer, "verified_name"),
                             .display_phone_number = text_of(*answer, "display_phone_number")};
  }

  outcome<nothing> subscribe(const credentials& c) override {
    auto answer = call("POST", "/" + c.waba_id + "/subscribed_apps", c.access_token, nullptr);
    if (!answer) return fail(answer.error());
    // A 2xx answer is not enough: the body must carry success true, or the subscription counts as
    // unconfirmed.
    if (!answer->is_object() || !answer->value("success", false))
      return fail(unreachable("The WhatsApp Cloud API did not confirm the subscription."));
    return nothing{};
  }

  outcome<std::vector<remote_template>> message_templates(const credentials& c) override {
    std::vector<remote_template> out;
    std::string after;
    // Pages are followed by the after cursor until none is given, for at most 20 pages of 100;
    // templates beyond that are not read.
    for (int page = 0; page < max_template_pages; ++page) {
      std::string path = "/" + c.waba_id +
                         "/message_templates?fields=id,name,language,status,category,components"
                         "&limit=100";
      if (!after.empty()) path += "&after=" + httplib::detail::encode_query_param(after);
      auto answer = call("GET", path, c.access_token, nullptr);
      if (!answer) return fail(answer.error());
      // One malformed page fails the whole sync, and the templates read so far are discarded.
      if (!answer->is_object() || !answer->contains("data") || !(*answer)["data"].is_array())
        return fail(unreachable("The WhatsApp Cloud API's template list held no data."));
      for (const auto& item : (*answer)["data"]) {
        remote_template t;
        t.provider_id = text_of(item, "id");
        t.name = text_of(item, "name");
        t.language = text_of(item, "language");
        t.category = text_of(item, "category");
        t.status = text_of(item, "status");
        if (item.contains("components") && item["components"].is_array())
          for (const auto& part : item["components"]) {
            const auto type = text_of(part, "type");
            // Of the components, only BODY's text and HEADER's format are kept; other component
            // types are ignored.
            if (type == "BODY") t.body_text = text_of(part, "text");
            if (type == "HEADER") t.header_format = text_of(part, "format");
          }
        // Templates without a name or a language are dropped.
        if (!t.name.empty() && !t.language.empty()) out.push_back(std::move(t));
      }
      after.clear();
      const auto& paging = answer->contains("paging") ? (*answer)["paging"] : json();
      // A next page is fetched only when paging has next and a non-empty cursors.after; if either
      // is missing, the loop ends.
      if (paging.is_object() && paging.contains("next") && paging.contains("cursors"))
        after = text_of(paging["cursors"], "after");
      if (after.empty()) break;
    }
    return out;
  }

  outcome<std::string> send_text(const credentials& c, const std::string& to,
                                 const std::string& body) override {
    // preview_url false asks the API not to render link previews for the text.
    const json request{{"messaging_product", "whatsapp"},
                       {"recipient_type", "individual"},
                       {"to", to},
                       {"type", "text"},
                       {"text", {{"preview_url", false}, {"body", body}}}};
    auto answer = call("POST", "/" + c.phone_number_id + "/messages", c.access_token, &request);
    if (!answer) return fail(answer.error());
    // The sent message's id is taken from the first entry of messages; an answer without one is
    // treated as a failure.
    if (answer->is_object() && answer->contains("messages") && (*answer)["messages"].is_array() &&
        !(*answer)["messages"].empty()) {
      auto id = text_of((*answer)["messages"][0], "id");
      if (!id.empty()) return id;
    }
    return fail(unreachable("The WhatsApp Cloud API's answer held no message id."));
  }

 private:
  // A new client is built for each call. Any method other than GET is sent as a POST, with an
  // empty body when none is given.
  outcome<json> call(const std::string& method, const std::string& path, const std::string& token,
                     const json* body) {
    httplib::Client client(base_.first);
    // An unusable base address is reported as unreachable before anything is sent.
    if (!client.is_valid())
      return fail(unreachable("META_GRAPH_BASE_URL is not a usable address."));
    const auto wait = std::chrono::milliseconds(timeout_ms_);
    client.set_connection_timeout(wait);
    client.set_read_timeout(wait);
    client.set_write_timeout(wait);
    const httplib::Headers headers{{"Authorization", "Bearer " + token},
                                   {"Accept", "application/json"}};
    const auto full = base_.second + path;
    auto res = method == "GET" ? client.Get(full, headers)
                               : client.Post(full, headers, body ? body->dump() : std::string(),
                                             "application/json");
    // No response at all, such as a failed connection or a timeout, becomes unreachable with
    // httplib's error name in the message.
    if (!res)
      return fail(unreachable("Could not reach the WhatsApp Cloud API (" +
                              httplib::to_string(res.error()) + ")."));
    // Non-2xx answers go through error_of; a 2xx answer must still parse as JSON.
    if (res->status < 200 || res->status >= 300) return fail(error_of(res->status, res->body));
    auto parsed = json::parse(res->body, nullptr, false);
    if (parsed.is_discarded())
      return fail(unreachable("The WhatsApp Cloud API answered with something other than JSON."));
    return parsed;
  }

  std::pair<std::string, std::string> base_;
  std::int64_t timeout_ms_;
};

}  // namespace

// The returned transport holds its own copy of the split base address and the timeout, not the
// settings object.
std::unique_ptr<transport> make_cloud_transport(const settings& s) {
  return std::make_unique<cloud_transport>(s);
}

}  // namespace corvel::whatsapp
