#pragma once
// The signal settings a launcher may leave to the program across exec: an ignored SIGCHLD
// (children reaped by the kernel, so no wait for them ever ends, and every child made after
// inherits it), an ignored SIGPIPE, blocked signals (SIGTERM and SIGINT that never arrive).
// Set back to their defaults first thing, before any thread or child is made.
namespace quillora::shell {

void reset_inherited_signals();

}  // namespace quillora::shell
