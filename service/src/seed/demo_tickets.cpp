// The demo's service desk: some thirty tickets for the shop's customers — a cracked mirror, a
// late delivery, an M-Pesa payment that did not show, bulk quotations — across every status,
// priority and category, worked by the agents or waiting for one, a few past their due time,
// several raised from a WhatsApp conversation, with the notes and timeline they would have.
// Written through the ticket repository, so the rows obey the service's own rules.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "domains/conversations/repository.hpp"
#include "domains/tickets/repository.hpp"
#include "domains/tickets/workflow.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::seed {
namespace {

// Marks "no due time" in the table. NaN compares unequal even to itself, so it is tested with
// std::isnan, not ==.
constexpr double no_due = std::numeric_limits<double>::quiet_NaN();

// One hand-written ticket. Its timestamps, status moves and note times are all derived in
// seed_tickets from created_days, due_days and status.
struct story {
  const char* customer;  // a named customer, or nullptr for one of the generated ones
  const char* title;
  const char* description;
  const char* status;
  const char* priority;
  const char* category;
  const char* agent;    // e-mail; nullptr while nobody has picked it up
  double created_days;  // before the seed ran
  double due_days;      // from the seed's clock (negative: already past); no_due for none
  bool from_inbox;      // raised from the customer's conversation
  std::vector<const char*> notes{};
};

// Agent e-mails are keys into ctx.membership_ids and ctx.user_ids, both read with at().
const char* const kiprono = "kiprono@savannahome.co.ke";
const char* const amina = "amina@savannahome.co.ke";
const char* const baraka = "baraka@savannahome.co.ke";
const char* const wairimu = "wairimu@savannahome.co.ke";
const char* const achieng = "achieng@savannahome.co.ke";

// clang-format off
std::vector<story> stories() {
  // The rows are in no particular order; seed_tickets sorts them by age before numbering.
  return {
      {"Faith Chebet", "Asked for the pouffe at the sale price after the offer ended",
       "Faith saw the woven pouffe at KES 3,200 in an old post and wants that price. The offer ended a week before she wrote.",
       "closed", "low", "complaint", wairimu, 58.0, no_due, true,
       {"Explained the offer dates; she will wait for the next sale. Added her to the sale broadcast."}},
      {"Mary Wambui", "Delivery slot for order SH-1042 in Kileleshwa",
       "Mary asked for the Kikoi throw and two sisal baskets to come before the weekend.",
       "closed", "normal", "delivery_issue", kiprono, 33.0, -31.0, true},
      {"Acacia Interiors Ltd", "Invoice for the Karen restaurant fit-out needs the KRA PIN",
       "The accounts team needs an eTIMS invoice showing their KRA PIN for the 12 Lamu teak chairs.",
       "resolved", "high", "payment_issue", achieng, 29.0, -27.0, false,
       {"Requested the PIN from their accounts office.", "eTIMS invoice sent by e-mail."}},
      {nullptr, "Sofa legs wobble after two weeks",
       "Customer reports the left legs of the Amboseli 3-seater wobble. Probably loose bolts from assembly.",
       "closed", "normal", "product_question", baraka, 26.0, -20.0, false,
       {"Talked her through tightening the bolts with the Allen key in the box; fixed."}},
      {nullptr, "Refund for a duplicate M-Pesa payment",
       "The customer paid twice for order SH-1031 (two confirmation codes for KES 12,400).",
       "resolved", "high", "payment_issue", amina, 22.0, -21.0, false,
       {"Both codes found on the Paybill statement.", "Refund of KES 12,400 sent from the Paybill; customer confirmed."}},
      {"James Mwangi", "Pickup reminder bounced outside the 24-hour window",
       "Our reply about his sofa pickup went out after the window closed, so WhatsApp refused it.",
       "waiting_on_customer", "normal", "technical", kiprono, 19.0, 2.0, true,
       {"Sent the pickup_ready template; waiting for him to reply."}},
      {nullptr, "Catalogue PDF will not open on her phone",
       "The March catalogue PDF shows a blank page on an older Android phone.",
       "resolved", "low", "technical", wairimu, 18.0, no_due, false,
       {"Sent the smaller image version of the catalogue; it opens fine."}},
      {"Kevin Kiprop", "Confirm the M-Pesa code for order SH-1071",
       "Kevin paid with code SGH7P2K1LM and wants a receipt before the order ships.",
       "closed", "normal", "payment_issue", baraka, 16.0, -15.5, true},
      {nullptr, "Bookshelf arrived with a scratched side panel",
       "A 40 cm scratch on the left panel of the Mvule bookshelf. Photos sent on WhatsApp.",
       "reopened", "high", "complaint", amina, 15.0, -3.0, false,
       {"Touch-up kit sent with the rider.", "Customer says the scratch still shows; she wants a new panel."}},
      {"Acacia Interiors Ltd", "Bulk discount on 12 Lamu teak dining chairs",
       "Acacia asked for 5% off the quotation Q-2291 for a restaurant in Karen.",
       "waiting_on_customer", "high", "order_issue", achieng, 3.0, 4.0, true,
       {"Wanjiru approved up to 7% for orders above KES 150,000. Offered 5%.", "They will confirm with their client by Friday."}},
      {nullptr, "Wrong colour of cushion covers delivered",
       "Ordered mustard Maasai-print covers, received the teal ones.",
       "in_progress", "normal", "order_issue", baraka, 12.0, -2.0, false,
       {"Mustard covers back in stock Thursday; exchange booked."}},
      {"Grace Akinyi", "Dinner set delivery confirmation",
       "Grace confirmed same-day delivery for the 16-piece ceramic dinner set, order SH-1059.",
       "resolved", "low", "delivery_issue", baraka, 5.0, -4.5, true},
      {nullptr, "Asks whether the teak bench can stay outdoors",
       "Wants to know if the Lamu teak bench can stand on an open veranda in Kisumu.",
       "resolved", "low", "product_question", kiprono, 11.0, no_due, false,
       {"Told him teak weathers to grey outdoors; suggested the oil treatment every six months."}},
      {nullptr, "Account statement for the last quarter",
       "The customer's bookkeeper asked for all invoices from January to March.",
       "open", "low", "general", nullptr, 10.0, no_due, false},
      {"Wanjiku Njoroge", "Round wall mirror arrived cracked",
       "The 80 cm round mirror arrived with a crack across the bottom. Courier ref G4S-55812.",
       "in_progress", "urgent", "delivery_issue", wairimu, 1.6, 1.0, true,
       {"Breakage logged with the courier (ref G4S-55812).", "Replacement reserved from Westlands stock; goes out Thursday morning."}},
      {nullptr, "Rider could not find the gate in Syokimau",
       "Delivery failed twice: the pin on the map points to the wrong court.",
       "waiting_on_customer", "normal", "delivery_issue", kiprono, 9.0, -1.0, false,
       {"Asked the customer for a live location pin and a landmark."}},
      {nullptr, "Price of the Amboseli L-shape changed between quote and order",
       "Quoted KES 84,000 on WhatsApp, the order shows KES 89,500.",
       "open", "high", "complaint", nullptr, 2.5, -0.5, false},
      {nullptr, "Website shows the sisal rug in stock but the shop says sold out",
       "Stock on the catalogue link did not update after the last sale.",
       "in_progress", "normal", "technical", achieng, 8.0, 3.0, false,
       {"Stock count corrected by hand; the catalogue sync needs a look."}},
      {nullptr, "Wants to pay the balance in two instalments",
       "Customer paid a deposit of KES 20,000 for the dining set and asks to split the balance.",
       "open", "normal", "payment_issue", amina, 7.0, -2.5, false},
      {"Halima Abdalla", "Delivery to Nyali, Mombasa",
       "Halima asked whether we deliver to Nyali and about the rug in 200x300.",
       "open", "normal", "delivery_issue", nullptr, 0.15, 1.5, true},
      {nullptr, "Assembly service for a wardrobe",
       "Asks whether our riders can assemble the 3-door wardrobe on delivery.",
       "resolved", "low", "general", wairimu, 6.0, no_due, false,
       {"Assembly is KES 1,500 in Nairobi; added to the order."}},
      {"Brian Otieno", "Two people needed to carry the L-shaped sofa",
       "Saturday morning delivery to Kilimani; the sofa needs the big van and two people.",
       "in_progress", "normal", "delivery_issue", amina, 1.2, 2.5, true,
       {"Big van booked for Saturday 9am."}},
      {nullptr, "Chair cushion foam flattened within a month",
       "Customer says the foam of two dining chairs has gone flat.",
       "open", "normal", "complaint", baraka, 4.0, -1.5, false},
      {nullptr, "Gift wrapping for a wedding present",
       "Wants the ceramic vase set wrapped with a card for a wedding on Saturday.",
       "open", "low", "other", nullptr, 3.5, 3.0, false},
      {nullptr, "Order stuck at packing for five days",
       "Order SH-1088 shows packing since last week; the customer has paid in full.",
       "in_progress", "urgent", "order_issue", kiprono, 5.5, -0.8, false,
       {"The warehouse was waiting for the matching side table; it arrived today."}},
      {nullptr, "M-Pesa paid to the till instead of the Paybill",
       "Customer sent KES 6,300 to the showroom till number; accounts cannot match it.",
       "open", "high", "payment_issue", nullptr, 1.0, 0.5, false},
      {"Serene Stays Airbnb", "Quote for queen bedding for four new units",
       "Serene Stays is adding four units in Kileleshwa and wants hotel-grade queen sets.",
       "open", "high", "order_issue", amina, 0.05, 1.0, true},
      {nullptr, "Would like to see the fabric samples in person",
       "Asks whether the Westlands showroom has the new linen swatches.",
       "resolved", "low", "product_question", wairimu, 2.0, no_due, false},
      {nullptr, "Receipt name misspelt",
       "The receipt for order SH-1079 spells the company name wrong; needed for their claims.",
       "reopened", "normal", "general", kiprono, 6.5, 1.0, false,
       {"Corrected receipt sent.", "Customer wrote back: the KRA PIN is missing too."}},
      {nullptr, "Delivery fee to Thika looks too high",
       "Charged KES 2,500 for delivery to Thika; the website says KES 1,800.",
       "open", "urgent", "complaint", nullptr, 0.6, -0.2, false},
  };
}
// clang-format on

// The statuses a ticket passed through to reach where it is now.
std::vector<std::string> path_to(std::string_view status) {
  // Every path implicitly starts from "open", which seed_tickets uses as the first "from" status.
  // The statuses listed are the moves after that.
  if (status == "in_progress") return {"in_progress"};
  if (status == "waiting_on_customer") return {"in_progress", "waiting_on_customer"};
  if (status == "resolved") return {"in_progress", "resolved"};
  if (status == "closed") return {"in_progress", "resolved", "closed"};
  if (status == "reopened") return {"in_progress", "resolved", "reopened"};
  // "open" and any status not listed return no moves. Such a ticket gets no status_changed events
  // and stays at the status it was created with.
  return {};
}

// A negative day count gives a time in the future. Example: a due_days of 2 is passed as −2 and
// gives now + 172,800 s.
std::string ms_days_ago(std::int64_t now, double days) {
  return iso_time_ms((now - static_cast<std::int64_t>(std::llround(days * 86400.0))) * 1000);
}

// A linear search over demo_members(). An e-mail not found there is returned unchanged as the
// display text.
std::string display_name_of(const char* email) {
  for (const auto& m : demo_members())
    if (std::string_view(email) == m.email) return std::string(m.first_name) + " " + m.last_name;
  return email;
}

}  // namespace

