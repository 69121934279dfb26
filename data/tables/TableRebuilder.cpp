/*
 * Copies a table into a new one with changed definitions and swaps the two inside a savepoint.
 * Rebuild opens the source exclusively, builds the field and index definitions with the help of
 * the owner's callbacks, lets copyRecords fill the new table, and then renames. An Exception or
 * std::exception from these steps ends in a message box and a false result, after the source's
 * settings are put back. RebuildTable must be set before HasField or Rebuild is called, as neither
 * tests it for null.
 */
#include "TableRebuilder.h"

#include "data/services/KestCallBack.h"
#include "data/services/MsgBox.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Table.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

namespace {

void dropIfExists(TTable& like, const QString& name)
{
    TTable t;
    t.SetDatabaseName(like.DatabaseName());
    t.SetTableName(name);
    if (t.Exists()) {
        t.DeleteTable();
    }
}

void renameTable(const QString& database, const QString& from, const QString& to)
{
    TTable t;
    t.SetDatabaseName(database);
    t.SetTableName(from);
    t.RenameTable(to);
}

QString mappedName(const QStringList& map, const QString& name)
{
    // The "=" belongs to the key, so "ID" does not match the pair "ID2=Number". With
    // "Title=Subject" the result for "title" is "Subject"; the first matching pair wins. Blanks
    // are not trimmed.
    const QString key = name + QLatin1Char('=');
    for (const QString& pair : map) {
        if (pair.startsWith(key, Qt::CaseInsensitive)) {
            return pair.mid(key.size());
        }
    }
    return name;
}

} // namespace

QString TempTableName(const QString& Name, const QString& Prefix)
{
    // "Project" gives "xProject" with the prefix "x" and "Old_Proj" with "Old_".
    return (Prefix + QFileInfo(Name).completeBaseName()).left(8);
}

TTableRebuilder::TTableRebuilder() = default;

// Defined here, where TTable is a complete type, because the header only declares that class and
// the unique_ptr has to delete it.
TTableRebuilder::~TTableRebuilder() = default;

bool TTableRebuilder::HasField(const QString& FieldName)
{
    RebuildTable->FieldDefs().Update();
    return RebuildTable->FieldDefs().IndexOf(FieldName) >= 0;
}

void TTableRebuilder::ShowStatus(const QString& Text)
{
    if (StatusLabel) {
        StatusLabel->setProperty("text", Text);
        // A label repaints at once; anything else simply keeps the text.
        if (StatusLabel->metaObject()->indexOfMethod("repaint()") >= 0) {
            QMetaObject::invokeMethod(StatusLabel, "repaint");
        }
    }
}

void TTableRebuilder::setProgress(const char* property, const QVariant& value)
{
    if (ProgressBar) {
        ProgressBar->setProperty(property, value);
    }
}

void TTableRebuilder::copyRecords(TTable& work)
{
    TTable& src = *RebuildTable;
    const int count = src.RecordCount();
    int recNo = 0;
    for (src.First(); !src.Eof(); src.Next()) {
        work.Append();
        for (int i = 0; i < src.FieldCount(); ++i) {
            TField* f = src.Fields(i);
            // A calculated field has no stored value to carry over. The others go to the column
            // named in FieldMap, or to the one of the same name.
            if (!f->Calculated()) {
                work.FieldByName(mappedName(FieldMap, f->FieldName()))->SetValue(f->Value());
            }
        }
        if (OnCopyRecord) {
            OnCopyRecord(work);
        }
        work.Post();
        setProgress("value", ++recNo);
        // Record 50 of 200 gives 25. The test keeps a count of 0 from causing a division by zero.
        const int percent = count > 0 ? recNo * 100 / count : 100;
        if (kest::reportProgress(percent, QStringLiteral("Copying %1: %2").arg(src.TableName()).arg(percent)) ==
            TKestCallBack::cbrAbort) {
            Abort();
        }
    }
}

