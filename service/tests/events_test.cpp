// Live events on the real service: each inbox change reaches the streams of its organization
// and no other, a person's own events reach only them, a reconnect resumes after the last id
// it saw (or is told to resync), and streams end with the session and with the service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/calls.hpp"
#include "support/sse.hpp"

namespace corvel::testing {
namespace {

// Base path for the search, per-conversation and message routes used below.
const std::string conversations = "/api/v1/conversations";

// Sets the delivery tick to zero, the random failure rate to zero and turns the demo tools on.
// Delivery then moves only when provider_step ticks it, so each row's status events come in a
// fixed number and order.
test_service manual_service() {
  return test_service([](settings& s) {
    s.delivery_tick_ms = 0;
    s.simulated_failure_rate = 0.0;
    s.demo_tools = true;
  });
}

// Searches with the URL-encoded name and returns the first conversation listed.
json conversation_with(const test_service& t, const std::string& token, const std::string& name) {
  return expect(t, 200, "GET", conversations + "?search=" + encoded(name), token)["items"][0];
}

std::string user_id_of(const test_service& t, const std::string& token) {
  return expect(t, 200, "GET", "/api/v1/auth/me", token)["id"];
}

// Conversation events nest a conversation object, while per-user events such as the copilot draft
// carry a bare conversation_id. This reads whichever form is present.
std::string conversation_of(const sse_event& e) {
  const auto data = json::parse(e.data);
  return data.contains("conversation") ? data["conversation"]["id"] : data["conversation_id"];
}

TEST(Events, EveryInboxChangeReachesItsOrganizationAndNoOther) {
  auto t = manual_service();
  const auto token = t.sign_in(agent).access_token;
  const auto other = register_other(t);
  sse_client mine(t.svc().port(), token);
  sse_client viewing(t.svc().port(), t.sign_in(viewer).access_token);
  sse_client theirs(t.svc().port(), other.access_token);
  // All three streams must be accepted and open before the first change, so that the first row's
  // events can be read from them.
  for (auto* s : {&mine, &viewing, &theirs}) {
    ASSERT_EQ(s->status(), 200);
    ASSERT_TRUE(s->wait_open());
  }
  // Without the key, or without a session, there is no stream.
  sse_client keyless(t.svc().port(),
                     member_with(t, {"customers.view"}, "x@savannahome.co.ke").access_token);
  // A member holding only customers.view is refused with 403, and the refusal text names the
  // inbox.view key it lacks.
  EXPECT_EQ(keyless.status(), 403);
  EXPECT_NE(keyless.refusal().find("inbox.view"), std::string::npos);
  // An empty token means no session at all, so the answer is 401 rather than 403.
  EXPECT_EQ(sse_client(t.svc().port(), "").status(), 401);

  const auto halima = conversation_with(t, token, "Halima Abdalla");
  const auto id = halima["id"].get<std::string>();
  const auto path = conversations + "/" + id;
  // Demo route that posts a message as the conversation's customer, which is how the "writes in"
  // row makes inbound traffic.
  const auto writes_in =
      "/api/v1/demo/customers/" + halima["customer_id"].get<std::string>() + "/messages";
  // Holds the id of the latest reply, so the retry row can target the message that the
  // refused-send row left failed.
  std::string last_sent;
  auto reply = [&] {
    last_sent = expect(t, 201, "POST", path + "/messages", token, {{"body", "Karibu!"}})["id"];
  };
  // Each step advances the clock by 5 and ticks delivery at the new time. The provider row takes
  // three steps and expects three status events, the last one reading "read".
  auto provider_step = [&] {
    t.app().clock.advance(5);
    t.svc().delivery().tick(t.app().clock.now_ms());
  };
  // One row per change: the action, the event names each stream must show in order, and an
  // optional check.
  struct row {
    std::string change;
    std::function<void()> act;
    std::vector<std::string> events;
    std::function<void(const json&)> check = {};  // on the last event's data
  };
  // Rows run in order and share state. The refused send raises the failure rate to 1.0, the retry
  // lowers it again, and the retry reuses last_sent from the refused reply.
  const std::vector<row> rows{
      {"a customer writes in",
       [&] {
         expect(t, 201, "POST", writes_in, token, {{"body", "Is the rug in stock?"}});
       },
       {"message.created", "conversation.updated"},
       [](const json& d) {
         EXPECT_EQ(d["conversation"]["last_message_preview"], "Is the rug in stock?");
         EXPECT_GT(d["conversation"]["unread_count"], 0);
         EXPECT_FALSE(d["conversation"]["window_expires_at"].is_null());
       }},
      {"a reply", reply, {"message.created", "conversation.updated"}},
      {"the provider's steps",
       [&] {
         for (int i = 0; i < 3; ++i) provider_step();
       },
       {"message.status", "message.status", "message.status"},
       [](const json& d) { EXPECT_EQ(d["message"]["status"], "read"); }},
      {"a note",
       [&] {
         expect(t, 201, "POST", path + "/messages", token,
                {{"body", "Check the stock"}, {"message_type", "internal_note"}});
       },
       {"message.created"},
       [](const json& d) { EXPECT_EQ(d["message"]["direction"], "internal"); }},
      {"a refused send",
       [&] {
         // With every send failing, the single provider step after the reply turns it to "failed".
         t.svc().delivery().set_failure_rate(1.0);
         reply();
         provider_step();
       },
       {"message.created", "conversation.updated", "message.status"},
       [](const json& d) { EXPECT_EQ(d["message"]["status"], "failed"); }},
      {"a retry",
       [&] {
         t.svc().delivery().set_failure_rate(0.0);
         expect(t, 200, "POST", path + "/messages/" + last_sent + "/retry", token);
       },
       {"message.status"},
       [](const json& d) { EXPECT_EQ(d["message"]["status"], "queued"); }},
      {"an assignment",
       [&] {
         expect(t, 200, "POST", path + "/assign", token,
                {{"membership_id", membership_of(t, agent)}});
       },
       {"conversation.updated"},
       [&](const json& d) {
         EXPECT_EQ(d["conversation"]["assigned_membership_id"], membership_of(t, agent));
       }},
      {"a status",
       [&] {
         expect(t, 200, "POST", path + "/status", token, {{"status", "pending"}});
       },
       {"conversation.updated"},
       [](const json& d) { EXPECT_EQ(d["conversation"]["status"], "pending"); }},
      {"reading",
       [&] { expect(t, 200, "POST", path + "/read", token); },
       {"conversation.updated"},
       [](const json& d) { EXPECT_EQ(d["conversation"]["unread_count"], 0); }},
  };
  // Highest id seen on mine across all rows. Each new id must be strictly greater: 7 then 8
  // passes, 8 then 8 fails.
  long long previous = 0;
  for (const auto& r : rows) {
    r.act();
    // Both streams of the demo organization must see the same events in the same order. The theirs
    // stream is left unread here, so any leaked event would surface as its first event below.
    for (auto* stream : {&mine, &viewing}) {
      json data;
      for (const auto& name : r.events) {
        auto e = stream->next();
        ASSERT_TRUE(e) << r.change << ": no " << name;
        EXPECT_EQ(e->name, name) << r.change;
        EXPECT_EQ(conversation_of(*e), id) << r.change;
        if (stream == &mine) {
          // Ids are compared as numbers, not strings, so "10" counts as after "9".
          EXPECT_GT(std::stoll(e->id), previous) << r.change;
          previous = std::stoll(e->id);
        }
        data = json::parse(e->data);
      }
      // The check only sees the data of the row's last event.
      if (r.check) r.check(data);
    }
  }
  // The other organization's first event is its own: nothing of the demo's came before it.
  t.app().events.publish(other.organization_id, "conversation.updated",
                         {{"conversation", {{"id", "theirs"}}}});
  // If any of the demo organization's events had reached this stream, it would come first and
  // carry a demo conversation id instead of "theirs".
  auto first = theirs.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(conversation_of(*first), "theirs");
}

TEST(Events, APersonsOwnEventsReachOnlyThem) {
  // Uses the default service, since no delivery steps are needed here.
  test_service t;
  const auto asker = t.sign_in(agent).access_token;
  sse_client asking(t.svc().port(), asker);
  sse_client colleague(t.svc().port(), t.sign_in(manager).access_token);
  ASSERT_TRUE(asking.wait_open());
  ASSERT_TRUE(colleague.wait_open());
  const auto org = demo_organization_id(t);
  // The draft is published for the asker's user id only. The organization-wide event after it
  // gives the colleague something to read, so the colleague's first event proves the draft was
  // skipped.
  t.app().events.publish_to_user(
      org, user_id_of(t, asker), "copilot.draft",
      {{"conversation_id", "c-1"}, {"draft", {{"id", "d-1"}, {"body", "Karibu!"}}}});
  t.app().events.publish(org, "conversation.updated", {{"conversation", {{"id", "c-2"}}}});
  auto draft = asking.next();
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->name, "copilot.draft");
  EXPECT_EQ(json::parse(draft->data)["draft"]["id"], "d-1");
  EXPECT_EQ(asking.next()->name, "conversation.updated");
  auto seen = colleague.next();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->name, "conversation.updated");  // the draft never came
}

