// A fuzzing program of one reader (KEST_FUZZ_READER names it): libFuzzer
// hands each input it makes to the reader, in a client started once.

#include "FuzzInputs.h"

#include "platform/sys/TimeZone.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

kest::test::fuzz::Reader reader;
kest::test::fuzz::ReaderClient* client = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kest::settleTimeZone();
    // The application and the client stay until the process ends: libFuzzer
    // ends it with exit(), and Qt's objects must not go after their
    // application has.
    new QApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    static QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path() + QStringLiteral("/system"));
    const auto named = kest::test::fuzz::readerNamed(QStringLiteral(KEST_FUZZ_READER));
    if (!named) {
        std::abort();
    }
    reader = *named;
    client = new kest::test::fuzz::ReaderClient;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kest::test::fuzz::readInput(reader, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), *client);
    return 0;
}
