// The main of every test binary: headless Qt, one settings folder per case,
// strict seams before every case.

#include "TestSeams.h"

#include "platform/sys/Seams.h"
#include "platform/sys/TimeZone.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Keeps cases from seeing each other's settings and seam handlers.
class PerCaseSetup : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_->path());
        // The system scope is redirected too, since QSettings falls back to it for keys the user
        // scope lacks.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir_->path() + "/system");
        kest::resetSeams();
        kest::test::installStrictSeams();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Done again after the case, so no handler it set outlasts it; the settings folder is
        // deleted from disk only after that.
        kest::resetSeams();
        kest::test::installStrictSeams();
        settingsDir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it has to be set earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kest::settleTimeZone();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerCaseSetup);
    // The listener list owns the PerCaseSetup appended to it and deletes it.
    return RUN_ALL_TESTS();
}
