// Both channels to the service, the HTTPS calls and the dictation socket, take the route the
// clinic's network has: the proxy the environment names (no_proxy honoured), else the one
// the desktop's settings name, through Debian's squid on the loopback, with and without a
// login. A proxy's refusal is the proxy's, never the service's status.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "api/unreachable_service.hpp"
#include "http/proxy_route.hpp"
#include "network/network_peers.hpp"
#include "support/scoped_environment.hpp"
#include "support/squid_proxy.hpp"

namespace quillora::testing {
namespace {

using http::TransportError;

TEST(ProxyRoute, TheNoProxyListIsReadAsCurlReadsIt) {
  struct Case {
    const char* list;
    const char* host;
    bool matches;
  };
  const Case cases[] = {
      {"", "quillora.com.br", false},
      {"*", "quillora.com.br", true},
      {"quillora.com.br", "quillora.com.br", true},
      {"quillora.com.br", "API.Quillora.com.br", true},  // a subdomain, in any case
      {".quillora.com.br", "api.quillora.com.br", true},
      {"quillora.com.br", "xquillora.com.br", false},  // a suffix that is not a subdomain
      {"intranet, quillora.com.br", "quillora.com.br", true},
      {"intranet quillora.com.br", "quillora.com.br", true},
      {"quillora.com.br.", "quillora.com.br", true},
      {"10.0.0.0/8", "10.20.30.40", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.5", "192.168.1.5", true},
      {"[::1]", "::1", true},
      {"*.quillora.com.br", "api.quillora.com.br", false},  // curl takes no pattern but "*" alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::no_proxy_matches(c.list, c.host), c.matches) << '"' << c.list << "\" for " << c.host;
  }
}

TEST(ProxyRoute, AProxyAddressGivesItsPartsAndCredentialsAsCurlHasThem) {
  const auto full = http::parse_proxy_url("http://cl%C3%ADnica:s%40nha@proxy.clinica.local:8080");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->scheme, "http");
  EXPECT_EQ(full->host, "proxy.clinica.local");
  EXPECT_EQ(full->port, "8080");
  EXPECT_EQ(full->user, "clínica");
  EXPECT_EQ(full->password, "s@nha");
  const auto bare = http::parse_proxy_url("proxy.clinica.local");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->scheme, "http");
  EXPECT_EQ(bare->port, "1080");
  EXPECT_EQ(http::parse_proxy_url("[::1]:3128")->host, "::1");
}

class ThroughSquid : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SquidProxy::installed()) GTEST_SKIP() << "squid is not installed (scripts/setup.sh installs it)";
    environment_.without_proxies();
    serve_both_channels(service_);
  }
  std::string authority() const { return "localhost:" + std::to_string(service_.port()); }

  ScopedEnvironment environment_;
  fake::Server service_{fake::Server::Options{.tls = true}};
};

TEST_F(ThroughSquid, BothChannelsTunnelThroughTheProxyTheEnvironmentNamesUnlessNoProxyHoldsTheHost) {
  SquidProxy squid(false);
  ASSERT_TRUE(squid.ready());
  environment_.set("https_proxy", squid.url());
  const auto reached = reach_both(service_.base_url(), service_.ca_pem());
  ASSERT_TRUE(reached.call.ok()) << static_cast<int>(reached.call.error());
  EXPECT_EQ(reached.call->status, 200);
  EXPECT_TRUE(reached.dictation.ok())
      << "dictation did not take the proxy: " << static_cast<int>(reached.dictation.error());
  EXPECT_EQ(squid.tunnels_to(authority(), 2), 2) << "one tunnel for the call, one for dictation";

  // The host in no_proxy: both go straight to it, and the proxy sees nothing more.
  environment_.set("no_proxy", "example.org,localhost");
  const auto direct = reach_both(service_.base_url(), service_.ca_pem());
  EXPECT_TRUE(direct.call.ok());
  EXPECT_TRUE(direct.dictation.ok());
  EXPECT_EQ(squid.tunnels_to(authority(), 2), 2);
}

