#pragma once
// Work requests in a real database, the work-request table open on them,
// the notes table as the one related table and a renderer wired to both.
// Templates are written into a folder of the case.

#include "tests/data/AppUtilsFixture.h"
#include "views/templates/PrintDetail.h"

#include <QDir>
#include <QFile>

namespace kest::test {

class TemplateFixture : public AppUtilsFixture {
protected:
    TemplateFixture()
    {
        QDir().mkpath(templateDir());
        add(tblStatus, {{fld_STATUS, QStringLiteral("New")}, {fldDescription_, QStringLiteral("Brand new")}});
        addRequest(1, {{fld_STATUS, QStringLiteral("New")}, {fld_DESCRIPTION, QStringLiteral("first")}});
        addRequest(2, {{fld_DESCRIPTION, QStringLiteral("second")}});
        addRequest(3);
        addNote(1, 1, QStringLiteral("ann"));
        addNote(1, 2, QStringLiteral("bob"));
        addNote(3, 1, QStringLiteral("cy"));
        log_.SetDatabaseName(QStringLiteral("Main"));
        log_.SetTableName(tblLog);
        log_.Open();
        notes_.SetDatabaseName(QStringLiteral("Main"));
        notes_.SetTableName(tblLogCmt);
        pd_.MainTable = &log_;
        pd_.LookupCache = sharedLookupCache().get();
        pd_.OnFindTable = [this](const QString& name) -> TDataSet* {
            return name.compare(tblLogCmt, Qt::CaseInsensitive) == 0 ? &notes_ : nullptr;
        };
        pd_.OnFindFieldCache = [](TDataSet&, const QString& field) -> TQuorTableCache* {
            return field.compare(fld_STATUS, Qt::CaseInsensitive) == 0 ? sharedLookupCache()->GetTableCache(tblStatus)
                                                                       : nullptr;
        };
    }
    ~TemplateFixture() override
    {
        notes_.Close();
        log_.Close();
    }

    QString templateDir() const { return folder_.file(QStringLiteral("templates")); }

    // Writes a template of these lines (a final line break after the last).
    QString writeTemplate(const QString& name, const QStringList& lines)
    {
        const QString path = QDir(templateDir()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }

    // Renders the lines followed by three lines "~" that the renderer's
    // dropped tail may take; the "~" lines that come through are left out.
    QStringList render(const QString& name, const QStringList& lines, bool all = false)
    {
        pd_.TemplateFile = writeTemplate(name, lines + QStringList{QStringLiteral("~"), QStringLiteral("~"),
                                                                     QStringLiteral("~")});
        pd_.PrintAll = all;
        pd_.Render();
        QStringList out = pd_.Output;
        out.removeAll(QStringLiteral("~"));
        return out;
    }

    void moveTo(int id) { ASSERT_TRUE(log_.Locate(fld_ID, id, {})) << "request " << id; }

    // Only these fields of the work-request table are shown.
    void showOnly(const QStringList& names)
    {
        for (int i = 0; i < log_.FieldCount(); ++i) {
            log_.Fields(i)->SetVisible(names.contains(log_.Fields(i)->FieldName(), Qt::CaseInsensitive));
        }
    }

    TTable log_;
    TTable notes_;
    TPrintDetail pd_;
};

} // namespace kest::test
