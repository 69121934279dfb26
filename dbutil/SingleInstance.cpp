#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// The directory's own name, links resolved, so that "/srv/kest" and a link
// to it are one site.
QString siteKey(const QString& serverDir)
{
    const QFileInfo info(serverDir);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(20));
}
} // namespace

TSingleInstance::TSingleInstance(const QString& serverDir, QObject* parent) : QObject(parent), serverDir_(serverDir) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::lockPath(const QString& serverDir)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return QDir(dir).filePath(QStringLiteral("KestAdm-") + siteKey(serverDir) + QStringLiteral(".lock"));
}

QString TSingleInstance::serverName(const QString& serverDir)
{
    // The socket lives beside the lock, so one runtime folder is one desktop.
    return lockPath(serverDir) + QStringLiteral(".socket");
}

bool TSingleInstance::claim()
{
    lock_ = std::make_unique<QLockFile>(lockPath(serverDir_));
    // A lock left by a dead utility is taken over (QLockFile checks the holder's process).
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        return false;
    }
    const QString name = serverName(serverDir_);
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(name);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (onActivate) {
                onActivate();
            }
        }
    });
    return true;
}

void TSingleInstance::activateFirst() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(serverDir_));
    if (socket.waitForConnected(2000)) {
        socket.write("activate\n");
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
}
