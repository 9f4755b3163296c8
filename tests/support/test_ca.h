/*
 * Builds a two-level certificate chain in memory and leaves three PEM files behind for a TLS test.
 * The constructor does all the work: it makes the CA key and self-signed certificate first,
 * because the server certificate takes its issuer name and signature from them, then writes the
 * files. The accessors hand out the paths as strings. Failures in key generation, extensions,
 * signing or opening a file are thrown as std::runtime_error.
 */
#pragma once
// A certificate authority made at test time, and a server certificate it signs for 127.0.0.1, written as PEM
// files into a folder. Tests give the CA file to the HTTP client and the key pair to a loopback TLS server, so
// https is checked for real without any certificate living in the tree.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(const std::filesystem::path& folder)
      : caFile_(folder / "test-ca.pem"), certFile_(folder / "server-cert.pem"), keyFile_(folder / "server-key.pem") {
    Key caKey = NewKey();
    // A null issuer makes the certificate self-signed: subject and issuer are the same name, and
    // its own key signs it.
    Cert ca = NewCert(caKey.get(), nullptr, caKey.get(), "planet test CA", 1, true);
    Key serverKey = NewKey();
    Cert server = NewCert(serverKey.get(), ca.get(), caKey.get(), "127.0.0.1", 2, false);
    // The CA's private key is not written; it is freed when the constructor returns, so nothing
    // more can be signed by this CA.
    WriteCert(caFile_, ca.get());
    WriteCert(certFile_, server.get());
    WriteKey(keyFile_, serverKey.get());
  }

  std::string CaFile() const { return caFile_.string(); }
  std::string CertFile() const { return certFile_.string(); }
  std::string KeyFile() const { return keyFile_.string(); }

 private:
  using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

  static Key NewKey() {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
  }

  static void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Some extension values are computed from the certificates in the context; a self-signed one
    // serves as its own issuer here.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) throw std::runtime_error("certificate extension failed");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so the original is still ours to free.
    X509_EXTENSION_free(ext);
  }

  static Cert NewCert(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* commonName, long serial, bool isCa) {
    Cert cert(X509_new(), &X509_free);
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until a day from now, so a small clock difference does not reject it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    if (isCa) {
      AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
      AddExtension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
      // "hash" derives the identifier from the public key, which must therefore be set already.
      AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    } else {
      AddExtension(cert.get(), issuer, NID_basic_constraints, "CA:FALSE");
      // A client connecting by IP address matches it against this entry, not against a DNS name.
      AddExtension(cert.get(), issuer, NID_subject_alt_name, "IP:127.0.0.1");
      AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers all the fields and extensions above.
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) throw std::runtime_error("certificate signing failed");
    return cert;
  }

  static void WriteCert(const std::filesystem::path& path, X509* cert) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path.string());
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  static void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path.string());
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }

  std::filesystem::path caFile_, certFile_, keyFile_;
};

}  // namespace testing_support