// Writes the hand-written tickets in age order. For each ticket it writes the row first, then its
// timeline events and notes.
void seed_tickets(demo_context& ctx) {
  const auto& org = ctx.organization_id;
  // Takes the first customer by seq with that exact display name. It returns an empty string when
  // no such customer exists.
  auto customer_named = [&](const char* name) {
    auto st = ctx.db.prepare(
        "SELECT id FROM customers WHERE organization_id = ?1 AND display_name = ?2 "
        "ORDER BY seq LIMIT 1");
    st.bind_all(org, name);
    return st.step() ? st.text(0) : std::string();
  };
  // Generated customers in a fixed order: every fifth active one past the named cast.
  std::vector<std::string> others;
  {
    // The first ten active customers by seq are skipped, at most 200 are read, and indices 0, 5,
    // 10 and so on are kept. That gives at most 40 ids.
    auto st = ctx.db.prepare(
        "SELECT id FROM customers WHERE organization_id = ?1 AND is_archived = 0 "
        "ORDER BY seq LIMIT 200 OFFSET 10");
    st.bind_all(org);
    for (int i = 0; st.step(); ++i)
      if (i % 5 == 0) others.push_back(st.text(0));
  }
  // The generated customers are handed out round-robin in sorted ticket order and wrap around
  // through the modulo when the list runs out.
  std::size_t next_other = 0;

  // Numbers run in the order the tickets were raised.
  auto all = stories();
  // Sorting by created_days, largest first, puts the oldest ticket first. Because next_number is
  // called inside this loop, ticket numbers rise with creation time. Stable sorting keeps rows of
  // equal age in table order.
  std::stable_sort(all.begin(), all.end(),
                   [](const story& a, const story& b) { return a.created_days > b.created_days; });
  for (const auto& s : all) {
    tickets::ticket t;
    t.id = ctx.new_id();
    t.organization_id = org;
    t.title = s.title;
    t.description = s.description;
    t.customer_id = s.customer != nullptr ? customer_named(s.customer)
                                          : others.at(next_other++ % others.size());
    // A ticket is linked only when its customer has a conversation. Otherwise the ticket keeps no
    // conversation and its default source.
    if (s.from_inbox) {
      if (auto c = conversations::latest_of_customer(ctx.db, org, *t.customer_id)) {
        t.conversation_id = c->id;
        t.source = "inbox";
      }
    }
    t.priority = s.priority;
    t.category = s.category;
    if (s.agent != nullptr) t.assigned_membership_id = ctx.membership_ids.at(s.agent);
    // An unassigned ticket is credited to the fallback creator. The same actor signs every event
    // and note of the ticket.
    const char* creator = s.agent != nullptr ? s.agent : kiprono;
    const auto actor = ctx.user_ids.at(creator);
    t.created_by_user_id = actor;
    t.created_at = ms_days_ago(ctx.now, s.created_days);
    // due_days counts forward, so it is negated for ms_days_ago. Example: −31 gives a due time 31
    // days before now.
    if (!std::isnan(s.due_days)) t.due_at = ms_days_ago(ctx.now, -s.due_days);

    // The moves spread over the first three quarters of the ticket's life.
    const auto path = path_to(s.status);
    // Moves are placed between creation and the point where a quarter of the ticket's age is still
    // left.
    const double settled = s.created_days * 0.25;
    // Move k of `of` sits (k+1)/(of+1) of the way through that stretch. Example: age 58 days,
    // settled 14.5, three moves. They fall 47.125, 36.25 and 25.375 days ago. The last move never
    // quite reaches settled.
    const auto at_step = [&](std::size_t k, std::size_t of) {
      return ms_days_ago(ctx.now, s.created_days - (s.created_days - settled) *
                                                       static_cast<double>(k + 1) /
                                                       static_cast<double>(of + 1));
    };
    std::vector<tickets::event> events;
    // Each entry gets a new id and the ticket's actor. Entries keep the order of the calls, which
    // is not always time order, because notes are added after all the moves.
    const auto line = [&](std::string what, std::optional<std::string> detail, std::string at) {
      events.push_back({ctx.new_id(), std::move(what), std::move(detail), actor, std::move(at)});
    };
    line("created", "Created by " + display_name_of(creator), t.created_at);
    // The assignment is logged 0.01 days (864 s) after creation, before any status move.
    if (s.agent != nullptr)
      line("assigned", "Assigned to " + display_name_of(s.agent),
           ms_days_ago(ctx.now, s.created_days - 0.01));
    // The label of the previous status is needed for each "from → to" line. The ticket starts at
    // "open".
    std::string from = "open";
    t.updated_at = t.created_at;
    for (std::size_t k = 0; k < path.size(); ++k) {
      const auto at = at_step(k, path.size());
      line("status_changed", tickets::label_of(from) + " → " + tickets::label_of(path[k]), at);
      if (path[k] == "resolved") t.resolved_at = at;
      if (path[k] == "closed") t.closed_at = at;
      // Reopening clears the resolved and closed times set by the earlier steps of the same path,
      // so a reopened ticket carries neither.
      if (path[k] == "reopened") {
        t.resolved_at.reset();
        t.closed_at.reset();
      }
      from = path[k];
      // After the loop, updated_at is the time of the last move, or creation when there were no
      // moves.
      t.updated_at = at;
    }
    // The final status is set only after the path has been walked. The path is never checked
    // against it.
    t.status = s.status;
    std::vector<tickets::note> notes;
    // Note k sits (k+0.5)/n of the way through the same stretch. Example: age 29 days, two notes.
    // They fall 23.5625 and 12.6875 days ago.
    for (std::size_t k = 0; k < s.notes.size(); ++k) {
      // Notes spread over the same stretch of the ticket's life as its moves.
      const auto at = ms_days_ago(
          ctx.now, s.created_days - (s.created_days - settled) * (static_cast<double>(k) + 0.5) /
                                        static_cast<double>(s.notes.size()));
      notes.push_back({ctx.new_id(), s.notes[k], actor, at});
      line("note_added", std::nullopt, at);
      // updated_at moves forward only when a note is later than the last move.
      if (at > t.updated_at) t.updated_at = at;
    }

    // The number is taken per organization right before the insert, so it follows loop order.
    t.number = tickets::next_number(ctx.db, org);
    t.ticket_number = tickets::number_text(t.number);
    // The ticket row goes in before its events and notes, which refer to it by t.id.
    tickets::insert(ctx.db, t);
    for (const auto& e : events) tickets::add_event(ctx.db, t.id, e);
    for (const auto& n : notes) tickets::add_note(ctx.db, t.id, n);
  }
}

