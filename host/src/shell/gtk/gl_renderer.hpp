#pragma once
// The renderer OpenGL runs on here, as the web process would find it: EGL on Mesa's
// surfaceless platform (the render node a GPU offers, else the software renderer), else EGL's
// default display.
#include <optional>
#include <string>

namespace quillora::shell {

// GL_RENDERER of an OpenGL ES context made and dropped at once; nullopt when none can be made.
// Loads the driver, so it runs off the main thread (compositing_probe.hpp).
std::optional<std::string> query_gl_renderer();

}  // namespace quillora::shell
