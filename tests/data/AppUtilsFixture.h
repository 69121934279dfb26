#pragma once
// A main database "Main" with every table of the current structure, the
// logged-in user "ann", a lookup cache on it and a calculated-field helper
// over a work-request lookup table and a relationship table.

#include "data/routines/AppUtils.h"
#include "data/views/FilterTable.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/TableCreator.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace kest::test {

using FieldValues = QList<std::pair<QString, QVariant>>;

class AppUtilsFixture : public ::testing::Test {
protected:
    AppUtilsFixture()
    {
        ApplySQLFieldNames();
        TMyAppUtils::InitCalcFieldLists();
        LogDatabaseName = QStringLiteral("Main");
        main_.SetDatabaseName(QStringLiteral("Main"));
        main_.SetDirectory(folder_.path());
        main_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        kest::createCurrentTables(main_);
        programState().LoginInfo.UserID = QStringLiteral("ann");
        sharedLookupCache() = std::make_unique<TQuorLookupCache>();
        sharedLookupCache()->SetDatabase(&main_);
        lookup_.SetTableName(tblLog);
        relate_.SetDatabaseName(QStringLiteral("Main"));
        relate_.SetTableName(tblLogRel);
    }
    ~AppUtilsFixture() override
    {
        utils_.reset();
        relate_.Close();
        lookup_.Close();
        sharedLookupCache().reset();
        programState().LoginInfo.UserID.clear();
        programState().PersonFields.clear();
    }

    TMyAppUtils& utils()
    {
        if (!utils_) {
            utils_ = std::make_unique<TMyAppUtils>(nullptr, &lookup_, &relate_);
        }
        return *utils_;
    }

    // Appends one row; fields not named stay null.
    void add(const QString& table, const FieldValues& values)
    {
        kest::test::insertRow(QStringLiteral("Main"), table, values);
    }
    void addRequest(int id, const FieldValues& values = {})
    {
        FieldValues all{{fld_ID, id}, {fld_Title, QStringLiteral("Request %1").arg(id)}};
        add(tblLog, all + values);
    }
    void addNote(int id, int note, const QString& author, const QString& recipients = QString())
    {
        add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, note}, {fldLogCmt_UPDATED_BY, author},
                        {fld_Recipients, recipients.isEmpty() ? QVariant() : QVariant(recipients)}});
    }
    // A parent-child pair as the relationship dialog stores it: two rows.
    void addChild(int parent, int child)
    {
        add(tblLogRel, {{fld_ID, parent}, {fld_Relation, 2}, {fld_OTHER_ID, child}});
        add(tblLogRel, {{fld_ID, child}, {fld_Relation, 1}, {fld_OTHER_ID, parent}});
    }

    // Opens a view of the work-request table prepared by the helper, with
    // the named calculated fields shown.
    void openView(TFilterTable& view, const QStringList& shown)
    {
        view.SetDatabaseName(QStringLiteral("Main"));
        view.SetTableName(tblLog);
        view.BeforeOpen = [this, shown](TDataSet& ds) {
            utils().PrepareDataSet(ds);
            for (const QString& name : shown) {
                ds.FieldByName(name)->SetVisible(true);
            }
        };
        view.SetActive(true);
    }
    static QStringList column(TDataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            out.append(ds.FieldByName(field)->Text());
        }
        return out;
    }
    static void moveTo(TDataSet& ds, int id)
    {
        ASSERT_TRUE(ds.Locate(fld_ID, id, {})) << "request " << id;
    }

    TempFolder folder_;
    TDatabase main_;
    TTable lookup_;
    TTable relate_;
    std::unique_ptr<TMyAppUtils> utils_;
};

} // namespace kest::test
