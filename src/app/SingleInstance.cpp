#include "app/SingleInstance.h"
#include "app/Logging.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Quillon {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");

QString userName()
{
    QString name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

// The user's login session: the same user signed in twice on one machine (a second desktop
// session, or a remote one beside the console) keeps one Quillon in each.
QString sessionId()
{
#ifdef Q_OS_WIN
    DWORD session = 0;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return QString::number(session);
    return {};
#else
    return qEnvironmentVariable("XDG_SESSION_ID");
#endif
}

} // namespace

QString InstanceServerName(const QString& scope)
{
    const QString where =
        scope.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : scope;
    const QByteArray hash =
        QCryptographicHash::hash((userName() + QLatin1Char('\n') + sessionId() + QLatin1Char('\n') + where).toUtf8(),
                                QCryptographicHash::Sha256);
    return QStringLiteral("quillon-") + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_name(serverName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

bool SingleInstance::claim()
{
    // Asked first: on Windows a second server of the same name would be allowed.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    if (m_server.listen(m_name))
        return true;
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file of a program that died (nothing answered above).
        QLocalServer::removeServer(m_name);
        if (m_server.listen(m_name))
            return true;
    }
    qCWarning(lcShell) << "single-instance socket not made:" << m_server.errorString();
    return true;
}

bool SingleInstance::askFirstToShow(int timeoutMs)
{
#ifdef Q_OS_WIN
    // The program started last holds the foreground; it lets the first one take it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    return reply == kShown;
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        auto read = [this, guard] {
            if (!guard || !guard->canReadLine())
                return;
            const QByteArray request = guard->readLine(64);
            if (request == kShowRequest) {
                qCInfo(lcShell) << "another start asked for the window";
                emit showRequested();
                guard->write(kShown);
                guard->flush();
            }
            guard->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read(); // the request may have arrived with the connection
    }
}

} // namespace Quillon
