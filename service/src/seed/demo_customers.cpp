// The demo organization's customers: a few hundred people and businesses from across Kenya
// who buy furniture and home goods over WhatsApp, with tags, lifecycle statuses, the agents
// who look after them, notes and a little history. Drawn from the part's own generator, so
// every demo database holds the same customers.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "domains/customers/repository.hpp"
#include "domains/customers/search.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::seed {
namespace {

// clang-format off
constexpr std::array first_names{
    "Grace", "Mary", "Faith", "Mercy", "Joyce", "Esther", "Lucy", "Ann", "Caroline", "Beatrice",
    "Purity", "Sharon", "Brenda", "Cynthia", "Winnie", "Dorcas", "Agnes", "Rose", "Janet",
    "Eunice", "Nancy", "Irene", "Lilian", "Peris", "Wanjiku", "Akinyi", "Nafula", "Mwikali",
    "Nyokabi", "Zawadi", "Neema", "Halima", "Fatma", "Mwanaisha", "Jepchirchir", "Moraa",
    "John", "Peter", "James", "David", "Joseph", "Brian", "Kevin", "Dennis", "Collins",
    "Victor", "Samuel", "Daniel", "Stephen", "Paul", "George", "Moses", "Evans", "Felix",
    "Eric", "Ian", "Kipchoge", "Ochieng", "Mutua", "Baraka", "Juma", "Hassan", "Omar", "Tom",
    "Martin", "Patrick", "Charles", "Francis", "Nelson", "Edwin", "Wycliffe", "Abdi", "Salim",
};
constexpr std::array last_names{
    "Kamau", "Njoroge", "Wambui", "Mwangi", "Kariuki", "Githinji", "Macharia", "Gitau",
    "Kimani", "Ndung'u", "Waweru", "Wanjiru", "Odhiambo", "Otieno", "Ochieng", "Onyango",
    "Owino", "Akinyi", "Atieno", "Adhiambo", "Awuor", "Omondi", "Wafula", "Wekesa", "Barasa",
    "Simiyu", "Wanjala", "Makokha", "Kiprop", "Kipchumba", "Cheruiyot", "Rotich", "Kosgei",
    "Chepkoech", "Kiplagat", "Mutua", "Musyoka", "Kioko", "Ndunge", "Muthama", "Nyaboke",
    "Ondieki", "Nyamweya", "Hassan", "Mohamed", "Salim", "Abdalla", "Bakari", "Kinoti", "Mwiti",
    "Kaimenyi", "Abdi", "Farah", "Langat", "Koech", "Maina", "Nduta", "Chege",
};
// Hosts, designers and hotels buy in bulk; a furniture shop's best customers.
constexpr std::array businesses{
    "Acacia Interiors Ltd", "Serene Stays Airbnb", "Lavington Court Apartments",
    "Kahawa Café Westlands", "Pwani Beach Cottages", "Tumaini Guest House",
    "Nyumbani Design Studio", "Kilele Suites Nanyuki", "Mvule Boutique Hotel",
    "Jacaranda Homes Ruiru", "Baobab Lodge Malindi", "Sunbird Serviced Apartments",
};
// Safaricom, Airtel and Telkom prefixes after the 254.
constexpr std::array mobile_prefixes{
    "701", "702", "705", "708", "710", "711", "712", "713", "714", "715", "716", "717", "718",
    "719", "720", "721", "722", "723", "724", "725", "726", "727", "728", "729", "740", "741",
    "742", "743", "745", "746", "748", "757", "758", "759", "768", "769", "790", "791", "792",
    "793", "794", "795", "796", "797", "798", "799", "110", "111", "112", "113", "114", "115",
    "730", "731", "733", "734", "735", "736", "737", "738", "739", "750", "751", "752", "753",
    "754", "755", "756", "785", "786", "787", "788", "789", "100", "101", "102", "770", "771",
    "772", "773", "774", "775", "776", "777",
};
// gmail.com appears three times, so it is drawn three times as often as each other domain.
constexpr std::array mail_domains{"gmail.com", "gmail.com", "gmail.com", "yahoo.com",
                                  "outlook.com", "hotmail.com", "icloud.com"};
// Five of the eleven entries are "whatsapp", so about 45% of generated customers get that source
// and its creation wording.
constexpr std::array sources{"whatsapp", "whatsapp", "whatsapp", "whatsapp", "whatsapp",
                             "manual", "manual", "instagram", "referral", "walk_in", "website"};

struct demo_tag {
  const char* name;
  const char* color;
};
// Every tag name that make_customer or the fixed cast can produce must appear here, because
// write_customer looks up tag ids with map::at.
constexpr std::array<demo_tag, 10> demo_tags{{
    {"VIP", "#b45309"},
    {"Wholesale", "#1d4ed8"},
    {"Interior designer", "#7c3aed"},
    {"Airbnb host", "#0f766e"},
    {"Repeat buyer", "#15803d"},
    {"Delivery issue", "#b91c1c"},
    {"Nairobi", "#334155"},
    {"Mombasa", "#0e7490"},
    {"Price sensitive", "#a16207"},
    {"Referral", "#be185d"},
}};

// Note bodies for generated customers, drawn without regard to the customer's tags.
constexpr std::array notes{
    "Prefers delivery after 5pm; the gate guard needs the order number.",
    "Paid by M-Pesa Paybill last time and asked for an eTIMS invoice.",
    "Interested in the teak dining set; waiting for month-end to pay.",
    "Asked us to hold the sisal rug in 200x300 until Saturday.",
    "Lives in Kilimani, Argwings Kodhek Rd; third floor, no lift.",
    "Likes the Maasai-print cushions; send new colours when they land.",
    "Complained about the delivery window once; call before dispatch.",
    "Buys for three Airbnb units in Kileleshwa; wants bulk bedding prices.",
    "Prefers Kiswahili on calls.",
    "Referred two friends from her chama; thank her with the next order.",
    "Returned a cracked mirror in March; replacement delivered, all good.",
    "Wants the catalogue PDF every month.",
};
// clang-format on

// The agents who look after customers; a quarter of customers have nobody yet.
constexpr std::array agent_emails{
    "kiprono@savannahome.co.ke", "amina@savannahome.co.ke",   "baraka@savannahome.co.ke",
    "wairimu@savannahome.co.ke", "achieng@savannahome.co.ke",
};
// Note authors and customer creators include one member who is never among the assignable agents.
constexpr std::array note_authors{
    "kiprono@savannahome.co.ke", "amina@savannahome.co.ke",   "baraka@savannahome.co.ke",
    "wairimu@savannahome.co.ke", "achieng@savannahome.co.ke", "wanjiru@savannahome.co.ke",
};

// The total includes the ten fixed cast members, so 310 customers are generated.
constexpr int demo_customer_count = 320;

// now is in seconds. For example, 0.5 days gives now − 43,200 s, which is then converted to
// milliseconds.
std::string ms_days_ago(std::int64_t now, double days) {
  return iso_time_ms((now - static_cast<std::int64_t>(std::llround(days * 86400.0))) * 1000);
}

// Everything random comes from this one generator, in a fixed order.
struct draw {
  // Shared with the caller. Every draw advances it, so adding or reordering a draw changes all the
  // data that follows.
  std::mt19937_64& rng;
  // Returns a value below n by taking the modulo, so n must not be zero.
  std::uint64_t operator()(std::uint64_t n) { return rng() % n; }
  // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1).
  double unit() { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }
  template <class A>
  auto pick(const A& list) {
    return list[(*this)(list.size())];
  }
};

// Gives the member's full name for activity text. An unknown address is returned as it is.
std::string member_name(const std::string& email) {
  for (const auto& m : demo_members())
    if (email == m.email) return std::string(m.first_name) + " " + m.last_name;
  return email;
}

// Removes apostrophes and spaces before lowercasing, so a name with an apostrophe becomes one word
// in an e-mail local part.
std::string lower_ascii(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\'' && c != ' ') out.push_back(c);
  return text::lower(out);
}