// Adds `count` random tickets to the organization with the demo slug and returns count. It returns
// 0 when that organization, its customers or its eligible agents are missing. The same seed gives
// the same picks and ids, because every random value comes from the one mt19937_64.
int add_bulk_tickets(db::connection& db, std::int64_t now, int count, std::uint64_t seed) {
  std::string org;
  {
    auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
    st.bind_all(demo_slug);
    if (!st.step()) return 0;
    org = st.text(0);
  }
  std::vector<std::string> customers, agents;
  {
    // Archived customers are included here, unlike the hand-written set.
    auto st = db.prepare("SELECT id FROM customers WHERE organization_id = ?1 ORDER BY seq");
    st.bind_all(org);
    while (st.step()) customers.push_back(st.text(0));
    // Only active memberships whose role type is agent or manager can be assigned. They are
    // ordered by id, so the same seed picks the same agents.
    auto m = db.prepare(
        "SELECT m.id FROM memberships m JOIN roles r ON r.id = m.role_id "
        "WHERE m.organization_id = ?1 AND m.status = 'active' "
        "AND r.role_type IN ('agent', 'manager') ORDER BY m.id");
    m.bind_all(org);
    while (m.step()) agents.push_back(m.text(0));
  }
  // Returns before opening the transaction, so nothing is written.
  if (customers.empty() || agents.empty()) return 0;
  static constexpr std::array subjects{
      "Delivery running late",      "Payment not reflecting",  "Wrong size delivered",
      "Question about fabric care", "Damaged on arrival",      "Change of delivery address",
      "Request for an invoice",     "Refund request",          "Missing cushion covers",
      "Assembly appointment",       "Order status enquiry",    "Price match request",
      "Catalogue link not opening", "Swap for another colour", "Warranty question",
      "Bulk order quotation",       "Rider could not call",    "Receipt correction",
  };
  static constexpr std::array places{"Westlands", "Kilimani", "Karen",  "Ruiru",   "Thika",
                                     "Nyali",     "Kisumu",   "Nakuru", "Eldoret", "Syokimau"};
  // Ids come from this generator too. Its order of draws must stay fixed for a seed to reproduce
  // the same rows.
  std::mt19937_64 rng(seed);
  // Reduces a raw draw to an index in [0, size) with a modulo.
  auto pick = [&](auto size) { return static_cast<std::size_t>(rng() % size); };
  // All inserts share one transaction, committed after the loop.
  db::transaction tx(db);
  for (int i = 0; i < count; ++i) {
    tickets::ticket t;
    t.id = ids::seeded_id(rng);
    t.organization_id = org;
    t.title = std::string(subjects[pick(subjects.size())]) + " — " + places[pick(places.size())];
    t.customer_id = customers[pick(customers.size())];
    // Status, priority and category are each drawn uniformly from the repository's own lists, so
    // every value is one the service accepts.
    t.status = *(tickets::statuses.begin() + pick(tickets::statuses.size()));
    t.priority = *(tickets::priorities.begin() + pick(tickets::priorities.size()));
    t.category = *(tickets::categories.begin() + pick(tickets::categories.size()));
    // A draw of 0 out of 5 leaves the ticket unassigned, so about four in five get an agent.
    if (pick(5u) != 0) t.assigned_membership_id = agents[pick(agents.size())];
    // Spread over the two years before the seed ran, one ticket after another.
    const double days = 730.0 * static_cast<double>(count - i) / static_cast<double>(count);
    t.created_at = t.updated_at = ms_days_ago(now, days);
    // Resolved and closed times equal creation. Bulk tickets get no events, notes, due time or
    // conversation.
    if (t.status == "resolved" || t.status == "closed") t.resolved_at = t.updated_at;
    if (t.status == "closed") t.closed_at = t.updated_at;
    // Numbers continue after whatever the organization already has, in creation order.
    t.number = tickets::next_number(db, org);
    t.ticket_number = tickets::number_text(t.number);
    tickets::insert(db, t);
  }
  tx.commit();
  // The requested count is returned, even when it is zero or negative and the loop did nothing.
  return count;
}

}  // namespace corvel::seed
