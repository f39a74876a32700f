// The bytes of a reply's status line and header block, written as the handler gave them.
#pragma once

#include <string>

#include "fake_service/server.hpp"

namespace quillora::fake {

// Status line, the handler's headers in order, Content-Length unless the handler set one (or the
// status forbids a body), and the blank line.
std::string reply_head(const Reply& reply);

// 1xx, 204 and 304 replies never carry a body, whatever the handler put in it.
bool reply_may_have_body(int status);

}  // namespace quillora::fake
