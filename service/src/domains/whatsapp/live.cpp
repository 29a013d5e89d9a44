#include "domains/whatsapp/live.hpp"

#include "app.hpp"
#include "domains/whatsapp/model.hpp"
#include "domains/whatsapp/repository.hpp"
#include "domains/whatsapp/transport.hpp"
#include "util/clock.hpp"

namespace corvel::whatsapp {
namespace {

// What to send and to whom, read before the network call; a reason instead when it cannot go.
struct prepared {
  std::optional<credentials> creds;
  std::string to;
  std::string failure;
};

prepared prepare(app& a, db::connection& db, const conversations::message& m) {
  prepared p;
  if (m.media) {
    p.failure = "The cloud transport sends text messages only.";
    return p;
  }
  const auto c = sending_connection(db, m.organization_id);
  if (!c) {
    p.failure = "No active WhatsApp connection can send for this workspace.";
    return p;
  }
  auto st = db.prepare("SELECT phone_key FROM customers WHERE id = ?1");
  st.bind_all(m.customer_id);
  if (st.step() && !st.is_null(0)) p.to = st.text(0);
  if (p.to.empty()) {
    p.failure = "The customer has no WhatsApp number.";
    return p;
  }
  p.creds = credentials_of(a, *c);
  if (!p.creds) p.failure = "The connection's access token cannot be read; enter it again.";
  return p;
}

}  // namespace

void hand_over(app& a, conversations::message& m) {
  // No connection is held while WhatsApp answers: a slow provider would otherwise hold the
  // service's few connections, and every other request would wait behind it.
  auto p = prepare(a, *a.db.acquire(), m);
  std::optional<std::string> provider_id;
  if (p.failure.empty()) {
    auto sent = make_transport(a.config)->send_text(*p.creds, p.to, m.body);
    if (sent) {
      provider_id = *sent;
    } else {
      const auto& e = sent.error();
      p.failure = e.unreachable && e.code == 0
                      ? "WhatsApp Cloud API unreachable: " + e.message
                      : "WhatsApp Cloud API error " + std::to_string(e.code) + ": " + e.message;
    }
  }
  const auto now = iso_time_ms(a.clock.now_ms());
  auto db = a.db.acquire();
  db::transaction tx(*db);
  if (provider_id) {
    m.status = "sent";
    m.sent_at = now;
  } else {
    m.status = "failed";
    m.failed_at = now;
    m.failure_reason = p.failure;
  }
  m.next_step_at.reset();
  conversations::save_delivery(*db, m);
  if (provider_id) {
    auto st = db->prepare("UPDATE messages SET provider_message_id = ?2 WHERE id = ?1");
    st.bind_all(m.id, *provider_id);
    st.run();
  }
  tx.commit();
}

}  // namespace corvel::whatsapp
