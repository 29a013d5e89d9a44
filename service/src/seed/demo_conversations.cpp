// The demo's WhatsApp inbox: a few dozen conversations with the believable back and forth of
// a furniture shop — price questions, photos, quotations, delivery slots picked from a list,
// M-Pesa confirmations, internal notes, and one message the provider refused.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "domains/conversations/media.hpp"
#include "domains/conversations/repository.hpp"
#include "domains/conversations/thread.hpp"
#include "domains/customers/repository.hpp"
#include "seed/demo.hpp"
#include "seed/demo_media.hpp"
#include "util/clock.hpp"

namespace corvel::seed {
namespace {

using conversations::conversation;
using conversations::media_asset;
using conversations::message;

// One scripted message in a story. The constructor takes every part by position, so each entry in
// stories() fits on one line. The last six parts default to empty, and an empty value means that
// feature is absent: no media, no interactive reply, no failure.
struct line {
  // Positional, so the stories below read as a script; the trailing parts are rare.
  line(double minutes, char who, std::string type, std::string body, std::string file = {},
       std::string reply_type = {}, std::string reply_id = {}, std::string reply_title = {},
       std::string reply_description = {}, std::string failure = {})
      : minutes(minutes),
        who(who),
        type(std::move(type)),
        body(std::move(body)),
        file(std::move(file)),
        reply_type(std::move(reply_type)),
        reply_id(std::move(reply_id)),
        reply_title(std::move(reply_title)),
        reply_description(std::move(reply_description)),
        failure(std::move(failure)) {}