bool TTableRebuilder::Rebuild()
{
    TTable& src = *RebuildTable;
    // Pairs set before the call are lost here, so they have to be added by the callbacks that run
    // before the copy.
    FieldMap.clear();
    const QString oldName = src.TableName();
    const QString oldDatabase = src.DatabaseName();
    const bool wasOpen = src.Active();
    const QString indexName = src.IndexName();
    src.Close();
    work_ = std::make_unique<TTable>();
    TTable& work = *work_;
    QString failure;
    bool done = false;
    try {
        ShowStatus(QStringLiteral("Getting Exclusive Access..."));
        src.SetIndexName(QString());
        src.SetExclusive(true);
        src.Open();

        ShowStatus(QStringLiteral("Creating New Table..."));
        const QString newName = TempTableName(oldName, NewTablePrefix);
        setProgress("minimum", 0);
        setProgress("maximum", src.RecordCount());
        setProgress("value", 0);
        setProgress("visible", true);

        work.SetDatabaseName(src.DatabaseName());
        work.SetTableName(newName);
        work.SetExclusive(true);
        work.FieldDefs().Clear();
        // Counts the new fields for the callbacks and is not used otherwise. For the first source
        // field CreateField gets 1 and AfterCreateField gets 2; if the latter adds a field and
        // advances it to 3, the next CreateField gets 3.
        int fno = 1;
        for (int i = 0; i < src.FieldDefs().Count(); ++i) {
            const TFieldDef source = src.FieldDefs().Items(i);
            TFieldDef* def = nullptr;
            if (CreateField) {
                CreateField(def, source, work, fno);
            }
            if (def == nullptr) {
                def = &work.FieldDefs().Add(source.Name(), source.DataType(), source.Size(), source.Required());
            }
            ++fno;
            if (AfterCreateField) {
                AfterCreateField(work, *def, fno);
            }
        }
        work.IndexDefs().Clear();
        for (int i = 0; i < src.IndexDefs().Count(); ++i) {
            const TIndexDef& d = src.IndexDefs().Items(i);
            work.IndexDefs().Add(d.Name(), d.Fields(), d.Options());
        }
        if (OnIndexCreate) {
            OnIndexCreate(work);
        }
        if (BeforeCreateTable) {
            BeforeCreateTable(src, work);
        }
        // BeforeCreateTable may have moved the new table to another database. It is then created
        // directly under the old name, and the swap below is skipped.
        const bool sameDatabase = work.DatabaseName().compare(src.DatabaseName(), Qt::CaseInsensitive) == 0;
        if (!sameDatabase) {
            // A new name clears the definitions: carry them over.
            const TFieldDefs fields = work.FieldDefs();
            const TIndexDefs indexes = work.IndexDefs();
            work.SetTableName(oldName);
            work.FieldDefs().Clear();
            for (int i = 0; i < fields.Count(); ++i) {
                const TFieldDef& d = fields.Items(i);
                work.FieldDefs().Add(d.Name(), d.DataType(), d.Size(), d.Required());
            }
            work.IndexDefs().Clear();
            for (int i = 0; i < indexes.Count(); ++i) {
                const TIndexDef& d = indexes.Items(i);
                work.IndexDefs().Add(d.Name(), d.Fields(), d.Options());
            }
        }

        // Creating, filling and swapping the tables is one change of the
        // database: until it commits, other programs and a failure alike
        // see only the original table.
        kest::db::Connection& c = work.Database()->connection();
        c.releaseStreams();
        {
            // Without the commit, its destructor undoes the changes. The inner try sits inside
            // this scope so that both tables are closed before that happens.
            kest::db::Savepoint sp(c);
            try {
                if (sameDatabase) {
                    dropIfExists(work, newName);
                }
                work.CreateTable();
                work.Open();
                ShowStatus(QStringLiteral("Copying %1 Table...").arg(oldName));
                copyRecords(work);

                ShowStatus(QStringLiteral("Renaming Tables..."));
                src.Close();
                if (sameDatabase) {
                    // For "Project": "Project" becomes "Old_Proj", "xProject" becomes "Project",
                    // and "Old_Proj" is dropped. The old name has to be free before the new table
                    // can take it.
                    const QString backupName = TempTableName(oldName, OldTablePrefix);
                    dropIfExists(work, backupName);
                    renameTable(work.DatabaseName(), oldName, backupName);
                    work.Close();
                    work.RenameTable(oldName);
                    dropIfExists(work, backupName);
                }
                work.Close();
                sp.commit();
            } catch (...) {
                // Nothing may read the tables while they are rolled back.
                work.Close();
                src.Close();
                throw;
            }
        }
        src.SetDatabaseName(work.DatabaseName());
        src.SetExclusive(false);
        // The field objects were made for the old structure; opening again makes them from the new
        // one.
        src.ClearFields();
        src.Open();
        ShowStatus(QStringLiteral("Upgrade Complete"));
        done = true;
    } catch (const Exception& e) {
        failure = e.Message;
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }

    src.Close();
    if (!done) {
        // After success the source stays on the database where the new table was made; only a
        // failure points it back to the old one.
        src.SetTableName(oldName);
        src.SetDatabaseName(oldDatabase);
    }
    src.SetIndexName(indexName);
    work.Close();
    src.SetExclusive(false);
    setProgress("visible", false);
    if (!done) {
        ShowMsgBox(QStringLiteral("Update Failed"),
                   QStringLiteral("The table update did not complete due to errors.\r"
                                  "You can try to correct the error or contact technical support.\r"
                                  "Error:\r\r") +
                       failure + QStringLiteral("\r"),
                   mtInformation, 0, mbOK);
    }
    if (wasOpen) {
        src.Open();
    }
    return done;
}