TEST_F(ThroughSquid, AProxyThatAsksForALoginIsTheProxysRefusalOnBothChannelsAndItsCredentialsAreSent) {
  SquidProxy squid(true);
  ASSERT_TRUE(squid.ready());

  environment_.set("https_proxy", squid.url());
  const auto refused = reach_both(service_.base_url(), service_.ca_pem());
  ASSERT_FALSE(refused.call.ok()) << "the proxy's 407 was read as the service's reply";
  EXPECT_EQ(refused.call.error(), TransportError::proxy_login);
  ASSERT_FALSE(refused.dictation.ok());
  EXPECT_EQ(refused.dictation.error(), TransportError::proxy_login);
  EXPECT_EQ(service_.requests().size(), 0u);
  const CommandError told = unreachable_service(TransportError::proxy_login);
  EXPECT_EQ(told.code, "network_error");
  EXPECT_FALSE(told.status) << "a proxy's status is not the service's";
  EXPECT_EQ(
      told.message,
      "O proxy da rede da clínica pede usuário e senha para conectar ao Quillora. Peça ajuda ao suporte de "
      "informática da clínica.");
  EXPECT_EQ(dictation_unreachable(TransportError::proxy_login)->message,
            told.message + " O texto confirmado foi preservado.");

  environment_.set("https_proxy", squid.url_with_login());
  const auto signed_in = reach_both(service_.base_url(), service_.ca_pem());
  ASSERT_TRUE(signed_in.call.ok()) << static_cast<int>(signed_in.call.error());
  EXPECT_EQ(signed_in.call->status, 200);
  EXPECT_TRUE(signed_in.dictation.ok()) << static_cast<int>(signed_in.dictation.error());
  EXPECT_EQ(squid.tunnels_to(authority(), 2), 2);
}

TEST_F(ThroughSquid, AProxyThatCannotBeReachedIsSaidToBeTheProxy) {
  const LoopbackListener closed = listen_on_loopback(1);
  ::close(closed.fd);  // its port now refuses connections
  environment_.set("https_proxy", "http://127.0.0.1:" + std::to_string(closed.port));
  const auto reached = reach_both(service_.base_url(), service_.ca_pem());
  ASSERT_FALSE(reached.call.ok());
  EXPECT_EQ(reached.call.error(), TransportError::proxy_refused);
  ASSERT_FALSE(reached.dictation.ok());
  EXPECT_EQ(reached.dictation.error(), TransportError::proxy_refused);
  EXPECT_EQ(unreachable_service(TransportError::proxy_refused).message,
            "O proxy da rede da clínica não deixou passar a conexão com o Quillora. Peça ajuda ao suporte de "
            "informática da clínica.");
}

// GNOME's proxy settings, read through GLib's resolver as the web view reads them, when the
// environment names no proxy. Each test runs in a process of its own (CTest), so the settings
// backend and the resolver GLib picks first are this test's.
TEST_F(ThroughSquid, TheDesktopsProxySettingsCarryBothChannelsWhenTheEnvironmentNamesNone) {
  SquidProxy squid(false);
  ASSERT_TRUE(squid.ready());
  environment_.set("GSETTINGS_BACKEND", "memory");
  environment_.set("XDG_CURRENT_DESKTOP", "GNOME");
  GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.system.proxy", TRUE) : nullptr;
  if (!schema) GTEST_SKIP() << "GNOME's proxy settings schema is not installed";
  g_settings_schema_unref(schema);
  GSettings* proxy = g_settings_new("org.gnome.system.proxy");
  GSettings* https = g_settings_get_child(proxy, "https");
  const gchar* none[] = {nullptr};
  g_settings_set_strv(proxy, "ignore-hosts", none);
  g_settings_set_string(https, "host", "127.0.0.1");
  g_settings_set_int(https, "port", squid.port());
  g_settings_set_string(proxy, "mode", "manual");
  g_settings_sync();

  const auto reached = reach_both(service_.base_url(), service_.ca_pem());
  EXPECT_TRUE(reached.call.ok()) << static_cast<int>(reached.call.error());
  EXPECT_TRUE(reached.dictation.ok()) << static_cast<int>(reached.dictation.error());
  EXPECT_EQ(squid.tunnels_to(authority(), 2), 2) << "the desktop's proxy was not taken";
  g_object_unref(https);
  g_object_unref(proxy);
}

}  // namespace
}  // namespace quillora::testing
