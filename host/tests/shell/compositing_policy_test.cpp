// The drawing mode: off on Mesa's software renderers, on on a GPU's, the engine's own choice
// when nothing is known or the engine's variables are set; told by the renderer string, the
// environment and the devices the test gives, so no GPU is needed.
#include "shell/drawing/compositing_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillora::shell {
namespace {

TEST(CompositingPolicyTest, SoftwareRenderersDrawWithoutCompositingAndGpusWithIt) {
  struct Case {
    std::optional<std::string> renderer;
    Compositing choice;
  };
  // Renderer strings as Mesa and the GPU drivers report them.
  const std::vector<Case> cases = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", Compositing::off},
      {"llvmpipe (LLVM 19.1.7, 128 bits)", Compositing::off},
      {"softpipe", Compositing::off},
      {"LLVMPIPE (LLVM 15.0.6, 256 bits)", Compositing::off},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Compositing::on},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", Compositing::on},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", Compositing::on},
      {"virgl (Intel(R) UHD Graphics 630 (CFL GT2))", Compositing::on},  // a VM passing the host's GPU on
      {"SVGA3D; build: RELEASE;  LLVM;", Compositing::on},
      {std::nullopt, Compositing::engine_default},  // no context could be made
      {"", Compositing::engine_default},
      {"  ", Compositing::engine_default},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compositing_for_renderer(c.renderer), c.choice) << c.renderer.value_or("(none)");
  }
}

TEST(CompositingPolicyTest, TheEnvironmentDecidesBeforeAnyRendererIsAsked) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::optional<Compositing> choice;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{"LIBGL_ALWAYS_SOFTWARE", "1"}}, Compositing::off},
      {{{"LIBGL_ALWAYS_SOFTWARE", "true"}}, Compositing::off},
      {{{"LIBGL_ALWAYS_SOFTWARE", "Yes"}}, Compositing::off},
      {{{"LIBGL_ALWAYS_SOFTWARE", "y"}}, Compositing::off},
      // Mesa reads these as false, and anything else as unset: the renderer is asked.
      {{{"LIBGL_ALWAYS_SOFTWARE", "0"}}, std::nullopt},
      {{{"LIBGL_ALWAYS_SOFTWARE", "false"}}, std::nullopt},
      {{{"LIBGL_ALWAYS_SOFTWARE", ""}}, std::nullopt},
      {{{"LIBGL_ALWAYS_SOFTWARE", "2"}}, std::nullopt},
      // The engine's own variables win over ours, even beside a forced software renderer.
      {{{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}, Compositing::engine_default},
      {{{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}, Compositing::engine_default},
      {{{"WEBKIT_FORCE_COMPOSITING_MODE", ""}}, Compositing::engine_default},
  };
  for (const auto& c : cases) {
    const auto read = [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    const auto choice = compositing_from_environment(read);
    std::string shown;
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(choice, c.choice) << shown;
  }
}

TEST(CompositingPolicyTest, WithoutAGpuDeviceTheRendererIsKnownToBeSoftware) {
  EXPECT_EQ(compositing_from_devices(false, false), Compositing::off);
  // A device may still be driven in software (a virtual GPU without 3D): its renderer is asked.
  EXPECT_EQ(compositing_from_devices(true, false), std::nullopt);
  EXPECT_EQ(compositing_from_devices(false, true), std::nullopt);  // NVIDIA's driver without DRM
  EXPECT_EQ(compositing_from_devices(true, true), std::nullopt);
}

}  // namespace
}  // namespace quillora::shell