// Retries until the set accepts a new key. The set is updated each time, so keys stay unique
// across the cast, stored rows and every later call.
std::string unique_phone(draw& d, std::set<std::string>& used) {
  for (;;) {
    std::string key = "254" + std::string(d.pick(mobile_prefixes));
    // Six digits follow the country code and the three-digit prefix, twelve digits in all.
    for (int i = 0; i < 6; ++i) key.push_back(static_cast<char>('0' + d(10)));
    if (used.insert(key).second) return key;
  }
}

// How people write their number in the first message: mostly +254…, some the local way.
std::string written_phone(draw& d, const std::string& key) {
  // One time in four, the first three characters are replaced by a 0; otherwise "+" is prepended.
  // normalise_phone later receives either form.
  return d(4) == 0 ? "0" + key.substr(3) : "+" + key;
}

struct generated {
  customers::customer record;
  std::vector<std::string> tag_names;
};

generated make_customer(draw& d, std::set<std::string>& used_phones, std::int64_t now,
                        const std::map<std::string, std::string>& membership_ids) {
  generated g;
  auto& c = g.record;
  // One customer in twenty is a business, drawn from a list of twelve, so business names can
  // repeat.
  const bool business = d(20) == 0;
  std::string first, last;
  if (business) {
    c.display_name = d.pick(businesses);
  } else {
    first = d.pick(first_names);
    last = d.pick(last_names);
    c.display_name = first + " " + last;
  }
  const auto key = unique_phone(d, used_phones);
  c.phone_key = key;
  // The stored phone goes through the normaliser, but phone_key is the raw generated key.
  c.primary_phone = customers::normalise_phone(written_phone(d, key));
  // 60% get an e-mail. Businesses use their first word; people use first and last name, half the
  // time joined by a dot, and a third of the time followed by a number from 60 to 99.
  if (d(10) < 6) {
    std::string local = business ? lower_ascii(c.display_name.substr(0, c.display_name.find(' ')))
                                 : lower_ascii(first) + (d(2) == 0 ? "." : "") + lower_ascii(last);
    if (d(3) == 0) local += std::to_string(60 + d(40));
    c.primary_email = local + "@" + d.pick(mail_domains);
  }
  const auto roll = d(100);
  // A draw of 0–44 gives active, 45–69 lead, 70–79 vip and 80–99 inactive.
  c.lifecycle_status = roll < 45 ? "active" : roll < 70 ? "lead" : roll < 80 ? "vip" : "inactive";
  // Businesses are never leads; those draws become active instead.
  if (business && c.lifecycle_status == "lead") c.lifecycle_status = "active";
  c.source = d.pick(sources);
  // Three in four customers get an agent, drawn from the five assignable ones.
  if (d(4) != 0) c.assigned_membership_id = membership_ids.at(d.pick(agent_emails));

  // Created over the eighteen months the shop has used Corvel, more of them lately; the last
  // interaction somewhere between then and now, mostly recent.
  const double created_days = 540.0 * std::pow(d.unit(), 1.6) + 0.5;
  // Nobody without a conversation was in touch in the last few hours: the top of the list
  // belongs to the customers writing in today.
  const double last_days = 0.3 + (created_days - 0.3) * std::pow(d.unit(), 2.5);
  // With both unit draws at 0.5, the customer was created about 540 × 0.33 + 0.5 ≈ 178.7 days ago,
  // and last active about 0.3 + 178.4 × 0.177 ≈ 31.8 days ago. Last activity is never before
  // creation and never within 0.3 days of now.
  c.created_at = ms_days_ago(now, created_days);
  c.last_activity_at = ms_days_ago(now, last_days);
  c.updated_at = c.last_activity_at;
  // A quarter of inactive customers are archived, dated at their last update.
  if (c.lifecycle_status == "inactive" && d(4) == 0) {
    c.is_archived = true;
    c.archived_at = c.updated_at;
  }

  // The VIP tag follows vip status. Businesses get Wholesale or Airbnb host with even odds.
  if (c.lifecycle_status == "vip") g.tag_names.push_back("VIP");
  if (business) g.tag_names.push_back(d(2) == 0 ? "Wholesale" : "Airbnb host");
  if (!business && d(12) == 0) g.tag_names.push_back("Interior designer");
  // A third of customers who are not leads get Repeat buyer.
  if (c.lifecycle_status != "lead" && d(3) == 0) g.tag_names.push_back("Repeat buyer");
  // The city is drawn for everyone, keeping the number of draws fixed. A draw of 0–4 tags Nairobi,
  // 5–6 tags Mombasa, and 7–9 gives no city tag.
  const auto city = d(10);
  if (city < 5)
    g.tag_names.push_back("Nairobi");
  else if (city < 7)
    g.tag_names.push_back("Mombasa");
  // The town the team noted down, for about half of the people; taken from the number rather
  // than a further draw, so the rest of the demo data stays as it was.
  const auto digit = key.back() - '0';
  // Last digits 0–4 cover about half the people. For example, a city draw of 8 with a last digit
  // of 3 gives City "Thika", while a city draw of 2 gives "Nairobi" whatever the digit.
  if (!business && digit < 5) {
    static constexpr const char* towns[] = {"Kisumu", "Nakuru", "Eldoret", "Thika", "Nyeri"};
    c.custom_fields.push_back({"City", city < 5 ? "Nairobi" : city < 7 ? "Mombasa" : towns[digit]});
  }
  if (business) {
    // The account type follows the tag chosen above.
    const bool wholesale =
        std::find(g.tag_names.begin(), g.tag_names.end(), "Wholesale") != g.tag_names.end();
    c.custom_fields.push_back({"Account type", wholesale ? "Wholesale" : "Hospitality"});
  }
  if (d(15) == 0) g.tag_names.push_back("Delivery issue");
  if (d(9) == 0) g.tag_names.push_back("Price sensitive");
  if (c.source == std::string("referral")) g.tag_names.push_back("Referral");
  return g;
}

