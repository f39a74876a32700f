#pragma once
// Whether the web view composites its layers with OpenGL. On a GPU compositing is the engine's
// fast path; on a software renderer (Mesa's llvmpipe or softpipe, as in virtual machines, over
// remote desktops and on old desktops without a driver) drawing the layers in software costs more
// than the page itself, and the view draws faster without it. Which renderer the machine has is
// found by the back end; the choice is made here, from what it found.
#include <functional>
#include <optional>
#include <string_view>

namespace quillora::shell {

enum class Compositing {
  engine_default,  // nothing known, or the engine's own variables say: the engine decides
  on,
  off,
};

// Reads one environment variable (nullptr when unset).
using EnvironmentReader = std::function<const char*(const char* name)>;

// What the environment decides before any renderer is asked: the engine's own variables
// (WEBKIT_DISABLE_COMPOSITING_MODE, WEBKIT_FORCE_COMPOSITING_MODE) leave the choice to the
// engine, and LIBGL_ALWAYS_SOFTWARE (read as Mesa reads it) means a software renderer.
// nullopt: ask OpenGL which renderer it has.
std::optional<Compositing> compositing_from_environment(const EnvironmentReader& read);

// What the machine's device nodes decide before any driver is loaded: with no GPU device (no
// DRM render node, /dev/dri/renderD*, and no NVIDIA device, /dev/nvidia*) OpenGL can only run on
// Mesa's software renderer. nullopt: a GPU device is there, so ask OpenGL which renderer it has.
std::optional<Compositing> compositing_from_devices(bool render_node, bool nvidia_device);

// The choice for the renderer OpenGL reports (GL_RENDERER): off for Mesa's software renderers,
// on for any other, the engine's default when no renderer could be asked.
Compositing compositing_for_renderer(std::optional<std::string_view> gl_renderer);

}  // namespace quillora::shell