  // Fractional minutes, counted from the story's start. write() rounds minutes × 60000 to whole
  // milliseconds, so 1480 lands a little over a day after the first message.
  double minutes;  // after the conversation began
  // write() tests only for 'c' and 'n'. Any other character takes the outbound agent path.
  char who;        // c: the customer, a: the agent, n: an internal note
  // The message type as stored, such as "text", "image", "document" or "interactive". A note's
  // type is replaced by "internal_note" when it is written.
  std::string type;
  std::string body;
  // A non-empty value makes write() create a media asset. A name ending ".pdf" gives a PDF;
  // anything else gives a PNG image.
  std::string file;  // media: the name the sender gave the file
  // Set only on customer replies to buttons or lists. The description is stored only when it is
  // non-empty.
  std::string reply_type, reply_id, reply_title, reply_description;  // interactive replies
  // Becomes the message's failure reason. A non-empty value turns an agent line into a failed send
  // with no sent, delivered or read time.
  std::string failure;  // the provider refused this outgoing message
};

// One scripted conversation. Its phone key must match a customer already seeded for the
// organization, because seed_conversations looks it up with map::at, which throws on a missing
// key.
struct story {
  std::string phone_key;
  // Fractional days before the seeding clock at which the first message is stamped; for example,
  // 0.05 puts it 72 minutes back.
  double began_days_ago = 1;
  // Copied onto the conversation after all messages are applied. A value of "resolved" also sets a
  // resolved time.
  std::string status = "open";
  // Looked up with .at in both the membership and the user maps, so any non-empty value must be a
  // key of both.
  std::string agent;    // e-mail; empty when unassigned
  // When set, the stored unread count is the number of customer messages after the last agent
  // message, not just a flag.
  bool unread = false;  // the customer's last messages wait to be read
  std::vector<line> lines;
};

// Sends notes and agent replies in unassigned conversations, and is also one of the agents drawn
// for everyday ones.
const char* const amina = "amina@savannahome.co.ke";

// clang-format off
std::vector<story> stories() {
  // The ten hand-written conversations, each with a distinct phone key. seed_conversations records
  // these keys so the everyday pass never gives the same customer a second conversation.
  return {
      {"254722418305", 33.5, "resolved", "kiprono@savannahome.co.ke", false, {
          {0, 'c', "text", "Hello Savanna! I'd like the Kikoi throw in Sunset and two of the medium sisal baskets."},
          {6, 'a', "text", "Habari Mary, karibu! The Kikoi throw (Sunset) is KES 3,500 and the medium sisal baskets KES 2,800 each: KES 9,100 in total, plus KES 400 delivery within Nairobi."},
          {9, 'c', "text", "Perfect. Please deliver to Kileleshwa, Othaya Road."},
          {11, 'a', "interactive", "How would you like to pay? Choose an option below."},
          {13, 'c', "interactive", "M-Pesa", "", "button_reply", "pay_mpesa", "M-Pesa", ""},
          {14, 'a', "text", "Our Paybill is 522533, account SH-1042. Send the confirmation here once done 🙏"},
          {21, 'c', "text", "Done. SGH4K2L9QZ Confirmed. Ksh9,500 sent to SAVANNA HOME & LIVING."},
          {25, 'a', "text", "Received, asante Mary! Your order ships tomorrow morning."},
          {1480, 'c', "text", "Has SH-1042 left the warehouse?"},
          {1484, 'a', "text", "Yes! It left Industrial Area at 9am with our rider Baraka. He'll call you 30 minutes before arrival."},
          {1702, 'c', "image", "Everything arrived, looks lovely in the lounge 😍", "living-room.png"},
          {1705, 'a', "text", "That looks beautiful! Thank you for shopping with us."},
      }},
      {"254711902334", 1.2, "open", "amina@savannahome.co.ke", false, {
          {0, 'c', "text", "Hi, do you have the 3-seater L-shaped sofa in grey?"},
          {4, 'a', "text", "Hi Brian! Yes, the Amboseli L-shape in charcoal grey is in stock at KES 84,000. Here it is at our Westlands showroom."},
          {5, 'a', "image", "Amboseli L-shape, charcoal grey", "amboseli-charcoal.png"},
          {18, 'c', "text", "Nice. When can you deliver to Kilimani?"},
          {20, 'a', "interactive", "Pick a delivery slot from the list below."},
          {26, 'c', "interactive", "Saturday 9am–12pm", "", "list_reply", "slot_sat_am", "Saturday 9am–12pm", "Kilimani, Lavington, Kileleshwa"},
          {27, 'n', "text", "Brian picked Saturday morning. Book the big van; the sofa needs two people."},
          {29, 'a', "text", "Saturday morning it is. We'll call 30 minutes before we arrive."},
      }},
      {"254733561207", 5.0, "resolved", "baraka@savannahome.co.ke", false, {
          {0, 'a', "interactive", "Hi Grace, your order SH-1059 (16-piece ceramic dinner set, KES 7,200) is ready. Shall we deliver today?"},
          {12, 'c', "interactive", "Yes, deliver today", "", "button_reply", "confirm_today", "Yes, deliver today", ""},
          {14, 'a', "text", "Great, our rider leaves at 2pm and will call you on the way."},
          {310, 'c', "text", "Received in good condition. Thank you!"},
      }},
      {"254720650118", 3.0, "pending", "achieng@savannahome.co.ke", false, {
          {0, 'c', "text", "Good morning. We're fitting out a restaurant in Karen and need 12 dining chairs in teak."},
          {9, 'a', "text", "Good morning! Happy to help. Our Lamu teak chairs are the best fit; the quotation follows."},
          {31, 'a', "document", "Quotation Q-2291: 12 Lamu teak dining chairs", "Quotation Q-2291 Acacia Interiors.pdf"},
          {95, 'c', "text", "Thanks. Can you do 5% off for the bulk order?"},
          {97, 'n', "text", "Wanjiru approved up to 7% off for orders above KES 150,000. Offer 5% first."},
          {104, 'a', "text", "We can do 5% off, bringing the total to KES 205,200 with delivery to Karen included."},
          {140, 'c', "text", "Let me confirm with the client and revert by Friday."},
      }},
      {"254799114620", 2.0, "open", "kiprono@savannahome.co.ke", false, {
          {0, 'c', "text", "Hi, I bought a sofa last week at the Westlands showroom. When is it ready for pickup?"},
          {1560, 'a', "text", "Hi James, your sofa is ready for pickup at our Westlands showroom from 10am tomorrow.", "", "", "", "", "",
           "Re-engagement message: more than 24 hours have passed since the customer last replied (131047)"},
          {1563, 'n', "text", "The reply went out after the 24-hour window. Send the pickup_ready template or call him on the number on the receipt."},
      }},
      {"254741330957", 0.15, "open", "", true, {
          {0, 'c', "text", "Hello! Do you deliver to Nyali, Mombasa?"},
          {7, 'a', "text", "Hello Halima! Yes, Mombasa deliveries leave Nairobi every Tuesday and Friday. Delivery to Nyali is KES 1,500."},
          {150, 'c', "image", "Do you have this rug in 200x300?", "rug-inspiration.png"},
          {152, 'c', "text", "And which colours does it come in?"},
      }},
      {"254727845601", 1.6, "pending", "wairimu@savannahome.co.ke", false, {
          {0, 'c', "text", "Hi, the round wall mirror arrived cracked 😞"},
          {1, 'c', "image", "", "mirror-crack.png"},
          {12, 'a', "text", "Pole sana Wanjiku! That should not happen. We'll send a replacement and collect the broken one."},
          {20, 'n', "text", "Logged the breakage with the courier (ref G4S-55812). Replacement reserved from Westlands stock."},
          {24, 'a', "interactive", "The replacement goes out Thursday morning. Will someone be home between 9 and 1?"},
          {41, 'c', "interactive", "Yes, someone is home", "", "button_reply", "home_yes", "Yes, someone is home", ""},
      }},
      {"254708221946", 0.4, "resolved", "baraka@savannahome.co.ke", false, {
          {0, 'c', "text", "I've paid via M-Pesa for order SH-1071, code SGH7P2K1LM"},
          {5, 'a', "text", "Received, thank you Kevin! Here is your receipt."},
          {6, 'a', "document", "Receipt SH-1071", "Receipt SH-1071.pdf"},
          {9, 'c', "text", "👍🏾"},
      }},
      {"254113508772", 0.05, "open", "amina@savannahome.co.ke", true, {
          {0, 'c', "text", "Hi team, we're adding four more units in Kileleshwa and need bedding for queen beds."},
          {8, 'a', "interactive", "Hello! Our hotel-grade cotton queen sets are KES 6,800 each. What would you like to do next?"},
          {15, 'c', "interactive", "Request a quote", "", "button_reply", "request_quote", "Request a quote", ""},
      }},
      {"254757903184", 60.0, "resolved", "wairimu@savannahome.co.ke", false, {
          {0, 'c', "text", "Do you still have the woven pouffe on offer?"},
          {16, 'a', "text", "Hi Faith! The offer ended last week; it's back to KES 4,500."},
          {30, 'c', "text", "Ok, I'll wait for the next sale."},
          {33, 'a', "text", "We'll let you know when it comes 😊"},
      }},
  };
}

// A catalogue entry used in everyday exchanges. The price is preformatted text, placed after "KES
// ".
struct product {
  const char* name;
  const char* price;
};
// Exactly ten entries; everyday() indexes them with rng() % 10.
constexpr std::array<product, 10> products{{
    {"Lamu teak coffee table", "28,500"},      {"Kikoi throw blanket", "3,500"},
    {"sisal storage basket", "2,800"},          {"Maasai-print cushion cover", "1,200"},
    {"Mvule bookshelf", "22,000"},              {"16-piece ceramic dinner set", "7,200"},
    {"handwoven sisal rug (160x230)", "12,500"}, {"brass table lamp", "6,400"},
    {"emerald velvet armchair", "38,000"},      {"bamboo bath mat", "1,800"},
}};
// Showroom names, drawn only by the availability exchange.
constexpr std::array branches{"Westlands", "Karen", "Nyali", "Thika Road Mall"};
// clang-format on

std::string first_word(const std::string& name) { return name.substr(0, name.find(' ')); }

// The everyday exchanges, one of five kinds, for a customer.
story everyday(std::mt19937_64& rng, const std::string& phone_key, const std::string& name) {
  // Only the phone key and the lines are set here. The caller fills in the start time, status,
  // agent and unread flag.
  story s;
  s.phone_key = phone_key;
  // Takes one value from the shared generator, reduced modulo n. How many draws a call makes
  // depends on the kind picked, so editing a case shifts every later random choice in the seed.
  const auto pick = [&](std::uint64_t n) { return rng() % n; };
  // The product is drawn before the kind, even for kinds that never mention it, which keeps the
  // draw order fixed.
  const auto& p = products[pick(products.size())];
  const std::string first = first_word(name);
  const std::string item = p.name;
  const std::string price = p.price;
  // Draw values 0 to 3 and the default give five scripts. For example, a draw of 3 yields the
  // catalogue request, whose file name lets media_for reuse one shared catalogue asset.
  switch (pick(5)) {
    case 0:
      s.lines = {{0, 'c', "text", "Hi, how much is the " + item + "?"},
                 {6, 'a', "text", "Hi " + first + "! The " + item + " is KES " + price + "."},
                 {15, 'c', "text", "Ok, thank you. Let me think about it."}};
      break;
    case 1:
      // The only kind that ends on an agent line, so seed_conversations never marks it unread.
      s.lines = {{0, 'c', "text", "Is the " + item + " available?"},
                 {4, 'a', "text",
                  "Yes, we have it at our " + std::string(branches[pick(branches.size())]) +
                      " showroom, KES " + price + "."},
                 {22, 'c', "text", "I'll pass by on Saturday."},
                 {24, 'a', "text", "Karibu! We open at 9am."}};
      break;
    case 2:
      s.lines = {{0, 'c', "text", "Habari, when will my order arrive?"},
                 {9, 'a', "text",
                  "Hi " + first + ", your order is with our rider and should reach you by 4pm."},
                 {240, 'c', "text", "Received. Asante!"}};
      break;
    case 3:
      s.lines = {{0, 'c', "text", "Please send me your latest catalogue."},
                 {3, 'a', "document", "Our latest catalogue", "Savanna Home catalogue.pdf"},
                 {40, 'c', "text", "Thanks! I like page 4."}};
      break;
    default:
      s.lines = {{0, 'c', "image", "Do you have something like this?", "inspiration.png"},
                 {11, 'a', "text",
                  "We have a similar one: the " + item + " at KES " + price + ". Want a photo?"},
                 {14, 'c', "text", "Yes please"}};
      break;
  }
  return s;
}

// What the demo's files look like; unknown names get a room in neutral colours.
std::string file_content(const std::string& name, const std::string& caption) {
  // PDFs are told apart by the sender's file name. Names starting "Quotation" or "Receipt" get
  // their own documents, and every other PDF gets the catalogue.
  if (name.ends_with(".pdf")) {
    if (name.starts_with("Quotation"))
      return demo_pdf(
          "Savanna Home & Living - Quotation Q-2291",
          {"Customer: Acacia Interiors Ltd, Karen", "12 x Lamu teak dining chair @ KES 18,000",
           "Subtotal: KES 216,000", "Delivery to Karen: included",
           "Valid for 14 days. Paybill 522533, account Q-2291."});
    if (name.starts_with("Receipt"))
      return demo_pdf(
          "Savanna Home & Living - Receipt SH-1071",
          {"Paid by M-Pesa, code SGH7P2K1LM", "Mvule bookshelf: KES 22,000", "Delivery: KES 400",
           "Total paid: KES 22,400", "Asante for shopping with us!"});
    return demo_pdf(
        "Savanna Home & Living - Catalogue",
        {"Living room: sofas, armchairs, coffee tables", "Bedroom: cotton bedding, throws",
         "Dining: Lamu teak tables and chairs", "Decor: sisal baskets, rugs, brass lamps",
         "Showrooms: Westlands, Karen, Nyali, Thika Road Mall"});
  }
  // RGB triples for the wall, the floor and the item. The name-prefix checks below override some
  // of them.
  colour wall{214, 200, 178}, floor{120, 86, 60}, item{90, 96, 104};
  if (name.starts_with("amboseli")) item = {64, 68, 74};
  if (name.starts_with("living")) wall = {232, 222, 200}, item = {196, 96, 52};
  if (name.starts_with("rug")) floor = {176, 64, 48}, item = {222, 180, 120};
  if (name.starts_with("mirror")) wall = {200, 206, 212}, item = {170, 190, 205};
  // The only rule that also looks at the caption: an inspiration image sent without words gets a
  // different item colour.
  if (caption.empty() && name.starts_with("inspiration")) item = {40, 110, 90};
  // Every image is 96 by 72 pixels, so images differ only in their colours.
  return demo_png(96, 72, wall, floor, item);
}

// Where the demo's files go: the service's media folder, or, when the seed runs on its own,
// media/ beside the database file; nowhere for a database in memory.
std::string media_folder(demo_context& ctx) {
  // A configured media folder takes precedence.
  if (!ctx.config.media_dir.empty()) return ctx.config.media_dir;
  // SQLite reports a null or empty file name for in-memory and temporary databases. The empty
  // result then makes writer skip storing files, while it still inserts the asset rows.
  const char* file = sqlite3_db_filename(ctx.db.raw(), "main");
  if (file == nullptr || *file == '\0') return {};
  const std::string path(file);
  // For example, "/var/data/demo.db" gives "/var/data/media", and a bare "demo.db" with no slash
  // gives "./media".
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/media";
}

// Writes stories into the database. It holds the context by reference and a media folder resolved
// once; write() calls media_for for each line that carries a file.
struct writer {
  demo_context& ctx;
  std::string folder;
  // Keyed by the sender's file name. Only names ending "catalogue.pdf" enter it, so the catalogue
  // sent in many chats becomes one asset row and one stored file.
  std::map<std::string, media_asset> shared_files;  // the catalogue is sent many times

