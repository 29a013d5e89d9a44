// The simulated provider: the answers of the Cloud API, decided by rules instead of a
// network, so demos and tests reach every outcome. Anything holding "invalid" is refused with
// the error the provider gives for it.
#include "domains/whatsapp/transport.hpp"
#include "util/ids.hpp"

namespace corvel::whatsapp {
namespace {

// A plain substring test that is case-sensitive, so "Invalid" does not match. An empty string
// never matches, which means an unset identifier (read as "" by credentials_of) passes every
// check. For example, a token of "my-invalid-token" is refused.
bool looks_invalid(const std::string& text) { return text.find("invalid") != std::string::npos; }

// This is the refusal every operation gives when the token fails. The token is checked before any
// identifier, so when both hold "invalid" this error is the one returned.
provider_error bad_token() {
  return {.http_status = 401,
          .code = 190,
          .type = "OAuthException",
          .message = "Invalid OAuth access token - Cannot parse access token",
          .fbtrace_id = "FakeTrace190"};
}

// The refused id is put into the message, so the caller can see which identifier was rejected.
provider_error unknown_object(const std::string& id) {
  return {.http_status = 400,
          .code = 100,
          .type = "GraphMethodException",
          .message = "Unsupported get request. Object with ID '" + id +
                     "' does not exist, cannot be loaded due to missing permissions, or does "
                     "not support this operation.",
          .error_subcode = 33,
          .fbtrace_id = "FakeTrace100"};
}

// Keeps no state. Each operation checks the token first, then the identifier that operation needs:
// phone_number_id for reading and sending, waba_id for subscribing and listing templates.
class fake_transport final : public transport {
 public:
  outcome<phone_number_info> read_phone_number(const credentials& c) override {
    if (looks_invalid(c.access_token)) return fail(bad_token());
    if (looks_invalid(c.phone_number_id)) return fail(unknown_object(c.phone_number_id));
    // The same name and number come back for any credentials that pass both checks.
    return phone_number_info{.verified_name = "Corvel CRM Test Business",
                             .display_phone_number = "+1 555 010 4000"};
  }

  outcome<nothing> subscribe(const credentials& c) override {
    if (looks_invalid(c.access_token)) return fail(bad_token());
    if (looks_invalid(c.waba_id)) return fail(unknown_object(c.waba_id));
    return nothing{};
  }

  // Through kept_template, 1005 is unsupported because it is PENDING, 1006 is unsupported because
  // its LOCATION header cannot be filled, and 1004 gets required_media_type "image". The other
  // three need no media.
  outcome<std::vector<remote_template>> message_templates(const credentials& c) override {
    if (looks_invalid(c.access_token)) return fail(bad_token());
    if (looks_invalid(c.waba_id)) return fail(unknown_object(c.waba_id));
    // Four the broadcast form can use, one still in review and one whose header it cannot
    // fill (a location).
    return std::vector<remote_template>{
        {"fake-tpl-1001", "order_confirmation", "en", "UTILITY", "APPROVED",
         "Hello {{1}}, thank you for your order {{2}}. We will confirm the delivery day within "
         "24 hours.",
         ""},
        {"fake-tpl-1002", "delivery_update", "en", "UTILITY", "APPROVED",
         "Hi {{1}}, your order {{2}} is on its way and should reach you on {{3}}.", "TEXT"},
        {"fake-tpl-1003", "payment_reminder", "en", "UTILITY", "APPROVED",
         "Hello {{1}}, a friendly reminder that KES {{2}} for order {{3}} is still due.", ""},
        {"fake-tpl-1004", "weekend_offer", "en", "MARKETING", "APPROVED",
         "Hi {{1}}, this weekend only: {{2}} off selected items. Reply STOP to opt out.", "IMAGE"},
        {"fake-tpl-1005", "new_arrivals", "en", "MARKETING", "PENDING",
         "New arrivals are in, {{1}}! Reply to see the catalogue.", ""},
        {"fake-tpl-1006", "store_location", "en", "UTILITY", "APPROVED",
         "Find us here, {{1}}. We are open until 6 pm.", "LOCATION"},
    };
  }

  // The recipient and the body are ignored. Each success returns "wamid.fake." followed by
  // whatever ids::random_id yields.
  outcome<std::string> send_text(const credentials& c, const std::string&,
                                 const std::string&) override {
    if (looks_invalid(c.access_token)) return fail(bad_token());
    if (looks_invalid(c.phone_number_id)) return fail(unknown_object(c.phone_number_id));
    return "wamid.fake." + ids::random_id();
  }
};

}  // namespace

// A fresh instance on each call; the instances share nothing.
std::unique_ptr<transport> make_fake_transport() { return std::make_unique<fake_transport>(); }

// Only the exact value "cloud" selects the real transport. Any other value, including an empty one
// or a misspelling, falls back to the fake.
std::unique_ptr<transport> make_transport(const settings& s) {
  if (s.whatsapp_provider_transport == "cloud") return make_cloud_transport(s);
  return make_fake_transport();
}

}  // namespace corvel::whatsapp
