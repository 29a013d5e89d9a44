#pragma once
// Calls the customer and conversation tests make over and over: a JSON call with any method,
// a second organization to prove scoping, and a member whose role holds chosen keys.
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "support/test_service.hpp"

namespace corvel::testing {

// Sends method path with an optional JSON body as the bearer of token.
httplib::Result call(const test_service& t, const std::string& method, const std::string& path,
                     const std::string& token, const json& body = nullptr);

// The same call, answered as JSON; a failed call fails the test with its body.
json expect(const test_service& t, int status, const std::string& method, const std::string& path,
            const std::string& token, const json& body = nullptr);

struct other_organization {
  std::string organization_id;
  std::string access_token;  // its owner's
};
// Registers another organization ("Pwani Crafts") and signs its owner in.
other_organization register_other(test_service& t);

// A member of the demo organization whose custom role holds exactly these keys, signed in.
signed_in member_with(test_service& t, const std::vector<std::string>& keys,
                      const std::string& email);

// The audit events with this action that the bearer of token can read, newest first.
std::vector<json> audit_of(const test_service& t, const std::string& token,
                           const std::string& action);

std::string demo_organization_id(test_service& t);
std::string membership_of(test_service& t, const std::string& email);

// Every key of the service's permission catalogue, in its order: what an owner holds.
std::vector<std::string> catalogue_keys();

// A query string value, percent-encoded.
std::string encoded(const std::string& text);

// Drops the planner's statistics (the service gathers them at start), so a query's plan shows
// what its SQL lets the planner do on a large shop: on the small demo shop the statistics
// rightly prefer reading a few hundred rows to walking an index.
void forget_statistics(db::connection& db);

}  // namespace corvel::testing
