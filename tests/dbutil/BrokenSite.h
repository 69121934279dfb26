#pragma once
// What the utility's actions depend on, broken on purpose for the failure
// tests. Permission bits do not stop every user (the tests may run as the
// superuser), so the settings file is made unwritable by taking the place
// of its writers' lock with a folder: no write can take the lock.

#include <QDir>
#include <QFile>
#include <QString>

namespace kest::test {

inline void blockSettingsWrites(const QString& server)
{
    const QString lock = QDir(server).filePath(QStringLiteral("KestSys.ini.lock"));
    QFile::remove(lock);
    QDir().mkpath(lock);
}

inline void removeDataFolder(const QString& server)
{
    QDir(QDir(server).filePath(QStringLiteral("Database"))).removeRecursively();
}

} // namespace kest::test
