#include "service/ExtraAuthority.h"

#ifdef Q_OS_WIN
// The chain parameters with their later fields (the time limit of any address look-up).
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <cstring>
#include <memory>
#endif

namespace Quillon {

namespace {

// The errors a chain that ends in an authority unknown to the system's store gets.
bool onlyIssuerErrors(const QList<QSslError>& errors)
{
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            break;
        default:
            return false;
        }
    }
    return !errors.isEmpty();
}

#ifdef Q_OS_WIN
struct StoreCloser {
    void operator()(void* store) const { CertCloseStore(store, 0); }
};
struct ContextFreer {
    void operator()(const CERT_CONTEXT* context) const { CertFreeCertificateContext(context); }
};
struct ChainFreer {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};

bool addToStore(HCERTSTORE store, const QSslCertificate& certificate)
{
    const QByteArray der = certificate.toDer();
    return CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.constData()),
                                            DWORD(der.size()), CERT_STORE_ADD_ALWAYS, nullptr);
}

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The leaf may serve a TLS server: its extended key usage, where it names any, includes server
// authentication (or any usage), and its key usage, where it has one, allows signing or key
// exchange. An extension that cannot be read refuses.
bool leafServesServers(const CERT_CONTEXT* leaf)
{
    const CERT_INFO* info = leaf->pCertInfo;
    if (const CERT_EXTENSION* extension =
            CertFindExtension(szOID_ENHANCED_KEY_USAGE, info->cExtension, info->rgExtension)) {
        void* decoded = nullptr;
        DWORD size = 0;
        if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ENHANCED_KEY_USAGE, extension->Value.pbData,
                                 extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size))
            return false;
        std::unique_ptr<void, LocalFreer> owner(decoded);
        const auto* usage = static_cast<const CERT_ENHKEY_USAGE*>(decoded);
        bool server = false;
        for (DWORD i = 0; i < usage->cUsageIdentifier && !server; ++i)
            server = std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0 ||
                     std::strcmp(usage->rgpszUsageIdentifier[i], szOID_ANY_ENHANCED_KEY_USAGE) == 0;
        if (!server)
            return false;
    }
    if (const CERT_EXTENSION* extension = CertFindExtension(szOID_KEY_USAGE, info->cExtension, info->rgExtension)) {
        void* decoded = nullptr;
        DWORD size = 0;
        if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_KEY_USAGE, extension->Value.pbData, extension->Value.cbData,
                                 CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size))
            return false;
        std::unique_ptr<void, LocalFreer> owner(decoded);
        const auto* bits = static_cast<const CRYPT_BIT_BLOB*>(decoded);
        const BYTE first = bits->cbData > 0 ? bits->pbData[0] : 0;
        if (!(first & (CERT_DIGITAL_SIGNATURE_KEY_USAGE | CERT_KEY_ENCIPHERMENT_KEY_USAGE | CERT_KEY_AGREEMENT_KEY_USAGE)))
            return false;
    }
    return true;
}

// How long the chain engine may spend on any address look-up, were it to try one despite the
// cache-only flags below.
constexpr DWORD kUrlRetrievalTimeoutMs = 500;

bool chainEndsInAuthority(const QList<QSslCertificate>& peerChain, const QList<QSslCertificate>& authorities)
{
    std::unique_ptr<void, StoreCloser> store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!store)
        return false;
    for (const QSslCertificate& authority : authorities)
        if (!addToStore(store.get(), authority))
            return false;
    for (qsizetype i = 1; i < peerChain.size(); ++i) // the intermediates the peer sent
        if (!addToStore(store.get(), peerChain[i]))
            return false;

    const QByteArray leafDer = peerChain.first().toDer();
    std::unique_ptr<const CERT_CONTEXT, ContextFreer> leaf(CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(leafDer.constData()), DWORD(leafDer.size())));
    if (!leaf || !leafServesServers(leaf.get()))
        return false;

    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    LPSTR serverAuth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = &serverAuth;
    parameters.dwUrlRetrievalTimeout = kUrlRetrievalTimeoutMs;
    // This runs on the interface thread, before any trust in the peer: nothing is fetched from
    // the addresses a certificate names (its issuer, its revocation lists), nothing waits on the
    // network. Revocation is judged from what the system already holds: a certificate known to
    // be revoked is refused, an unknown status is not.
    const DWORD flags = CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL | CERT_CHAIN_DISABLE_AIA |
                        CERT_CHAIN_DISABLE_AUTH_ROOT_AUTO_UPDATE | CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT |
                        CERT_CHAIN_REVOCATION_CHECK_CACHE_ONLY;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!CertGetCertificateChain(nullptr, leaf.get(), nullptr, store.get(), &parameters, flags, nullptr, &built)) {
        // A system that knows only the shorter parameter block refuses the longer one.
        if (GetLastError() != DWORD(E_INVALIDARG))
            return false;
        parameters.cbSize = DWORD(offsetof(CERT_CHAIN_PARA, RequestedIssuancePolicy));
        built = nullptr;
        if (!CertGetCertificateChain(nullptr, leaf.get(), nullptr, store.get(), &parameters, flags, nullptr, &built))
            return false;
    }
    if (!built)
        return false;
    std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(built);
    if (chain->cChain != 1 || chain->rgpChain[0]->cElement < 2)
        return false;

    // The authority is not in the system's store, so its root is untrusted there, and its
    // revocation status is usually unknown. Anything else (revoked, a bad signature, dates,
    // usage, constraints, a partial chain) refuses.
    const DWORD tolerated = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                            CERT_TRUST_IS_OFFLINE_REVOCATION;
    if (chain->TrustStatus.dwErrorStatus & ~tolerated)
        return false;

    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    const CERT_CONTEXT* root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    const QByteArray rootDer(reinterpret_cast<const char*>(root->pbCertEncoded), qsizetype(root->cbCertEncoded));
    for (const QSslCertificate& authority : authorities)
        if (authority.toDer() == rootDer)
            return true;
    return false;
}
#endif

} // namespace

bool ExtraAuthorityCompletesChain(const QList<QSslError>& errors, const QList<QSslCertificate>& peerChain,
                                  const QList<QSslCertificate>& authorities)
{
    if (authorities.isEmpty() || peerChain.isEmpty() || !onlyIssuerErrors(errors))
        return false;
#ifdef Q_OS_WIN
    return chainEndsInAuthority(peerChain, authorities);
#else
    return false;
#endif
}

} // namespace Quillon