TEST(Events, AReconnectResumesAfterItsLastIdOrIsToldToResync) {
  test_service t;
  std::string token = t.sign_in(agent).access_token;
  const auto org = demo_organization_id(t);
  // Returns the new event's id as a string, the form a reconnect passes back as its last id.
  auto publish = [&](const std::string& conversation) {
    return std::to_string(t.app().events.publish(org, "conversation.updated",
                                                 {{"conversation", {{"id", conversation}}}}));
  };
  std::string seen;
  {
    // This stream closes at the end of the block, so b and c are published while no stream is
    // open.
    sse_client first(t.svc().port(), token);
    ASSERT_TRUE(first.wait_open());
    publish("a");
    seen = first.next()->id;
  }
  publish("b");
  publish("c");
  // Reconnects with last as the resume id and collects up to count events, naming each by its
  // conversation, or "resync". It stops early when next yields nothing.
  auto names_after = [&](const std::optional<std::string>& last, int count) {
    sse_client again(t.svc().port(), token, last);
    EXPECT_TRUE(again.wait_open());
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) {
      auto e = again.next();
      if (!e) break;
      got.push_back(e->name == "resync" ? "resync" : conversation_of(*e));
    }
    return got;
  };
  // Resuming from a's id replays exactly b and c, in order.
  EXPECT_EQ(names_after(seen, 2), (std::vector<std::string>{"b", "c"}));

  // An hour later the ring no longer reaches back to "a": a reconnect from there resyncs and
  // then goes on live. So does an id this run never gave.
  t.app().clock.advance(3601);
  token = t.sign_in(agent).access_token;  // the first one expired meanwhile
  const auto now = publish("d");
  // Three resume ids: one too old, one that is not a number, and one 100 past the newest. Each
  // must get a single resync with empty data, then live events.
  for (const std::optional<std::string>& last :
       {std::optional(seen), std::optional<std::string>("not-a-number"),
        std::optional(std::to_string(std::stoll(now) + 100))}) {
    sse_client again(t.svc().port(), token, last);
    ASSERT_TRUE(again.wait_open());
    auto e = again.next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "resync") << *last;
    EXPECT_EQ(e->data, "{}");
    // Published after this stream's resync, so it must be the stream's next event. Earlier
    // iterations' "e" events came before this stream opened and are not replayed.
    publish("e");
    EXPECT_EQ(conversation_of(*again.next()), "e") << *last;
  }
  // The newest id resumes with nothing missed.
  const auto newest = std::to_string(t.app().events.last_id());
  publish("f");
  EXPECT_EQ(names_after(newest, 1), (std::vector<std::string>{"f"}));
}

