/*
 * Checks address handling and time-out selection from tables, without a server. A configured base
 * address is either normalised or refused with a message. Endpoint paths are then joined to a base
 * that already ends in a slash, the form that normalising produces. The last table settles which
 * relative paths get the fixed time-out.
 */
#include <gtest/gtest.h>

#include "api/api_client.hpp"
#include "api/base_url.hpp"

namespace quillora {
namespace {

// Both refusals share one error code, so only the message tells them apart.
constexpr const char* kHttps = "O servidor remoto precisa usar HTTPS.";
constexpr const char* kInvalid = "Endereço do servidor inválido.";

TEST(BaseUrl, NormalisesOrRefuses) {
  struct Case {
    std::string_view input;
    std::string_view result;  // the normalised address, or the refusal's message
  };
  const Case cases[] = {
      {"https://api.example.com", "https://api.example.com/"},
      {"https://api.example.com/v1?x=1#top", "https://api.example.com/v1/"},
      {"https://api.example.com/v1/", "https://api.example.com/v1/"},
      {"  HTTPS://API.Example.COM/v1\t", "https://api.example.com/v1/"},
      {"http://localhost:8787", "http://localhost:8787/"},
      {"http://LOCALHOST", "http://localhost/"},
      {"http://127.0.0.1", "http://127.0.0.1/"},
      {"http://127.0.0.1:9000/api", "http://127.0.0.1:9000/api/"},
      {"http://[::1]:8080", "http://[::1]:8080/"},
      {"http://127.1/", "http://127.0.0.1/"},
      {"http://0x7f000001/", "http://127.0.0.1/"},
      {"http://127.0.0.2", kHttps},
      {"http://192.168.0.10", kHttps},
      {"http://example.com", kHttps},
      {"http://localhost.example.com", kHttps},
      {"ftp://localhost", kHttps},
      {"wss://api.example.com", kHttps},
      {"api.example.com", kInvalid},
      {"not a url", kInvalid},
      {"https://", kInvalid},
      {"http://256.0.0.1/", kInvalid},
  };
  for (const auto& c : cases) {
    auto result = normalize_base_url(c.input);
    const std::string got = result ? result.value() : result.error().message;
    EXPECT_EQ(got, c.result) << c.input;
    if (!result) {
      EXPECT_EQ(result.error().code, "invalid_configuration");
    }
  }
}

TEST(BaseUrl, RelativePathsResolveBelowTheBase) {
  const std::string base = "https://api.example.com/v1/";
  struct Case {
    std::string_view relative;
    std::string_view url;
  };
  // Leading slashes are removed before joining. Under ordinary URL rules "/me" would replace /v1
  // and "//me/clinics" would name a host called me. Escapes in the query stay as they are.
  const Case cases[] = {
      {"me", "https://api.example.com/v1/me"},
      {"/me", "https://api.example.com/v1/me"},
      {"//me/clinics", "https://api.example.com/v1/me/clinics"},
      {"reports/abc/revision?include_clinic=true",
       "https://api.example.com/v1/reports/abc/revision?include_clinic=true"},
      {"me/patients?q=Jo%C3%A3o+Silva", "https://api.example.com/v1/me/patients?q=Jo%C3%A3o+Silva"},
  };
  for (const auto& c : cases) {
    auto url = resolve_endpoint(base, c.relative);
    ASSERT_TRUE(url) << c.relative;
    EXPECT_EQ(url.value(), c.url);
  }
}

TEST(ServiceTimeouts, TwentySecondsOnlyForTheirPaths) {
  // Matching is exact and case-sensitive: an extra segment, a leading slash or a capital letter
  // yields no value.
  const std::pair<std::string_view, bool> cases[] = {
      {"me", true},
      {"me/signature", true},
      {"auth/refresh", true},
      {"auth/whatsapp/verify", true},
      {"me/training/obstetric_first", true},
      {"me/training-samples/abc/file", true},
      {"me/reports", false},
      {"me/signature/extra", false},
      {"/me", false},
      {"Me", false},
      {"report-schema", false},
      {"generate-report", false},
  };
  for (const auto& [path, twenty] : cases) {
    const auto timeout = ApiClient::timeout_for_path(path);
    EXPECT_EQ(timeout.has_value(), twenty) << path;
    if (timeout) {
      EXPECT_EQ(*timeout, kAuthRequestTimeout);
    }
  }
}

}  // namespace
}  // namespace quillora
