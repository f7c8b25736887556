#pragma once
// One Quillon per user session: the first start listens on a local socket whose name is derived
// from the user's name and login session (hashed, so that no name of any alphabet can break it);
// a later start finds it there, asks it to bring its window to the front, and ends. The socket is
// open to its owner only. A socket left behind by a program that died is found dead and taken over.
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace Quillon {

// The socket's name for this user and scope. The scope tells apart settings homes of the same
// user (tests); the program uses its application data folder.
QString InstanceServerName(const QString& scope = {});

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName = InstanceServerName(), QObject* parent = nullptr);

    // True when this process is the first of the user's session: it now listens for later
    // starts. False when another instance answers on the socket. When no socket can be made at
    // all the program runs anyway (true): better two windows than none.
    bool claim();
    // Asks the first instance to show its window; true when it confirmed within timeoutMs.
    bool askFirstToShow(int timeoutMs = 3000);

signals:
    // A later start asked for the window.
    void showRequested();

private:
    void answer();

    QString m_name;
    QLocalServer m_server;
};

} // namespace Quillon
