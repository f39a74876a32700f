// Which addresses of a new-window request go to the desktop's browser: https ones with a host,
// and nothing else the page could link to.
#include "shell/links/browser_links.hpp"

#include <gtest/gtest.h>

namespace quillora::shell {
namespace {

TEST(BrowserLinksTest, OnlyHttpsAddressesWithAHostOpenInTheBrowser) {
  struct Case {
    std::string uri;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://www.quillora.com.br/privacidade", true},
      {"https://www.quillora.com.br", true},
      {"https://www.quillora.com.br:8443/termos?versao=2#uso", true},
      {"https://[2001:db8::1]/", true},
      {"http://www.quillora.com.br/privacidade", false},
      {"HTTPS://www.quillora.com.br/", false},  // the web view hands out its scheme in lower case
      {"https:/www.quillora.com.br/", false},
      {"https:///privacidade", false},
      {"https://", false},
      {"https://?q", false},
      {"https://:443/", false},
      {"https://www.quillora.com.br@127.0.0.1/", false},
      {"https://usuario:senha@www.quillora.com.br/", false},
      {"https://www.quillora.com.br/a b", false},
      {"https://www.quillora.com.br/\n", false},
      {"https://www.quillora.com.br/\xC3\xA7", false},
      {"file:///etc/passwd", false},
      {"mailto:contato@quillora.com.br", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"quillora://localhost/", false},
      {"quillora-pdf://localhost/0b7f3c1e-8a2d-4e5f-9a6b-1c2d3e4f5a6b", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(opens_in_browser(c.uri), c.opens);
  }
}

}  // namespace
}  // namespace quillora::shell
