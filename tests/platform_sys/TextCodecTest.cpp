#include "platform/sys/DateSerial.h"
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, DecodesUtf8AndFallsBackToWindows1252)
{
    EXPECT_EQ(kest::decodeText("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(kest::decodeText("caf\xc3\xa9"), QString::fromUtf8("café"));
    // 0x93/0x94 are curly quotes in Windows-1252, not Latin-1 controls.
    EXPECT_EQ(kest::decodeText("\x93quoted\x94 \xfc"), QString::fromUtf8("“quoted” ü"));
}

TEST(DateSerial, RoundTripsAroundTheEpoch)
{
    const struct { double serial; QDateTime value; } cases[] = {
        {36526.5, QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {1.25, QDateTime(QDate(1899, 12, 31), QTime(6, 0))},
        {-1.5, QDateTime(QDate(1899, 12, 29), QTime(12, 0))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kest::dateTimeFromSerial(c.serial), c.value) << c.serial;
        EXPECT_DOUBLE_EQ(kest::serialFromDateTime(c.value), c.serial);
    }
    EXPECT_FALSE(kest::dateTimeFromSerial(0).isValid());
    EXPECT_EQ(kest::serialFromDateTime(QDateTime()), 0);
}
