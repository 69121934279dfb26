#pragma once
// One database utility per server directory and desktop: the first holds a
// lock file named after the directory and listens on a local socket; a
// later start on the same directory finds the lock held. A utility on
// another server directory is another site's and does not count.

#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& serverDir, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first on its server directory: it now
    // holds the lock and listens. False when another utility runs there.
    bool claim();
    // Asks the utility holding the lock to come to the front.
    void activateFirst() const;
    // Called in the first utility when a later start hands over.
    std::function<void()> onActivate;

    // The lock file and socket name of a server directory, under the user's
    // runtime folder; the same directory by any of its names gives the same.
    static QString lockPath(const QString& serverDir);
    static QString serverName(const QString& serverDir);

private:
    QString serverDir_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
