/*
 * Makes key pairs and X.509 certificates with OpenSSL and writes them as PEM files. write() first
 * builds an authority that signs itself, then goes through a table of server certificates, each
 * with a fresh key and signed by the authority or by itself. makeCert() fills and signs a
 * certificate, save() puts it on disk with its key. The authority's certificate and key must live
 * until the last leaf is signed; its key is not written out.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace {

EVP_PKEY* newKey() {
    return EVP_EC_gen("prime256v1");
}

// The subject key identifier "hash" is computed from the certificate's public key, so that key
// must be set before this is called. X509_add_ext() adds a copy, hence the free on success too.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key`, signed by `issuerKey` under `issuer` (itself when null), valid from
// `fromDays` to `toDays` days from now.
X509* makeCert(EVP_PKEY* key, const char* commonName, const char* altName, bool authority, X509* issuer,
               EVP_PKEY* issuerKey, long fromDays, long toDays, long serial) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means version 3, the one that has extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    bool ok = true;
    if (authority) {
        ok = addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             addExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = addExtension(cert, signer, NID_basic_constraints, "CA:FALSE") &&
             addExtension(cert, signer, NID_subject_alt_name, altName) &&
             addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    if (!ok || X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) == 0) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

bool save(const std::string& base, X509* cert, EVP_PKEY* key) {
    bool ok = cert != nullptr;
    if (FILE* f = std::fopen((base + ".pem").c_str(), "w")) {
        ok = ok && PEM_write_X509(f, cert) == 1;
        std::fclose(f);
    } else {
        ok = false;
    }
    if (key) {
        if (FILE* f = std::fopen((base + ".key").c_str(), "w")) {
            ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
            std::fclose(f);
        } else {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool TestCertificates::write(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    EVP_PKEY* caKey = newKey();
    X509* ca = makeCert(caKey, "kb test authority", nullptr, true, nullptr, nullptr, -1, 30, 1);
    bool ok = save(dir + "ca", ca, nullptr);
    struct Leaf {
        const char* name;
        const char* altName;
        bool fromAuthority;
        long fromDays, toDays;
    };
    // Each of the last three rows departs from `good` in one point: the dates, the name or the
    // signer. -10 to -1 gives a certificate that ended 86,400 seconds ago.
    const Leaf leaves[] = {
        {"good", "IP:127.0.0.1", true, -1, 30},
        {"expired", "IP:127.0.0.1", true, -10, -1},
        {"otherhost", "DNS:other.example", true, -1, 30},
        {"selfsigned", "IP:127.0.0.1", false, -1, 30},
    };
    long serial = 2;
    for (const Leaf& l : leaves) {
        EVP_PKEY* key = newKey();
        X509* cert =
            l.fromAuthority
                ? makeCert(key, l.name, l.altName, false, ca, caKey, l.fromDays, l.toDays, serial++)
                : makeCert(key, l.name, l.altName, false, nullptr, nullptr, l.fromDays, l.toDays, serial++);
        // save() stands left of && so that the remaining files are still written after a failure.
        ok = save(dir + l.name, cert, key) && ok;
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    X509_free(ca);
    EVP_PKEY_free(caKey);
    return ok;
}
