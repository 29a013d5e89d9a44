/*
 * Records a message a customer sent in and tells the rest of the service about it. receive() does
 * every database step inside one audit transaction that returns no event. It finds the customer
 * and skips a provider message id that is already stored. It then picks or opens a conversation,
 * inserts the inbound message and moves the conversation and customer on. The locals m, opened and
 * repeat carry the outcome out of the transaction. After it returns, the message and conversation
 * are announced, and conversation_opened automations run when this message opened the thread.
 */
#include "domains/conversations/inbound.hpp"

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "domains/conversations/thread.hpp"
#include "domains/conversations/wire.hpp"
#include "domains/customers/repository.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::conversations {

message receive(app& a, const std::string& organization_id, const std::string& customer_id,
                const inbound& in) {
  auto db = a.db.acquire();
  message m;
  // Set only in the branch that inserts a fresh conversation. It both flags that case and carries
  // the label handed to automations::observe after commit.
  std::optional<std::string> opened;  // the customer's name, when this message opened a thread
  // True when the provider id was already stored. The caller then gets the earlier message back
  // and no announcement or automation runs a second time.
  bool repeat = false;
  // A customer writing in is not a change of the team's: nothing for the trail.
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    auto customer = customers::find(*db, organization_id, customer_id);
    if (!customer) throw http::not_found("Customer not found");
    // Only provider-delivered messages carry an id to check, so demo messages are never treated as
    // duplicates.
    if (in.provider_message_id) {
      auto st =
          db->prepare("SELECT conversation_id, id FROM messages WHERE provider_message_id = ?1");
      st.bind_all(*in.provider_message_id);
      if (st.step()) {
        if (auto stored = find_message(*db, st.text(0), st.text(1))) m = *stored;
        repeat = true;
        return std::nullopt;
      }
    }
    const auto now_ms = a.clock.now_ms();
    const auto now = iso_time_ms(now_ms);
    // latest_of_customer orders by activity and does not filter on status, so a resolved
    // conversation still takes the new message instead of a new one being opened.
    auto c = latest_of_customer(*db, organization_id, customer->id);
    if (!c) {
      conversation fresh;
      fresh.id = ids::random_id();
      fresh.organization_id = organization_id;
      fresh.customer_id = customer->id;
      fresh.customer_display_name = customer->display_name;
      fresh.customer_phone = customer->primary_phone;
      // A new conversation starts with the same instant as its activity, creation and update
      // times.
      fresh.activity_at = fresh.created_at = fresh.updated_at = now;
      insert(*db, fresh);
      c = fresh;
      opened = customer->display_name;
    }
    m.id = ids::random_id();
    m.organization_id = organization_id;
    m.conversation_id = c->id;
    m.customer_id = customer->id;
    m.direction = "inbound";
    m.message_type = in.message_type;
    // An interactive reply with an empty body shows its title as the text. For example, a button
    // reply titled "Yes" with no body is stored with body "Yes".
    m.body = in.body.empty() && in.interactive_title ? *in.interactive_title : in.body;
    m.status = "received";
    // No provider id means the message came from the demo route or chatter, which is marked
    // simulated.
    m.simulated = !in.provider_message_id.has_value();
    m.interactive_type = in.interactive_type;
    m.interactive_reply_id = in.interactive_reply_id;
    m.interactive_title = in.interactive_title;
    m.interactive_description = in.interactive_description;
    m.created_at = now;
    insert(*db, m);
    // The repository's message insert does not write provider_message_id, so it is set here by id.
    // That makes the redelivery lookup above find it next time.
    if (in.provider_message_id) {
      auto st = db->prepare("UPDATE messages SET provider_message_id = ?2 WHERE id = ?1");
      st.bind_all(m.id, *in.provider_message_id);
      st.run();
    }
    // The conversation is updated in memory from the new message and then written by save, with
    // the customer's activity touched in the same transaction.
    apply_message(*c, m, now);
    save(*db, *c);
    customers::touch(*db, customer->id, now);
    return std::nullopt;
  });
  // A redelivery returns here, before any announcement, so listeners see each provider message
  // once.
  if (repeat) return m;
  // Announcements run after in_transaction has returned, on the same lease.
  announce_message(a, "message.created", m);
  announce_conversation(a, *db, organization_id, m.conversation_id);
  if (opened)
    automations::observe(a, *db, organization_id, "conversation_opened", "conversation",
                         m.conversation_id, *opened);
  return m;
}

}  // namespace corvel::conversations
