/*
 * Sends a list of chat turns to a chat-completions endpoint and reduces the outcome to a
 * completion or a one-line failure summary. complete splits the configured base address into an
 * origin for the HTTP client and a path prefix. It then posts the model and messages, adding a
 * bearer key when one is set, and gives transport errors, non-2xx answers and malformed bodies
 * separate summaries. Error text from the provider's body passes through excerpt, which removes
 * the key, flattens control characters and limits the length. Token counts come from the optional
 * usage object and default to zero.
 */
#include "domains/copilot/provider.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>

#include "util/text.hpp"

namespace corvel::copilot {
namespace {

using nlohmann::json;

// Counted in bytes, not characters; the ellipsis that shortened appends comes on top of this
// limit.
constexpr std::size_t max_excerpt = 160;

// "https://host:port/v1/" → {"https://host:port", "/v1"}.
std::pair<std::string, std::string> split_base(const std::string& base) {
  const auto scheme_end = base.find("://");
  const auto path_start = base.find('/', scheme_end + 3);
  std::string origin = path_start == std::string::npos ? base : base.substr(0, path_start);
  std::string path = path_start == std::string::npos ? std::string() : base.substr(path_start);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return {origin, path};
}

// At most max bytes, cut before a UTF-8 continuation byte so no character is split.
std::string shortened(const std::string& text, std::size_t max) {
  // Text already within max comes back unchanged, with no ellipsis.
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// A short, single-line excerpt of what the provider said about a failure: its error message
// when it sent JSON, else the start of the text.
std::string excerpt(const std::string& body, const std::string& secret) {
  std::string said;
  const auto parsed = json::parse(body, nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    // Accepts both {"error": …} and an object whose own top-level "message" is the text.
    const auto& error = parsed.contains("error") ? parsed["error"] : parsed;
    if (error.is_string()) {
      said = error.get<std::string>();
    } else if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      said = error["message"].get<std::string>();
    }
  } else if (body.find('<') == std::string::npos) {
    // When the body is not JSON and contains no '<', it is taken as plain text.
    said = body;  // plain text; an HTML error page says nothing useful in one line
  }
  // The key is removed before any trimming or cutting, so no excerpt can carry it.
  said = without_secret(std::move(said), secret);
  std::string line;
  // Newlines, tabs and other control bytes become spaces, which keeps the summary on one line.
  for (char c : said) line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  line = text::trim(line);
  return shortened(line, max_excerpt);
}

// timed_out is false here; only the timeout branch in complete sets it.
provider_failure failure(std::string summary) { return {false, std::move(summary)}; }

}  // namespace

std::vector<std::string> missing_settings(const settings& s) {
  std::vector<std::string> missing;
  if (s.ai_base_url.empty()) missing.emplace_back("CORVEL_AI_BASE_URL");
  // Only the address and the model are required. An empty key is allowed and means no
  // Authorization header is sent. A model of only whitespace counts as missing.
  if (text::trim(s.ai_model).empty()) missing.emplace_back("CORVEL_AI_MODEL");
  return missing;
}

std::string without_secret(std::string text, const std::string& secret) {
  // An empty secret would match at every position, so the text is returned as is.
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "[key]");
  return text;
}

result<completion, provider_failure> complete(const settings& s, const std::vector<turn>& turns) {
  const auto [origin, prefix] = split_base(s.ai_base_url);
  httplib::Client client(origin);
  // An origin the client cannot use is reported as a setting problem before any request is made.
  if (!client.is_valid()) return fail(failure("CORVEL_AI_BASE_URL is not a usable address."));
  // The same value bounds connecting, writing and reading separately, so one call can take longer
  // than it in total.
  const auto wait = std::chrono::milliseconds(s.ai_timeout_ms);
  client.set_connection_timeout(wait);
  client.set_read_timeout(wait);
  client.set_write_timeout(wait);

  json messages = json::array();
  for (const auto& t : turns) messages.push_back({{"role", t.role}, {"content", t.content}});
  const json request{{"model", text::trim(s.ai_model)}, {"messages", std::move(messages)}};
  httplib::Headers headers{{"Accept", "application/json"}};
  if (!s.ai_api_key.empty()) headers.emplace("Authorization", "Bearer " + s.ai_api_key);

  const auto started = std::chrono::steady_clock::now();
  auto res = client.Post(prefix + "/chat/completions", headers, request.dump(), "application/json");
  if (!res) {
    const auto error = res.error();
    // A read error counts as a timeout only when the full wait has passed since sending. An
    // earlier read error falls through to the generic connection failure.
    const bool waited = std::chrono::steady_clock::now() - started >= wait;
    // Example: 30000 ms reads "30 seconds", while 2500 ms reads "2500 ms".
    if (error == httplib::Error::ConnectionTimeout || (error == httplib::Error::Read && waited))
      return fail(provider_failure{
          true,
          "The AI provider did not answer within " +
              (s.ai_timeout_ms % 1000 == 0 ? std::to_string(s.ai_timeout_ms / 1000) + " seconds"
                                           : std::to_string(s.ai_timeout_ms) + " ms") +
              "."});
    if (error == httplib::Error::Connection)
      return fail(failure("Could not reach the AI provider at " + origin + "."));
    if (error == httplib::Error::SSLConnection || error == httplib::Error::SSLServerVerification ||
        error == httplib::Error::SSLLoadingCerts)
      return fail(failure("Could not set up a secure connection to the AI provider at " + origin +
                          " (" + httplib::to_string(error) + ")."));
    return fail(
        failure("The connection to the AI provider failed (" + httplib::to_string(error) + ")."));
  }
  // Any status outside 200–299, redirects included, fails with the status and whatever excerpt the
  // body gives.
  if (res->status < 200 || res->status >= 300) {
    auto said = excerpt(res->body, s.ai_api_key);
    return fail(failure("The AI provider answered " + std::to_string(res->status) +
                        (said.empty() ? std::string(".") : ": " + said)));
  }
  const auto answer = json::parse(res->body, nullptr, false);
  // Points into answer, which lives until the function returns.
  const json* content = nullptr;
  if (!answer.is_discarded() && answer.is_object() && answer.contains("choices") &&
      answer["choices"].is_array() && !answer["choices"].empty()) {
    const auto& first = answer["choices"][0];
    if (first.is_object() && first.contains("message") && first["message"].is_object() &&
        first["message"].contains("content") && first["message"]["content"].is_string())
      content = &first["message"]["content"];
  }
  // A JSON answer lacking a string at choices[0].message.content fails the same way as a body that
  // is not JSON at all.
  if (content == nullptr)
    return fail(failure("The AI provider's answer held no reply (choices[0].message.content)."));
  completion out;
  out.text = text::trim(content->get<std::string>());
  // Trimming first means a reply of only whitespace counts as empty.
  if (out.text.empty()) return fail(failure("The AI provider answered with an empty reply."));
  if (answer.contains("usage") && answer["usage"].is_object()) {
    const auto& usage = answer["usage"];
    // A count that is missing, not an integer or negative becomes 0.
    auto count = [&](const char* name) -> std::int64_t {
      return usage.contains(name) && usage[name].is_number_integer()
                 ? std::max<std::int64_t>(0, usage[name].get<std::int64_t>())
                 : 0;
    };
    out.prompt_tokens = count("prompt_tokens");
    out.completion_tokens = count("completion_tokens");
  }
  return out;
}

}  // namespace corvel::copilot