TEST(Events, StreamsEndWithTheSessionAndTheServiceAndLeaveRoomForCalls) {
  auto t = std::make_unique<test_service>();
  auto session = t->sign_in(agent);
  sse_client signed_out(t->svc().port(), session.access_token);
  ASSERT_TRUE(signed_out.wait_open());
  // Logging out the session must also end its already-open stream.
  ASSERT_EQ(call(*t, "POST", "/api/v1/auth/logout", session.access_token)->status, 204);
  EXPECT_TRUE(signed_out.ends());

  // Every stream the service allows at once, and ordinary calls still answer.
  const auto token = t->sign_in(manager).access_token;
  std::vector<std::unique_ptr<sse_client>> open;
  // Fills every stream slot with a single token.
  for (std::size_t i = 0; i < t->app().events.max_streams(); ++i) {
    open.push_back(std::make_unique<sse_client>(t->svc().port(), token));
    ASSERT_TRUE(open.back()->wait_open()) << i;
  }
  // Forty ordinary calls must still be answered while every stream slot is taken.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(t->get("/api/v1/auth/me", token)->status, 200);
  sse_client one_too_many(t->svc().port(), token);
  // One stream beyond the limit is refused with 503.
  EXPECT_EQ(one_too_many.status(), 503);

  // Stopping the service ends every stream instead of waiting on them.
  t->svc().stop();
  for (auto& s : open) EXPECT_TRUE(s->ends());
  // The service is destroyed here. The stream clients in open outlive it and are destroyed at the
  // end of the test.
  t.reset();
}

}  // namespace
}  // namespace corvel::testing