// Maps each tag name to its id, read back from the database rather than taken from the ids used at
// insert.
std::map<std::string, std::string> tag_ids_of(db::connection& db, const std::string& org) {
  std::map<std::string, std::string> ids;
  for (const auto& t : customers::list_tags(db, org)) ids[t.name] = t.id;
  return ids;
}

// Starts from every key already stored for the organization, so repeated bulk runs don't reuse a
// number.
std::set<std::string> used_phone_keys(db::connection& db, const std::string& org) {
  std::set<std::string> used;
  auto st = db.prepare(
      "SELECT phone_key FROM customers WHERE organization_id = ?1 AND phone_key IS NOT NULL");
  st.bind_all(org);
  while (st.step()) used.insert(st.text(0));
  return used;
}

// Tag names become ids through map::at, which throws for a name that has no tag.
void write_customer(db::connection& db, generated& g,
                    const std::map<std::string, std::string>& tag_ids) {
  customers::insert(db, g.record);
  std::vector<std::string> ids;
  for (const auto& name : g.tag_names) ids.push_back(tag_ids.at(name));
  customers::set_tags(db, g.record.id, ids);
}

}  // namespace

void seed_customers(demo_context& ctx) {
  // Wraps the context's generator, so every draw here changes what later users of ctx.rng receive.
  draw d{ctx.rng};
  const auto org = ctx.organization_id;
  // Tags are inserted first, because the lookup below and every write_customer need their ids.
  for (const auto& t : demo_tags)
    customers::insert_tag(ctx.db, org,
                          {ctx.new_id(), t.name, t.color, ms_days_ago(ctx.now, 530), 0});
  const auto tag_ids = tag_ids_of(ctx.db, org);
  std::set<std::string> used_phones = used_phone_keys(ctx.db, org);

  // The customers the demo's stories (and the audit history) name, with fixed numbers.
  struct named {
    const char* name;
    const char* phone;
    const char* email;
    const char* status;
    const char* agent;
    double created_days;
    std::vector<std::string> tags;
  };
  // Fixed customers for the scripted conversations. Their numbers carry the phone keys that
  // stories() names.
  const std::vector<named> cast{
      {"Mary Wambui",
       "+254722418305",
       "mary.wambui@gmail.com",
       "active",
       "kiprono@savannahome.co.ke",
       36.3,
       {"Repeat buyer", "Nairobi"}},
      {"Brian Otieno",
       "+254711902334",
       nullptr,
       "lead",
       "amina@savannahome.co.ke",
       9.2,
       {"Nairobi"}},
      {"Grace Akinyi",
       "0733561207",
       "grace.akinyi@yahoo.com",
       "active",
       "baraka@savannahome.co.ke",
       64.0,
       {}},
      {"Acacia Interiors Ltd",
       "+254720650118",
       "orders@acaciainteriors.co.ke",
       "vip",
       "achieng@savannahome.co.ke",
       310.0,
       {"VIP", "Wholesale", "Interior designer"}},
      {"James Mwangi", "+254799114620", nullptr, "active", "kiprono@savannahome.co.ke", 21.0, {}},
      {"Halima Abdalla",
       "+254741330957",
       "halima.abdalla@gmail.com",
       "lead",
       nullptr,
       2.1,
       {"Mombasa"}},
      {"Wanjiku Njoroge",
       "+254727845601",
       "wanjikunjoroge@gmail.com",
       "active",
       "wairimu@savannahome.co.ke",
       120.0,
       {"Delivery issue", "Nairobi"}},
      {"Kevin Kiprop",
       "+254708221946",
       nullptr,
       "active",
       "baraka@savannahome.co.ke",
       45.0,
       {"Repeat buyer"}},
      {"Serene Stays Airbnb",
       "+254113508772",
       "hello@serenestays.co.ke",
       "vip",
       "amina@savannahome.co.ke",
       200.0,
       {"VIP", "Airbnb host", "Wholesale"}},
      {"Faith Chebet",
       "+254757903184",
       "faith.chebet@outlook.com",
       "inactive",
       "wairimu@savannahome.co.ke",
       400.0,
       {"Price sensitive"}},
  };
  for (const auto& n : cast) {
    generated g;
    auto& c = g.record;
    c.id = ctx.new_id();
    c.organization_id = org;
    c.display_name = n.name;
    // The cast mixes "+254" and local "0" forms. The key is derived from the normalised phone
    // instead of being given directly.
    c.primary_phone = customers::normalise_phone(n.phone);
    c.phone_key = customers::phone_key(*c.primary_phone);
    // Reserved before the rest are generated, so no generated customer takes a cast number.
    used_phones.insert(c.phone_key);
    if (n.email != nullptr) c.primary_email = n.email;
    c.lifecycle_status = n.status;
    c.source = "whatsapp";
    if (n.agent != nullptr) c.assigned_membership_id = ctx.membership_ids.at(n.agent);
    // An unassigned cast member is recorded as created by a fixed member.
    c.created_by_user_id =
        ctx.user_ids.at(n.agent != nullptr ? n.agent : "kiprono@savannahome.co.ke");
    c.created_at = ms_days_ago(ctx.now, n.created_days);
    // The customer's last activity falls halfway between creation and now.
    c.updated_at = c.last_activity_at = ms_days_ago(ctx.now, n.created_days * 0.5);
    g.tag_names = n.tags;
    write_customer(ctx.db, g, tag_ids);
    customers::add_activity(ctx.db, c.id, ctx.new_id(), "Customer created from WhatsApp",
                            c.created_at);
  }

  // Counting starts at the cast size, so the total reaches demo_customer_count.
  for (int i = static_cast<int>(cast.size()); i < demo_customer_count; ++i) {
    auto g = make_customer(d, used_phones, ctx.now, ctx.membership_ids);
    auto& c = g.record;
    c.id = ctx.new_id();
    c.organization_id = org;
    // Drawn from six authors, who include one member never assigned customers.
    const auto creator = std::string(d.pick(note_authors));
    c.created_by_user_id = ctx.user_ids.at(creator);
    write_customer(ctx.db, g, tag_ids);
    // Customers from the whatsapp source get the automatic wording; the others name the member who
    // added them.
    customers::add_activity(ctx.db, c.id, ctx.new_id(),
                            c.source == std::string("whatsapp")
                                ? std::string("Customer created from WhatsApp")
                                : "Customer added by " + member_name(creator),
                            c.created_at);
    // A third of customers who are not leads get a status-change entry, dated at their last
    // activity.
    if (c.lifecycle_status != "lead" && d(3) == 0)
      customers::add_activity(ctx.db, c.id, ctx.new_id(),
                              "Status changed from lead to " + c.lifecycle_status,
                              c.last_activity_at);
    if (c.is_archived)
      customers::add_activity(ctx.db, c.id, ctx.new_id(), "Customer archived", *c.archived_at);
    // One customer in five gets one or two notes, all dated at their last activity.
    if (d(5) == 0) {
      const auto count = 1 + d(2);
      for (std::uint64_t k = 0; k < count; ++k)
        customers::add_note(ctx.db, c.id,
                            {ctx.new_id(),
                             ctx.user_ids.at(d.pick(note_authors)),
                             {},
                             d.pick(notes),
                             c.last_activity_at});
    }
  }
}

