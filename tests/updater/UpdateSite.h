#pragma once
// A server folder and a local client folder for the updater's tests: stub
// clients of version 1 and 2 placed as "Kest" in either, and "setup" in the
// server folder.

#include "tests/support/TestSeams.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kest::test {

inline QString stubProgram(int version)
{
    return QStringLiteral("%1").arg(version == 1 ? KESTUP_STUB_V1 : KESTUP_STUB_V2);
}

inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies a file keeping it executable; Version 0 writes a text file instead.
inline void placeProgram(const QString& path, int version)
{
    QFile::remove(path);
    if (version == 0) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        return;
    }
    ASSERT_TRUE(QFile::copy(stubProgram(version), path)) << qPrintable(path);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

struct UpdateSite {
    TempFolder folder;
    QString server = folder.file(QStringLiteral("server"));
    QString local = folder.file(QStringLiteral("local"));

    UpdateSite(int serverVersion, int localVersion)
    {
        QDir().mkpath(server);
        QDir().mkpath(local);
        placeProgram(serverClient(), serverVersion);
        placeProgram(localClient(), localVersion);
        placeProgram(QDir(server).filePath(QStringLiteral("setup")), 1);
    }
    QString serverClient() const { return QDir(server).filePath(QStringLiteral("Kest")); }
    QString localClient() const { return QDir(local).filePath(QStringLiteral("Kest")); }
    void writeSettings(const QByteArray& text) const
    {
        QFile file(QDir(server).filePath(QStringLiteral("KestSys.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

} // namespace kest::test
