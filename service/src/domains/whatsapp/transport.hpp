#pragma once
// The WhatsApp provider behind one interface, with two transports: "fake" answers from rules
// (an identifier or token holding "invalid" is refused the way the provider refuses it), and
// "cloud" calls the WhatsApp Cloud API over HTTP. The routes never know which one they use.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings.hpp"
#include "util/result.hpp"

namespace corvel::whatsapp {

// The provider's error object ({"error": {"message", "type", "code", "error_subcode",
// "fbtrace_id"}}), or a transport failure (unreachable: no answer, or one that could not be
// read) described the same way.
struct provider_error {
  int http_status = 0;  // the provider's HTTP status; 0 when it did not answer
  bool unreachable = false;
  std::int64_t code = 0;
  std::string type{};
  std::string message{};
  std::optional<std::int64_t> error_subcode{};
  std::string fbtrace_id{};
};

// What a call needs to reach the account. The token is the only secret; nothing here is
// logged.
struct credentials {
  std::string waba_id;
  std::string phone_number_id;
  std::string access_token;
};

struct phone_number_info {
  std::string verified_name{};
  std::string display_phone_number{};
};

struct remote_template {
  std::string provider_id;
  std::string name;
  std::string language;
  std::string category;  // as the provider spells it: MARKETING, UTILITY, AUTHENTICATION
  std::string status;    // APPROVED, PENDING, REJECTED, PAUSED…
  std::string body_text;
  std::string header_format;  // empty without a header; TEXT, IMAGE, VIDEO, DOCUMENT, LOCATION
};

template <class T>
using outcome = result<T, provider_error>;

struct nothing {};

class transport {
 public:
  virtual ~transport() = default;
  // Reads the phone number: that the token may see it and which business it belongs to.
  virtual outcome<phone_number_info> read_phone_number(const credentials& c) = 0;
  // Subscribes the app to the account's webhooks.
  virtual outcome<nothing> subscribe(const credentials& c) = 0;
  // Every message template of the account.
  virtual outcome<std::vector<remote_template>> message_templates(const credentials& c) = 0;
  // Sends a text message to a WhatsApp user (digits of the number, no "+"); the provider's
  // message id.
  virtual outcome<std::string> send_text(const credentials& c, const std::string& to,
                                         const std::string& body) = 0;
};

// The transport the settings name (WHATSAPP_PROVIDER_TRANSPORT).
std::unique_ptr<transport> make_transport(const settings& s);
std::unique_ptr<transport> make_fake_transport();
std::unique_ptr<transport> make_cloud_transport(const settings& s);

}  // namespace corvel::whatsapp
