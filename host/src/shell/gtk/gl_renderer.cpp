/*
 * Reads the name of the OpenGL ES renderer through a short-lived EGL context, with no window
 * involved. query_gl_renderer binds the API, open_display picks a display that initialises, and
 * renderer_of makes a context current just long enough to copy the string. The steps depend on one
 * another in that order, and one that fails ends in nullopt.
 */
#include "shell/gtk/gl_renderer.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string_view>

namespace quillora::shell {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

EGLDisplay open_display() {
  // Asked without a display, EGL lists its client extensions, or gives null where it cannot. The
  // empty text then leads to the default display, as does a surfaceless display that fails to
  // initialise.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  const std::string_view client = extensions ? extensions : "";
  if (client.find("EGL_MESA_platform_surfaceless") != std::string_view::npos) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  return EGL_NO_DISPLAY;
}

// A context current without a window: surfaceless where the display offers it, else on a
// 1×1 pixel buffer.
std::optional<std::string> renderer_of(EGLDisplay display) {
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                      EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  // The call can succeed with no match, so the count is checked too. A null config is still tried,
  // since some drivers make contexts without one.
  if (!eglChooseConfig(display, config_attributes, &config, 1, &found) || found < 1) config = nullptr;
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  const bool surfaceless = extensions && std::string_view(extensions).find("EGL_KHR_surfaceless_context") !=
                                             std::string_view::npos;
  EGLSurface surface = EGL_NO_SURFACE;
  if (!surfaceless && config) {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
  }
  std::optional<std::string> renderer;
  if ((surfaceless || surface != EGL_NO_SURFACE) && eglMakeCurrent(display, surface, surface, context)) {
    auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    if (get_string) {
      // The text belongs to the driver and can be read only while the context is current, so it is
      // copied before the release below.
      if (const unsigned char* name = get_string(kGlRenderer)) renderer = reinterpret_cast<const char*>(name);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  eglDestroyContext(display, context);
  return renderer;
}

}  // namespace

std::optional<std::string> query_gl_renderer() {
  // The bound API is per-thread state that eglCreateContext reads, so it is set first;
  // eglReleaseThread clears it at the end.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return std::nullopt;
  EGLDisplay display = open_display();
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  std::optional<std::string> renderer = renderer_of(display);
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

}  // namespace quillora::shell
