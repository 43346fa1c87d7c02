#include "RunningCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace
{
// How long a start waits for the running copy to take its call; a copy that is alive answers
// at once, so only a hung one makes the start wait this long.
constexpr int kConnectTimeoutMs = 2000;
// How long a start waits for the running copy to say its window is in front. A copy that is
// quitting never says it and closes the socket as it ends; one busy for longer than this is
// left to come forward when it can.
constexpr int kAnswerTimeoutMs = 5000;
const QByteArray kInFront = QByteArrayLiteral("1");
} // namespace

RunningCopy::RunningCopy(const QString &databaseFolder, QObject *parent)
    : QObject(parent), m_name(serverName(databaseFolder)), m_server(new QLocalServer(this))
{
    // Only the user who started the copy may reach it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopy::acceptStarts);
}

RunningCopy::~RunningCopy() = default;

QString RunningCopy::serverName(const QString &databaseFolder)
{
    // The home folder stands for the user, the canonical path for the folder however named.
    const QFileInfo folder(databaseFolder);
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath()
                                                              : folder.canonicalFilePath();
    const QByteArray key = (QDir::homePath() + QLatin1Char('\n') + path).toUtf8();
    return QStringLiteral("tallyhawk-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool RunningCopy::claim()
{
    // Between asking and listening another start could ask too and find nobody: the lock makes
    // them take turns. A start that can't get it in time (a hung start holds it) goes on alone.
    QLockFile turn(QDir::tempPath() + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    turn.tryLock(2 * kConnectTimeoutMs);
    if (askRunningCopyToFront())
        return false;
    listen();
    return true;
}

bool RunningCopy::askRunningCopyToFront() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    // Being called is the whole request; the answer says the window came to the front. A copy
    // that was quitting closes without one, and this start becomes the running copy.
    while (socket.bytesAvailable() < kInFront.size() &&
           socket.state() == QLocalSocket::ConnectedState &&
           socket.waitForReadyRead(kAnswerTimeoutMs)) {
    }
    if (socket.bytesAvailable() >= kInFront.size())
        return socket.read(kInFront.size()) == kInFront;
    return socket.state() == QLocalSocket::ConnectedState;
}

void RunningCopy::close()
{
    m_server->close();
}

bool RunningCopy::listen()
{
    if (m_server->listen(m_name))
        return true;
    // The name is taken by a socket file that a copy which ended without removing it left
    // behind; a live copy would have answered askRunningCopyToFront().
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void RunningCopy::acceptStarts()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT frontRequested();
        socket->write(kInFront);
        socket->disconnectFromServer();
    }
}
