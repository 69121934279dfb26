// The data layer's seams go back to empty with the program's seams, so a
// hook one case installs never reaches the next.

#include "data/services/DataSeams.h"
#include "platform/sys/Seams.h"

#include <gtest/gtest.h>

TEST(DataSeams, ProgramSeamResetEmptiesEveryHookSet)
{
    kest::setFilterFieldNameHook([](QString& name) { name = name.toUpper(); });
    kest::setLogRuleLookupTableHook([](const QString&) { return QStringLiteral("Priority"); });
    kest::setCreateDatabasesHook([] { return static_cast<TDatabase*>(nullptr); });
    ASSERT_TRUE(kest::dataSeams().FilterFieldNameHook);
    ASSERT_TRUE(kest::dataSeams().LogRuleLookupTableHook);

    kest::resetSeams();

    EXPECT_FALSE(kest::dataSeams().FilterFieldNameHook);
    EXPECT_FALSE(kest::dataSeams().LogRuleLookupTableHook);
    EXPECT_FALSE(kest::dataSeams().CreateDatabasesHook);
}
