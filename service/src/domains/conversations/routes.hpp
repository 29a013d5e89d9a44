#pragma once
#include "http/router.hpp"

namespace corvel::conversations {

// /api/v1/conversations and their messages, media uploads and the signed media addresses;
// only with --demo-tools, POST /api/v1/demo/customers/{id}/messages, a customer writing in.
void register_routes(http::router& r);

}  // namespace corvel::conversations
