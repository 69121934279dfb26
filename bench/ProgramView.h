#pragma once
// The program's side of the benchmarks that read a view of every work
// request: the program's globals pointed at the demo's SQLite database or
// at SQL mode, and the view as a window has it, prepared by the program's
// helper (its calculated fields, the discussion marker among them, which
// looks up each discussed request's note) with the chosen columns shown.
// The program's calculated-field hooks are in force as the assembled client
// installs them at start-up: a page read asks them which stored fields the
// shown calculated ones are worked out from, and reads only those (without
// them it reads every column, long texts included).

#include "DemoDatabase.h"
#include "PgDemoDatabase.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "data/services/DataSeams.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <functional>
#include <memory>

namespace kest::bench {

// The notes table copied beside the work requests in SQL mode: the
// discussion marker looks its notes up there.
struct PgNotes {
    PgDemoDatabase pg;

    explicit PgNotes(DemoDatabase& demo) : pg(demo)
    {
        if (pg.active()) {
            pg.copyTable(tblLogCmt);
        }
    }
};

// The program's globals for one database: the SQLite one, or SQL mode;
// put back when it goes.
struct ProgramMode {
    QString database = LogDatabaseName;
    bool sqlMode = programState().SQLMode;
    ProgramMode(const DemoDatabase& demo, bool Sql)
    {
        programState().SQLMode = Sql;
        LogDatabaseName = Sql ? QStringLiteral("BenchPg") : demo.db->DatabaseName();
    }
    ~ProgramMode()
    {
        programState().SQLMode = sqlMode;
        LogDatabaseName = database;
    }
};

// The program's calculated-field hooks and source lists, as the client's
// start-up and assembly install them (after the dictionary's names are the
// demo file's); emptied when it goes.
struct ProgramHooks {
    ProgramHooks()
    {
        TMyAppUtils::InitCalcFieldLists();
        TMyAppUtils::InstallFilterTableHooks(nullptr);
    }
    ~ProgramHooks()
    {
        kest::setFilterTableCalcFieldHook(nullptr);
        kest::setFilterTablePrepareHook(nullptr);
    }
    ProgramHooks(const ProgramHooks&) = delete;
    ProgramHooks& operator=(const ProgramHooks&) = delete;
};

// The view, open, with the fields Shown names visible and no other.
struct ProgramView {
    ProgramMode mode;
    ProgramHooks hooks;
    TTable lookup;
    TTable relate;
    std::unique_ptr<TMyAppUtils> utils;
    TFilterTable view;

    ProgramView(const DemoDatabase& demo, bool Sql, std::function<bool(const QString& field)> Shown) : mode(demo, Sql)
    {
        lookup.SetDatabaseName(LogDatabaseName);
        lookup.SetTableName(tblLog);
        relate.SetDatabaseName(LogDatabaseName);
        relate.SetTableName(tblLogRel);
        utils = std::make_unique<TMyAppUtils>(nullptr, &lookup, &relate);
        view.SetDatabaseName(LogDatabaseName);
        view.SetTableName(tblLog);
        view.SetUseQuery(Sql);
        view.BeforeOpen = [this, shown = std::move(Shown)](TDataSet& ds) {
            utils->PrepareDataSet(ds);
            for (int i = 0; i < ds.FieldCount(); ++i) {
                TField* f = ds.Fields(i);
                f->SetVisible(shown(f->FieldName()));
            }
        };
        view.SetActive(true);
    }
};

} // namespace kest::bench
