// The demo shop's sales: some six months of orders for the demo customers, from the catalogue,
// in the status combinations a shop meets (most delivered and paid; recent ones being prepared,
// awaiting payment or ready to ship; a few cancelled or refunded), with M-Pesa references in
// their notes, discounts and delivery fees, and a few from today and this week.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "domains/orders/repository.hpp"
#include "domains/products/repository.hpp"
#include "seed/demo.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::seed {
namespace {

constexpr int demo_orders = 340;
constexpr double demo_days = 182.0;

struct priced {
  std::string id;
  std::string name;
  std::optional<std::string> sku;
  std::int64_t price_minor;
};

struct shop {
  std::string organization_id;
  std::vector<std::string> customers;  // most loyal first
  std::vector<std::string> agents;     // membership ids
  std::vector<priced> products;        // those on sale
};

// The order, payment and fulfillment statuses together, as they occur.
struct combination {
  const char* status;
  const char* payment;
  const char* fulfillment;
};

constexpr combination settled{"completed", "paid", "delivered"};
// Orders still moving: most recent orders are one of these.
constexpr std::array open_combinations{
    combination{"processing", "paid", "ready"},
    combination{"processing", "paid", "ready"},
    combination{"processing", "paid", "preparing"},
    combination{"confirmed", "pending", "unfulfilled"},
    combination{"confirmed", "paid", "preparing"},
    combination{"confirmed", "unpaid", "unfulfilled"},
    combination{"processing", "paid", "shipped"},
    combination{"draft", "unpaid", "unfulfilled"},
    combination{"draft", "unpaid", "unfulfilled"},
    combination{"confirmed", "failed", "unfulfilled"},
    combination{"processing", "pending", "preparing"},
    combination{"completed", "paid", "delivered"},
};
// What becomes of some older orders instead of settling.
constexpr std::array closed_combinations{
    combination{"cancelled", "unpaid", "cancelled"},
    combination{"cancelled", "refunded", "cancelled"},
    combination{"completed", "refunded", "delivered"},
    combination{"cancelled", "failed", "cancelled"},
};

constexpr std::array places{
    "Riverside Drive, Westlands", "Ngong Road, Kilimani", "Karen Road, Karen",
    "Kamiti Road, Ruiru",         "Garden Estate, Thika", "Links Road, Nyali, Mombasa",
    "Oginga Odinga St, Kisumu",   "Kenyatta Ave, Nakuru", "Uganda Road, Eldoret",
    "Mombasa Road, Syokimau",     "Lavington Green",      "Argwings Kodhek Rd, Hurlingham"};
constexpr std::array delivery_fees{300, 500, 500, 800, 1200};

std::string ms_days_ago(std::int64_t now, double days) {
  return iso_time_ms((now - static_cast<std::int64_t>(std::llround(days * 86400.0))) * 1000);
}

// An M-Pesa confirmation code: ten capitals and digits, starting with a letter.
std::string mpesa_code(std::mt19937_64& rng) {
  static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  static constexpr char any[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
  std::string code{letters[rng() % (sizeof letters - 1)]};
  while (code.size() < 10) code += any[rng() % (sizeof any - 1)];
  return code;
}

shop load_shop(db::connection& db, const std::string& organization_id) {
  shop s;
  s.organization_id = organization_id;
  auto c = db.prepare(
      "SELECT id FROM customers WHERE organization_id = ?1 AND is_archived = 0 "
      "AND lifecycle_status IN ('active', 'vip') ORDER BY seq");
  c.bind_all(organization_id);
  while (c.step()) s.customers.push_back(c.text(0));
  auto m = db.prepare(
      "SELECT m.id FROM memberships m JOIN roles r ON r.id = m.role_id "
      "WHERE m.organization_id = ?1 AND m.status = 'active' "
      "AND r.role_type IN ('agent', 'manager') ORDER BY m.id");
  m.bind_all(organization_id);
  while (m.step()) s.agents.push_back(m.text(0));
  products::list_query everything;
  everything.availability = "active";
  everything.page.page_size = 1000;
  for (const auto& p : products::list(db, organization_id, everything).items)
    s.products.push_back({p.id, p.name, p.sku, p.unit_price_minor});
  return s;
}

// One order of the shop at the given time, lines, money and statuses filled in; the caller
// numbers and writes it.
// loyal: the first customers are picked far more often (the demo's regulars); otherwise each
// is as likely.
orders::order make_order(const shop& s, std::mt19937_64& rng, const std::string& created_at,
                         const combination& how, bool loyal) {
  auto pick = [&](std::size_t size) { return static_cast<std::size_t>(rng() % size); };
  orders::order o;
  o.id = ids::seeded_id(rng);
  o.organization_id = s.organization_id;
  // Loyal customers come back: the first customers are picked far more often.
  const double u = static_cast<double>(rng() % 10000) / 10000.0;
  const double share = loyal ? u * u : u;
  o.customer_id =
      s.customers[static_cast<std::size_t>(share * static_cast<double>(s.customers.size()))];
  o.status = how.status;
  o.payment_status = how.payment;
  o.fulfillment_status = how.fulfillment;
  // Two orders in three hold one line; the rest two to four.
  const std::size_t lines = pick(3) == 0 ? 2 + pick(3) : 1;
  std::vector<std::size_t> chosen;
  while (chosen.size() < std::min<std::size_t>(lines, s.products.size())) {
    const auto k = pick(s.products.size());
    if (std::find(chosen.begin(), chosen.end(), k) == chosen.end()) chosen.push_back(k);
  }
  for (auto k : chosen) {
    const auto& p = s.products[k];
    orders::item line;
    line.product_id = p.id;
    line.product_name = p.name;
    line.sku = p.sku;
    // Small things go by the several, furniture by the piece.
    line.quantity = p.price_minor < 500000 ? 1 + static_cast<std::int64_t>(pick(3)) : 1;
    line.unit_price_minor = p.price_minor;
    o.items.push_back(std::move(line));
  }
  if (pick(3) != 0) o.shipping_minor = delivery_fees[pick(delivery_fees.size())] * 100;
  orders::total_up(o);
  if (pick(7) == 0) {
    // 5% or 10% off, in whole hundreds of shillings.
    const auto off = o.subtotal_minor * (pick(2) == 0 ? 5 : 10) / 100;
    o.discount_minor = off / 10000 * 10000;
  }
  orders::total_up(o);
  o.delivery_address =
      std::string("House ") + std::to_string(1 + pick(60)) + ", " + places[pick(places.size())];
  if (!s.agents.empty() && pick(5) < 2) o.assigned_membership_id = s.agents[pick(s.agents.size())];
  o.created_at = o.updated_at = created_at;
  return o;
}

// Numbers the order in its year and writes it.
void write(db::connection& db, orders::order& o) {
  const int year = std::stoi(o.created_at.substr(0, 4));
  o.order_number = orders::number_text(year, orders::next_number(db, o.organization_id, year));
  orders::insert(db, o);
}

}  // namespace

void seed_orders(demo_context& ctx) {
  auto s = load_shop(ctx.db, ctx.organization_id);
  if (s.customers.empty() || s.products.empty()) return;
  const auto owner = ctx.user_ids.at(demo_members()[0].email);
  auto& rng = ctx.rng;
  auto pick = [&](std::size_t size) { return static_cast<std::size_t>(rng() % size); };

  for (int i = 0; i < demo_orders; ++i) {
    // Oldest first, so numbers rise with time; the last few fall today and this week.
    const double share = static_cast<double>(demo_orders - 1 - i) / (demo_orders - 1);
    const double days = i >= demo_orders - 5 ? 0.01 * (demo_orders - i)
                                             : 0.3 + (demo_days - 0.3) * std::pow(share, 1.2);
    combination how = settled;
    if (days < 12 || pick(40) == 0)
      how = open_combinations[pick(open_combinations.size())];
    else if (pick(12) == 0)
      how = closed_combinations[pick(closed_combinations.size())];
    auto o = make_order(s, rng, ms_days_ago(ctx.now, days), how, true);
    o.created_by_user_id = owner;

    // The timeline and notes spread over the first part of the order's life.
    std::vector<orders::event> events;
    std::vector<orders::note> notes;
    const auto at = [&](double part) { return ms_days_ago(ctx.now, days * (1.0 - part * 0.6)); };
    events.push_back(
        {ctx.new_id(), "Order created", "Created by Wanjiru Kamau", owner, o.created_at});
    if (o.assigned_membership_id)
      events.push_back({ctx.new_id(), "Agent assigned", std::nullopt, owner, at(0.05)});
    if (o.status != std::string("draft")) {
      const bool cancelled = o.status == std::string("cancelled");
      events.push_back(
          {ctx.new_id(), cancelled ? "Order cancelled" : "Status changed to " + o.status,
           cancelled ? std::optional<std::string>("Customer changed their mind") : std::nullopt,
           owner, at(cancelled ? 0.8 : 0.7)});
      if (cancelled) o.cancellation_reason = "Customer changed their mind";
    }
    if (o.payment_status != std::string("unpaid")) {
      events.push_back(
          {ctx.new_id(), "Payment marked " + o.payment_status, std::nullopt, owner, at(0.3)});
      if (o.payment_status == std::string("paid") || o.payment_status == std::string("refunded")) {
        const auto body = "Paid in full, M-Pesa ref " + mpesa_code(rng);
        notes.push_back({ctx.new_id(), body, owner, at(0.25)});
        events.push_back({ctx.new_id(), "Internal note added", body, owner, at(0.25)});
      } else if (o.payment_status == std::string("pending")) {
        const auto body = "Customer says the M-Pesa payment went through (" + mpesa_code(rng) +
                          "); waiting for the confirmation SMS.";
        notes.push_back({ctx.new_id(), body, owner, at(0.25)});
        events.push_back({ctx.new_id(), "Internal note added", body, owner, at(0.25)});
      }
    }
    if (o.fulfillment_status != std::string("unfulfilled"))
      events.push_back({ctx.new_id(), "Fulfillment marked " + o.fulfillment_status, std::nullopt,
                        owner, at(0.6)});
    if (o.payment_status == std::string("refunded")) {
      const auto body = "Refund sent back to the customer, M-Pesa ref " + mpesa_code(rng);
      notes.push_back({ctx.new_id(), body, owner, at(0.9)});
      events.push_back({ctx.new_id(), "Internal note added", body, owner, at(0.9)});
    }
    for (const auto& e : events) o.updated_at = std::max(o.updated_at, e.created_at);

    write(ctx.db, o);
    for (const auto& e : events) orders::add_event(ctx.db, o.id, e);
    for (const auto& n : notes) orders::add_note(ctx.db, o.id, n);
  }
}

int add_bulk_orders(db::connection& db, std::int64_t now, int count, std::uint64_t seed) {
  std::string org;
  {
    auto st = db.prepare("SELECT id FROM organizations WHERE slug = ?1");
    st.bind_all(demo_slug);
    if (!st.step()) return 0;
    org = st.text(0);
  }
  auto s = load_shop(db, org);
  if (s.customers.empty() || s.products.empty()) return 0;
  std::mt19937_64 rng(seed);
  db::transaction tx(db);
  for (int i = 0; i < count; ++i) {
    // Spread over the two years before the demo's own orders, one after another.
    const double days = demo_days + 730.0 * static_cast<double>(count - i) / count;
    combination how = settled;
    if (rng() % 4 == 0)
      how = open_combinations[rng() % open_combinations.size()];
    else if (rng() % 12 == 0)
      how = closed_combinations[rng() % closed_combinations.size()];
    auto o = make_order(s, rng, ms_days_ago(now, days), how, false);
    write(db, o);
  }
  tx.commit();
  return count;
}

}  // namespace corvel::seed
