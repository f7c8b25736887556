#include "service/ExtraAuthority.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <wincrypt.h>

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
    if (!leaf)
        return false;

    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    LPSTR serverAuth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = &serverAuth;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!CertGetCertificateChain(nullptr, leaf.get(), nullptr, store.get(), &parameters, 0, nullptr, &built) || !built)
        return false;
    std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(built);
    if (chain->cChain != 1 || chain->rgpChain[0]->cElement < 2)
        return false;

    // The authority is not in the system's store, so its root is untrusted there; revocation
    // cannot be looked up for a local authority. Anything else (a bad signature, dates, usage,
    // constraints, a partial chain) refuses.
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
