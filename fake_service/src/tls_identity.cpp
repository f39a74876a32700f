/*
 * Builds a fresh two-certificate chain in memory with OpenSSL: a self-signed CA, then a localhost
 * server certificate signed with the CA's key, returned as PEM text. Failures throw through one
 * helper, while unique_ptr owners release what was already made. A certificate gets its fields
 * first, then its extensions and its signature last, because the signature covers everything
 * before it. The requested kind changes only the server certificate's validity or its host names.
 */
#include "tls_identity.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace quillora::fake {
namespace {

// One deleter serves every OpenSSL type owned here; overload resolution on the pointer type picks
// the matching free function.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key make_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// `value` is in OpenSSL's configuration syntax. The context supplies the certificates that some
// values are computed from: "hash" digests the subject's public key, so that key must already be
// set. X509_add_ext stores a copy, so `ext` is still freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  check(ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

// Seconds from now to the start and the end of a certificate's validity.
struct Validity {
  long from = -3600;  // in the past, so small clock differences never make it "not yet valid"
  long until = 7L * 24 * 3600;
};

// Subject, validity, serial and key; extensions and the signature are the caller's.
Cert make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, Validity validity = {}) {
  Cert cert(X509_new());
  check(cert != nullptr, "allocation");
  // The encoded version counts from zero: 2 means X.509 v3, the version that allows extensions.
  check(X509_set_version(cert.get(), 2) == 1, "version");

  std::unique_ptr<BIGNUM, Free> serial(BN_new());
  // 63 bits fit in eight bytes with the sign bit clear, so the serial is never negative.
  check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr,
        "serial");

  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.from) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.until) != nullptr,
        "validity");

  X509_NAME* name = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Quillora test"), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0) == 1,
        "subject");
  // Without an issuer the certificate names itself, as a self-signed CA must.
  check(X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name) == 1, "issuer");
  check(X509_set_pubkey(cert.get(), key) == 1, "public key");
  return cert;
}

// Writes whichever of the two arguments is not null. The bytes belong to the memory BIO, so they
// are copied into the string before the BIO is freed.
std::string to_pem(X509* cert, EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  check(bio != nullptr, "buffer");
  if (cert) check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM certificate");
  if (key)
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TlsIdentity make_tls_identity(ServerCertificate kind) {
  const Key ca_key = make_key();
  const Cert ca = make_certificate(ca_key.get(), "Quillora test CA", nullptr);
  // pathlen:0 lets this CA sign end certificates but no further CA.
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must precede the authority key identifier: "keyid:always" reads this value from the issuer,
  // which here is the certificate itself.
  add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  add_extension(ca.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "CA signature");

  const Key server_key = make_key();
  constexpr long kDay = 24L * 3600;
  Validity validity;
  // Both bounds are offsets from now: expired runs from 30 days ago to one day ago, so its end has
  // passed. Other kinds keep the defaults, an hour ago to seven days ahead.
  if (kind == ServerCertificate::expired) validity = {-30 * kDay, -kDay};
  if (kind == ServerCertificate::not_yet_valid) validity = {kDay, 30 * kDay};
  const Cert server = make_certificate(server_key.get(), "localhost", ca.get(), validity);
  add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // Names the host in its common name alone, as certificates did before subjectAltName.
  if (kind != ServerCertificate::common_name_only)
    add_extension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  add_extension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
  add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  // The certificate carries the server's public key but is signed with the CA's private key, which
  // is what links the chain.
  check(X509_sign(server.get(), ca_key.get(), EVP_sha256()) > 0, "server signature");

  return {to_pem(ca.get(), nullptr), to_pem(server.get(), nullptr), to_pem(nullptr, server_key.get())};
}

}  // namespace quillora::fake
