#pragma once
// WhatsApp connections, their provider templates and customers' consents, scoped to one
// organization on every call that starts from a signed-in member. The webhook, which starts
// from the provider, finds a connection by its phone number id alone.
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::whatsapp {

struct connection {
  std::string id;
  std::string organization_id;
  std::string display_name;
  std::string environment = "test";
  std::optional<std::string> waba_id;
  std::optional<std::string> phone_number_id;
  std::optional<std::string> phone_number;
  std::string status = "draft";
  std::optional<std::string> sealed_access_token;  // never leaves the service
  std::optional<std::string> verified_business_name;
  std::optional<std::string> verified_at;
  std::optional<std::string> subscription_status;
  std::optional<std::string> subscribed_at;
  std::optional<std::string> activated_at;
  std::optional<std::string> last_error_code;
  std::optional<std::string> last_error_detail;
  std::optional<std::string> templates_synced_at;
  std::optional<std::string> idempotency_key;
  std::optional<std::string> request_fingerprint;
  std::string created_at;
  std::string updated_at;
};

struct provider_template {
  std::string id;
  std::string organization_id;
  std::string connection_id;
  std::string provider_template_id;
  std::string name;
  std::string language;
  std::string category;
  std::string status;
  std::string body_text;
  std::vector<std::string> variable_schema;
  std::optional<std::string> required_media_type;
  bool supported = false;
  std::string synced_at;
};

struct consent {
  std::string customer_id;
  std::string purpose;
  std::string status;
  std::string source;
  std::string recorded_at;
};

// Newest first.
std::vector<connection> list(db::connection& db, const std::string& organization_id);
std::optional<connection> find(db::connection& db, const std::string& organization_id,
                               const std::string& id);
std::optional<connection> find_by_idempotency_key(db::connection& db,
                                                  const std::string& organization_id,
                                                  const std::string& key);
// Whichever organization holds it.
std::optional<connection> find_by_phone_number_id(db::connection& db,
                                                  const std::string& phone_number_id);
// The organization's first active connection that can send (identifiers and a token held).
std::optional<connection> sending_connection(db::connection& db,
                                             const std::string& organization_id);
void insert(db::connection& db, const connection& c);
void save(db::connection& db, const connection& c);
void remove(db::connection& db, const std::string& id);

// By name, then language.
std::vector<provider_template> templates_of(db::connection& db, const std::string& connection_id,
                                            bool supported_only);
// Replaces the connection's templates with these.
void replace_templates(db::connection& db, const std::string& connection_id,
                       const std::vector<provider_template>& items);

std::optional<consent> find_consent(db::connection& db, const std::string& customer_id,
                                    const std::string& purpose);
void save_consent(db::connection& db, const std::string& organization_id, const consent& c,
                  const std::optional<std::string>& recorded_by_user_id);

}  // namespace corvel::whatsapp
