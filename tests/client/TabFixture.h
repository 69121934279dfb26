#pragma once
// A work-request database "Main" with every table of the current structure,
// its People table open with the logged-in user "ann", and a folder for tab
// profiles, with the session's profile settings reset around each case.

#include "client/app/StartupConfig.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorTabList.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kest::test {

class TabFixture : public ::testing::Test {
protected:
    // Bit 15 of the small-integer profile type: the person receives notifications.
    static constexpr int NotifiedBit = -32768;

    TabFixture()
    {
        ApplySQLFieldNames();
        LogDatabaseName = QStringLiteral("Main");
        main_.SetDatabaseName(QStringLiteral("Main"));
        main_.SetDirectory(folder_.path());
        main_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        kest::createCurrentTables(main_);
        people_.SetDatabaseName(QStringLiteral("Main"));
        people_.SetTableName(tblPeople);
        people_.Open();
        people_.Append();
        people_.Fields(0)->SetAsString(QStringLiteral("ann"));
        people_.FieldByName(fld_Inactive)->SetAsInteger(0);
        people_.FieldByName(fld_Profile_Type)->SetAsInteger(NotifiedBit | 1);
        people_.Post();
        programState().LoginInfo = loginInformation();
        programState().LoginInfo.UserID = QStringLiteral("ann");
        clientState().DefaultTabFile = file(QStringLiteral("Default.qkp"));
    }
    ~TabFixture() override
    {
        people_.Close();
        programState().LoginInfo = loginInformation();
        clientState().DefaultTabFile.clear();
    }

    QString file(const QString& name) const { return folder_.file(name); }

    // A profile of tabs by label; each shows the work requests of "Main"
    // unless Tables names another table for its tab.
    static QString profileText(const QStringList& labels, const QStringList& tables = {}, int count = -1)
    {
        QString text = QStringLiteral("[Tabs]\r\n");
        for (int i = 0; i < labels.size(); ++i) {
            text += QStringLiteral("Tab%1=%2\r\n").arg(i + 1).arg(labels[i]);
        }
        text += QStringLiteral("Count=%1\r\n").arg(count < 0 ? labels.size() : count);
        for (int i = 0; i < labels.size(); ++i) {
            const QString table = tables.value(i, QStringLiteral("Log"));
            text += QStringLiteral("\r\n[Tab%1:Table]\r\nTableName=%2\r\nDatabaseName=Main\r\nTitleLines=1\r\n"
                                   "TitleLine.0=Title of %3\r\n")
                        .arg(i + 1)
                        .arg(table, labels[i]);
        }
        return text;
    }
    void writeFile(const QString& path, const QString& text) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList labels(const TQuorTabList& tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs.Count(); ++i) {
            out.append(tabs.GetTabLabel(i));
        }
        return out;
    }
    // Sets the user's private profile in People.
    void setPrivateProfile(const QString& text)
    {
        ASSERT_TRUE(people_.Locate(people_.Fields(0)->FieldName(), QStringLiteral("ann"), {}));
        people_.Edit();
        people_.FieldByName(fld_Profile_Info)->SetAsString(text);
        people_.Post();
    }
    QString privateProfile()
    {
        EXPECT_TRUE(people_.Locate(people_.Fields(0)->FieldName(), QStringLiteral("ann"), {}));
        return people_.FieldByName(fld_Profile_Info)->AsString();
    }

    TempFolder folder_;
    TDatabase main_;
    TTable people_;
};

} // namespace kest::test
