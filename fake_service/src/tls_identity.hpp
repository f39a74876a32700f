// A throwaway CA and a server certificate it signed, made in memory for one Server.
#pragma once

#include <string>

#include "fake_service/server.hpp"

namespace quillora::fake {

struct TlsIdentity {
  std::string ca_pem;           // what clients trust
  std::string certificate_pem;  // server certificate (SAN DNS:localhost, IP:127.0.0.1)
  std::string private_key_pem;  // server key
};

// Throws std::runtime_error when OpenSSL refuses; a test cannot go on without it.
TlsIdentity make_tls_identity(ServerCertificate kind = ServerCertificate::valid);

}  // namespace quillora::fake
