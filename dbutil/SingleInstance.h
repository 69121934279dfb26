#pragma once
// One database utility per user and desktop: the first holds a lock file
// and listens on a local socket; a later start finds the lock held, asks
// the first to come to the front, and ends without looking at its own
// command line.

#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first: it now holds the lock and
    // listens. False when another utility runs; it has been asked to come
    // to the front.
    bool claim();
    // Called in the first utility when a later start hands over.
    std::function<void()> onActivate;

    // The lock file and socket name, under the user's runtime folder.
    static QString lockPath();
    static QString serverName();

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
