#pragma once
// The certificate authorities a build for a local service trusts besides the system's, where
// the platform's TLS cannot take them from the program.

#include <QList>
#include <QSslCertificate>
#include <QSslError>

namespace Quillon {

// True when the only TLS errors of a connection say that its chain could not be completed or
// its root is not trusted, and the system's own chain engine, given `authorities` in a plain
// memory store, completes the peer's chain to one of them with valid signatures and dates, the
// leaf being fit for a TLS server (its key usages) and nothing in the chain known revoked.
// Host-name and every other error still refuse the connection. The chain is built from what
// the peer sent and the authorities alone: nothing is fetched from the network (the check runs
// on the interface thread), and what cannot be judged refuses.
//
// Qt's OpenSSL backend takes the authorities from the TLS configuration, so elsewhere this is
// always false. On Windows Qt hands them to Schannel as a PKCS#12 store without a private key,
// which Wine's crypt32 cannot import: there the chain is completed here instead.
bool ExtraAuthorityCompletesChain(const QList<QSslError>& errors, const QList<QSslCertificate>& peerChain,
                                  const QList<QSslCertificate>& authorities);

} // namespace Quillon
