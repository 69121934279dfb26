// The trace window's part in opening tables: the start of an open is traced
// whenever the window exists, its end only while the window is shown.

#include "data/gui/TraceForm.h"

#include "data/routines/CheckedOpen.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/JournalMode.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(TraceForm, OpenDoneIsTracedOnlyWhileTheWindowIsShown)
{
    kest::test::TempFolder folder;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Work"));
    db.SetDirectory(folder.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Notes"));
        t.FieldDefs().Add(QStringLiteral("Note_Id"), ftInteger);
        t.CreateTable();
    }
    // The table opened in the cases names no database itself, so this global is pointed at the
    // scratch one and put back at the end for later tests in the process.
    const QString savedName = LogDatabaseName;
    LogDatabaseName = QStringLiteral("Work");

    const struct {
        const char* name;
        bool shown;
        QStringList topics;
    } cases[] = {
        {"hidden", false, {"Open Start"}},
        {"shown", true, {"Open Start", "Open Done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case starts with its own memo, so lines traced in the hidden case
        // cannot be counted in the shown one.
        TTraceForm trace;
        trace.setVisible(c.shown);
        TTable t;
        t.SetTableName(QStringLiteral("Notes"));
        ASSERT_TRUE(OpenTableChecked(t));
        QStringList topics;
        // The topic is the second tab-separated column: section 1 of "x", tab, "Open Done", tab,
        // "y" is "Open Done". Comparing the whole list also catches a wrong order or an extra
        // line.
        for (const QString& line : trace.Memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            topics << line.section(QLatin1Char('\t'), 1, 1);
        }
        EXPECT_EQ(topics, c.topics);
    }
    LogDatabaseName = savedName;
}

} // namespace
