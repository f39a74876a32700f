// The service's certificate on both channels: each refusal says why (the computer's clock when
// the certificate's validity does not hold it), nothing of a request leaves before it, a name
// only in the common name is refused, and a root in the system's store (where a clinic's
// TLS-inspecting firewall puts its own) is trusted by dictation as by the HTTPS calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "api/unreachable_service.hpp"
#include "network/network_peers.hpp"
#include "support/scoped_environment.hpp"

namespace quillora::testing {
namespace {

using http::TransportError;

constexpr const char* kRefused =
    "O certificado do servidor do Quillora foi recusado, e nada foi enviado. Se a rede da clínica inspeciona "
    "as "
    "conexões, peça ajuda ao suporte de informática.";
constexpr const char* kClock =
    "O certificado do servidor do Quillora não vale na data deste computador, e nada foi enviado. Confira a "
    "data "
    "e a hora do computador.";

TEST(CertificateRefusal, EachRefusalSaysWhyOnBothChannelsBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    fake::ServerCertificate certificate;
    bool ca_trusted;
    TransportError refusal;
    const char* message;
  };
  const Case cases[] = {
      {"an unknown root", fake::ServerCertificate::valid, false, TransportError::certificate, kRefused},
      {"expired", fake::ServerCertificate::expired, true, TransportError::certificate_clock, kClock},
      {"not yet valid", fake::ServerCertificate::not_yet_valid, true, TransportError::certificate_clock,
       kClock},
      {"the host in the common name alone", fake::ServerCertificate::common_name_only, true,
       TransportError::certificate, kRefused},
  };
  ScopedEnvironment environment;
  environment.without_proxies();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Server service(fake::Server::Options{.tls = true, .certificate = c.certificate});
    serve_both_channels(service);
    const auto reached = reach_both(service.base_url(), c.ca_trusted ? service.ca_pem() : std::string());
    ASSERT_FALSE(reached.call.ok()) << "the HTTPS call took the certificate";
    EXPECT_EQ(reached.call.error(), c.refusal);
    ASSERT_FALSE(reached.dictation.ok()) << "dictation took the certificate";
    EXPECT_EQ(reached.dictation.error(), c.refusal);
    EXPECT_EQ(service.requests().size(), 0u) << "a request left before the refusal";

    const CommandError told = unreachable_service(c.refusal);
    EXPECT_EQ(told.code, "network_error");
    EXPECT_EQ(told.message, c.message);
    const auto dictation = dictation_unreachable(c.refusal);
    ASSERT_TRUE(dictation);
    EXPECT_EQ(dictation->message, std::string(c.message) + " O texto confirmado foi preservado.");
    EXPECT_EQ(dictation->message.find("microfone"), std::string::npos) << "a retry cannot mend it";
  }
}

TEST(CertificateRefusal, ARootInTheSystemsStoreIsTrustedByBothChannels) {
  // A firewall that re-signs the service's traffic with its own root, which the clinic's IT
  // installed in the system's store: the store OpenSSL's defaults name, here a file of the
  // test's own.
  fake::Server front(fake::Server::Options{.tls = true});
  serve_both_channels(front);
  char path[] = "/tmp/quillora-store-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(path) << front.ca_pem();
  ScopedEnvironment environment;
  environment.without_proxies();
  environment.set("SSL_CERT_FILE", path);

  const auto reached = reach_both(front.base_url(), "");
  EXPECT_TRUE(reached.call.ok()) << static_cast<int>(reached.call.error());
  EXPECT_TRUE(reached.dictation.ok())
      << "dictation did not read the system's store: " << static_cast<int>(reached.dictation.error());
  ::unlink(path);
}

}  // namespace
}  // namespace quillora::testing
