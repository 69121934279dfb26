/*
 * Hooks a listener into GoogleTest that brackets each case with the same reset of seams and a
 * settings folder of its own. prepareTestRun has to be called before RUN_ALL_TESTS, because the
 * listener acts only on cases that start after it is appended.
 */
#include "TestRun.h"

#include "TestSeams.h"

#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

namespace {

class PerCaseSetup : public ::testing::EmptyTestEventListener {
public:
    explicit PerCaseSetup(std::function<void()> strictExtras) : strictExtras_(std::move(strictExtras)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        settingsDir_ = std::make_unique<QTemporaryDir>();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settingsDir_->path() + "/system");
        strict();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        strict();
        settingsDir_.reset();
    }

private:
    // The order counts: the reset clears what the case left, the strict handlers fill the core
    // seams, and the extras come last so that a binary can add to or replace them. An empty
    // strictExtras_ is skipped, as calling an empty std::function throws.
    void strict()
    {
        resetSeams();
        installStrictSeams();
        if (strictExtras_) {
            strictExtras_();
        }
    }

    std::function<void()> strictExtras_;
    std::unique_ptr<QTemporaryDir> settingsDir_;
};

} // namespace

void prepareTestRun(std::function<void()> strictExtras)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerCaseSetup(std::move(strictExtras)));
}

} // namespace kest::test
