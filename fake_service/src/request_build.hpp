// Turns what the wire layer read into the Request handed to handlers.
#pragma once

#include "fake_service/server.hpp"

namespace quillora::fake {

// Fills path, query and (for multipart/form-data bodies) parts from target, headers and body.
void complete_request(Request& request);

}  // namespace quillora::fake