  media_asset media_for(const std::string& type, const std::string& file,
                        const std::string& caption, const std::string& at) {
    // A cached catalogue asset is returned unchanged, keeping the id and created time of its first
    // send.
    if (file.ends_with("catalogue.pdf")) {
      if (auto it = shared_files.find(file); it != shared_files.end()) return it->second;
    }
    const auto content = file_content(file, caption);
    media_asset a;
    // Two fresh ids are drawn, one for the row and one for the stored file name, so the file on
    // disk never takes the name the sender gave.
    a.id = ctx.new_id();
    a.organization_id = ctx.organization_id;
    a.media_type = type;
    a.content_type = file.ends_with(".pdf") ? "application/pdf" : "image/png";
    a.original_filename = file;
    a.safe_filename = ctx.new_id() + (file.ends_with(".pdf") ? ".pdf" : ".png");
    a.byte_size = static_cast<std::int64_t>(content.size());
    a.sha256 = conversations::media::sha256(content);
    a.created_at = at;
    // With no folder the row is still inserted, but no file is written.
    if (!folder.empty()) conversations::media::store(folder, a.safe_filename, content);
    conversations::insert(ctx.db, a);
    if (file.ends_with("catalogue.pdf")) shared_files[file] = a;
    return a;
  }

  void write(const story& s, const std::string& customer_id) {
    // ctx.now is in seconds. Days are rounded to whole seconds before scaling to milliseconds: 1.2
    // days is 103,680 s earlier, times 1000.
    const auto began_ms =
        (ctx.now - static_cast<std::int64_t>(std::llround(s.began_days_ago * 86400.0))) * 1000;
    const auto now_ms = ctx.now * 1000;
    conversation c;
    c.id = ctx.new_id();
    c.organization_id = ctx.organization_id;
    c.customer_id = customer_id;
    if (!s.agent.empty()) c.assigned_membership_id = ctx.membership_ids.at(s.agent);
    // All three timestamps start at the first message's time; apply_message and the final save
    // update them.
    c.created_at = c.activity_at = c.updated_at = iso_time_ms(began_ms);
    conversations::insert(ctx.db, c);
    // Unassigned conversations still need a sender for notes and agent replies, so the fixed
    // fallback agent is used.
    const auto agent_user = ctx.user_ids.at(s.agent.empty() ? amina : s.agent);

    // The time of the last message the customer could see. Notes are left out so they don't move
    // the customer's activity time.
    std::string last_at = c.created_at;
    // Includes notes; it is used for the resolved time.
    std::int64_t last_ms = began_ms;
    // Counts customer messages since the last agent message. Notes leave it unchanged.
    std::int64_t trailing_inbound = 0;
    for (const auto& l : s.lines) {
      // For example, a line at 1480 minutes falls 88,800,000 ms after the start.
      const auto at_ms = began_ms + static_cast<std::int64_t>(std::llround(l.minutes * 60000.0));
      const auto at = iso_time_ms(at_ms);
      message m;
      m.id = ctx.new_id();
      m.organization_id = ctx.organization_id;
      m.conversation_id = c.id;
      m.customer_id = customer_id;
      m.message_type = l.type;
      m.body = l.body;
      m.created_at = at;
      if (l.who == 'c') {
        m.direction = "inbound";
        m.status = "received";
        // Inbound and outbound messages are both flagged simulated; notes leave the flag unset.
        m.simulated = true;
        ++trailing_inbound;
      } else if (l.who == 'n') {
        m.direction = "internal";
        m.message_type = "internal_note";
        m.status = "sent";
        m.sender_user_id = agent_user;
      } else {
        m.direction = "outbound";
        m.simulated = true;
        m.sender_user_id = agent_user;
        // Every outbound message, failed or not, records zero attempts.
        m.attempts = 0;
        if (!l.failure.empty()) {
          m.status = "failed";
          m.failure_reason = l.failure;
          // Marked failed 1.2 s after the line's time, with no sent or delivered time.
          m.failed_at = iso_time_ms(at_ms + 1200);
        } else {
          // Read by the customer a little later, unless it went out moments ago.
          const auto read_ms = at_ms + 60'000 + static_cast<std::int64_t>(ctx.rng() % 600'000);
          // Sent after 1 s and delivered after 2.5 s, whether or not it is later read.
          m.sent_at = iso_time_ms(at_ms + 1000);
          m.delivered_at = iso_time_ms(at_ms + 2500);
          if (read_ms < now_ms) {
            m.status = "read";
            m.read_at = iso_time_ms(read_ms);
          } else {
            m.status = "delivered";
          }
        }
        // Any agent message, failed or not, resets the count of waiting customer messages.
        trailing_inbound = 0;
      }
      if (!l.reply_type.empty()) {
        m.interactive_type = l.reply_type;
        m.interactive_reply_id = l.reply_id;
        m.interactive_title = l.reply_title;
        if (!l.reply_description.empty()) m.interactive_description = l.reply_description;
      }
      // The body doubles as the caption passed to file_content.
      if (!l.file.empty()) m.media = media_for(l.type, l.file, l.body, at);
      conversations::insert(ctx.db, m);
      // Called after the insert for every message, notes included. c itself is saved only once,
      // after the loop.
      conversations::apply_message(c, m, at);
      if (m.direction != "internal") last_at = at;
      last_ms = at_ms;
    }
    c.status = s.status;
    // For example, the sequence customer, agent, customer, customer gives an unread count of 2.
    c.unread_count = s.unread ? trailing_inbound : 0;
    // Resolved ten minutes after the last message, notes included, but never later than now.
    if (s.status == "resolved") c.resolved_at = iso_time_ms(std::min(now_ms, last_ms + 600'000));
    conversations::save(ctx.db, c);
    // Sets the customer's activity to the time of the last non-note message.
    customers::touch(ctx.db, customer_id, last_at);
  }
};

}  // namespace

void seed_conversations(demo_context& ctx) {
  // Holds every customer with a phone key, archived or not, so a scripted story can reach any of
  // them.
  std::map<std::string, std::pair<std::string, std::string>> by_phone;  // key → id, name
  std::vector<std::string> everyday_keys;
  {
    // Ordered by phone key, so the stride below lands on the same customers whenever the rows are
    // the same.
    auto st = ctx.db.prepare(R"sql(
      SELECT phone_key, id, display_name, is_archived, assigned_membership_id
      FROM customers WHERE organization_id = ?1 AND phone_key IS NOT NULL
      ORDER BY phone_key)sql");
    st.bind_all(ctx.organization_id);
    while (st.step()) {
      by_phone[st.text(0)] = {st.text(1), st.text(2)};
      // Only customers that are not archived can get everyday conversations.
      if (st.integer(3) == 0) everyday_keys.push_back(st.text(0));
    }
  }
  writer w{ctx, media_folder(ctx), {}};
  std::set<std::string> told;
  for (const auto& s : stories()) {
    // at throws if a story's phone key has no customer, so the customers must be seeded before
    // this runs.
    w.write(s, by_phone.at(s.phone_key).first);
    told.insert(s.phone_key);
  }

  // Everyday conversations with other customers, spread over the last month.
  const char* const agent_emails[] = {"kiprono@savannahome.co.ke", amina,
                                      "baraka@savannahome.co.ke", "wairimu@savannahome.co.ke"};
  int written = 0;
  // Indices 7, 18, 29 and so on, stopping after 26 conversations or at the end of the list. A key
  // already used by a story is skipped and does not count.
  for (std::size_t i = 7; i < everyday_keys.size() && written < 26; i += 11) {
    const auto& key = everyday_keys[i];
    if (told.contains(key)) continue;
    const auto& [customer_id, name] = by_phone.at(key);
    auto s = everyday(ctx.rng, key, name);
    // Between 0.1 and 30.09 days ago, in steps of 0.01 day.
    s.began_days_ago = 0.1 + static_cast<double>(ctx.rng() % 3000) / 100.0;
    const auto roll = ctx.rng() % 4;
    // Draw values 0 and 1 give resolved, 2 gives open and 3 gives pending, so half are resolved.
    s.status = roll < 2 ? "resolved" : roll == 2 ? "open" : "pending";
    // Four in five conversations get an agent. The agent is drawn only then, so this outcome also
    // changes the draw order.
    if (ctx.rng() % 5 != 0) s.agent = agent_emails[ctx.rng() % 4];
    // Only the last day's questions still wait for an answer.
    s.unread = s.status == "open" && s.lines.back().who == 'c' && s.began_days_ago < 1.5;
    w.write(s, customer_id);
    ++written;
  }
}

}  // namespace corvel::seed
