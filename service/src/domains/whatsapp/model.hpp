#pragma once
// The rules of a connection's life and its JSON shape, shared by the routes, the webhook, the
// live sender and the demo seed.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domains/whatsapp/repository.hpp"
#include "domains/whatsapp/transport.hpp"

namespace corvel {
struct app;
}

namespace corvel::whatsapp {

// What a connection's status is when nothing has been verified: draft until the WABA id, the
// phone number id and a token are all held, configured once they are.
std::string settled_status(const connection& c);

// New identifiers or a new token: what verification and subscription established no longer
// holds. The status goes back to draft or configured unless the connection is disabled.
void forget_verification(connection& c);

// The connection's identifiers and its token, opened; nullopt when the token cannot be opened
// with this service's key (the key changed since it was stored).
std::optional<credentials> credentials_of(app& a, const connection& c);

// The keys of a template body's placeholders ({{1}}, {{name}}), in the order they first appear.
std::vector<std::string> variable_keys(const std::string& body);

// A provider template as this service keeps it; `supported` when a broadcast can send it
// (approved, with a body, and a header it knows how to fill).
provider_template kept_template(const remote_template& r, const connection& c,
                                const std::string& synced_at, std::string id);

nlohmann::json to_json(const connection& c);
nlohmann::json to_json(const provider_template& t);
nlohmann::json to_json(const provider_error& e);

}  // namespace corvel::whatsapp
