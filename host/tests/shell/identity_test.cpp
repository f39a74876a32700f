// The application context: built from compiled-in values only, also on its own thread.
#include <gtest/gtest.h>

#include "shell/identity/app_context.hpp"
#include "store/secure_store.hpp"

namespace quillora::shell {
namespace {

// Compares the application context, the version parser and the window icon with literal expected
// values. The context is built through the variant that uses its own thread, and must point at the
// same asset set that app_assets() returns. The parser and the icon are checked directly, without
// a context.
TEST(AppContextTest, IsBuiltOnItsOwnThreadFromTheCompiledInValues) {
  auto context = build_app_context_on_own_thread(app_assets());
  ASSERT_TRUE(context.ok()) << context.error();
  EXPECT_EQ(context->version, (SemanticVersion{0, 1, 0}));
  EXPECT_EQ(context->window.label, "main");
  EXPECT_EQ(context->window.title, "Quillora");
  EXPECT_EQ(context->window.inner_size.width, 1280u);
  EXPECT_EQ(context->window.inner_size.height, 800u);
  EXPECT_EQ(context->window.min_inner_size.width, 1024u);
  EXPECT_EQ(context->window.min_inner_size.height, 640u);
  EXPECT_EQ(context->dev_server_url, "http://127.0.0.1:1420/");
  EXPECT_EQ(context->assets, &app_assets());
  // The refresh token is kept under the application's identifier.
  EXPECT_EQ(kIdentifier, kCredentialService);
}

// Three numbers separated by dots, without sign or leading zero, are accepted; the other forms
// must give nullopt rather than a partly read version.
TEST(AppContextTest, VersionsParseOnlyInTheirPlainForm) {
  struct Case {
    std::string text;
    std::optional<SemanticVersion> version;
  };
  for (const auto& c : std::vector<Case>{{"0.1.0", SemanticVersion{0, 1, 0}},
                                         {"10.20.30", SemanticVersion{10, 20, 30}},
                                         {"0.1", std::nullopt},
                                         {"0.1.0.0", std::nullopt},
                                         {"01.1.0", std::nullopt},
                                         {"0.1.x", std::nullopt},
                                         {"", std::nullopt},
                                         {"-1.0.0", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_version(c.text), c.version);
  }
}

TEST(WindowIconTest, IsALightMonogramOnADarkRoundBadge) {
  const IconPixels& icon = default_window_icon();
  // Gives the address of a pixel's four RGBA bytes, stored row by row from the top.
  const auto pixel = [&](int x, int y) { return &icon[static_cast<std::size_t>((y * kIconSize + x) * 4)]; };
  // Corners are outside the round badge.
  for (const auto& [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) EXPECT_EQ(pixel(x, y)[3], 0);
  int light = 0, dark = 0;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const auto* p = pixel(x, y);
      if (p[3] == 0) continue;
      // Weighted brightness in whole numbers, with weights adding up to 1000, so pure white gives
      // 255. Exactly 200 still counts as dark.
      const int luminance = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
      (luminance > 200 ? light : dark) += 1;
      // A visible pixel that is not light must have more blue than red, so a neutral grey would
      // fail here.
      EXPECT_TRUE(luminance > 200 || p[2] > p[0]) << x << "," << y;  // dark pixels are blue
    }
  }
  // The monogram must be visible yet cover less than the badge: more than 20 light pixels, and
  // more dark ones than light.
  EXPECT_GT(light, 20);
  EXPECT_GT(dark, light);
}

}  // namespace
}  // namespace quillora::shell