// Adds count generated customers to the demo organization and returns count, or returns 0 when no
// organization has the demo slug. Its own generator is seeded from seed and also produces the ids,
// so the same seed and the same existing rows give the same customers. No creator, activities or
// notes are written.
int add_bulk_customers(db::connection& db, std::int64_t now, int count, std::uint64_t seed) {
  std::string org;
  {
    auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
    st.bind_all(demo_slug);
    if (!st.step()) return 0;
    org = st.text(0);
  }
  std::map<std::string, std::string> membership_ids;
  {
    auto st = db.prepare(
        "SELECT u.email, m.id FROM memberships m JOIN users u ON u.id = m.user_id "
        "WHERE m.organization_id = ?1");
    st.bind_all(org);
    while (st.step()) membership_ids[st.text(0)] = st.text(1);
  }
  std::mt19937_64 rng(seed);
  draw d{rng};
  // All inserts run inside one transaction, committed only after the loop.
  db::transaction tx(db);
  const auto tag_ids = tag_ids_of(db, org);
  auto used = used_phone_keys(db, org);
  for (int i = 0; i < count; ++i) {
    auto g = make_customer(d, used, now, membership_ids);
    // The id is drawn after make_customer's draws, so changing either one changes both.
    g.record.id = ids::seeded_id(rng);
    g.record.organization_id = org;
    write_customer(db, g, tag_ids);
  }
  tx.commit();
  return count;
}

}  // namespace corvel::seed
