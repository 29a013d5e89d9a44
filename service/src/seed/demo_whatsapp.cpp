// The demo shop's WhatsApp line: a test connection on the simulated provider that went through
// verification and webhook subscription, with the provider's templates synchronised, so the
// broadcast form has connections and templates to offer from the first start.
#include <sodium.h>

#include "domains/whatsapp/model.hpp"
#include "domains/whatsapp/repository.hpp"
#include "domains/whatsapp/transport.hpp"
#include "seed/demo.hpp"

namespace corvel::seed {

void seed_whatsapp(demo_context& ctx) {
  if (sodium_init() < 0) return;
  // The token of a simulated account: random, so no demo database shares a secret.
  std::string token(32, '\0');
  randombytes_buf(token.data(), token.size());
  std::string token_text(2 * token.size() + 1, '\0');
  sodium_bin2hex(token_text.data(), token_text.size(),
                 reinterpret_cast<const unsigned char*>(token.data()), token.size());
  token_text.pop_back();

  secret_box own(ctx.config.secret_key, secret_key_file_for(ctx.config.db_path));
  secret_box& box = ctx.secrets != nullptr ? *ctx.secrets : own;

  whatsapp::connection c;
  c.id = ctx.new_id();
  c.organization_id = ctx.organization_id;
  c.display_name = "Savanna Home WhatsApp (test)";
  c.environment = "test";
  c.waba_id = "WABA_CORVEL_DEMO";
  c.phone_number_id = "PNID_CORVEL_DEMO";
  c.phone_number = "+254 709 000 100";
  c.sealed_access_token = box.seal(token_text);
  c.created_at = ctx.days_ago(30);
  c.verified_at = ctx.days_ago(30 - 0.01);
  c.subscribed_at = c.activated_at = ctx.days_ago(30 - 0.02);
  c.subscription_status = "subscribed";
  c.status = "active";

  const auto provider = whatsapp::make_fake_transport();
  const whatsapp::credentials creds{*c.waba_id, *c.phone_number_id, token_text};
  if (auto phone = provider->read_phone_number(creds))
    c.verified_business_name = phone->verified_name;
  const auto synced_at = ctx.days_ago(1);
  c.templates_synced_at = synced_at;
  c.updated_at = synced_at;
  whatsapp::insert(ctx.db, c);

  std::vector<whatsapp::provider_template> kept;
  if (auto templates = provider->message_templates(creds))
    for (const auto& t : *templates)
      kept.push_back(whatsapp::kept_template(t, c, synced_at, ctx.new_id()));
  whatsapp::replace_templates(ctx.db, c.id, kept);
}

}  // namespace corvel::seed
