#pragma once
// The dictation socket's trust: certificates added to an OpenSSL context's store.
#include <openssl/ssl.h>

#include <string_view>

namespace quillora {

// Adds every certificate of a PEM text to the context's trust store; false when none was.
bool trust_pem_certificates(SSL_CTX* context, std::string_view pem);

}  // namespace quillora
