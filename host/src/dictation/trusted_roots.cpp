/*
 * Parses the PEM text through a memory BIO into a list of entries and adds the certificates among
 * them to the context's own store.
 */
#include "dictation/trusted_roots.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>

namespace quillora {

bool trust_pem_certificates(SSL_CTX* context, std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return false;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!infos) return false;
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  int added = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    // An entry may hold only a key or a revocation list, leaving x509 null.
    if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1) ++added;
  }
  // The store keeps its own reference to each certificate added.
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return added > 0;
}

}  // namespace quillora
