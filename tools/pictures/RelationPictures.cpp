/*
 * Pictures one request in the project tree, the relate and attach dialogs and two pages of the
 * detail window. The request is the one with the most relationship rows, and temporary attachment
 * rows are added to it for as long as the pictures take. The tree and the dialogs come first; the
 * main window is made just before the detail window and outlives it.
 */
#include "RelationPictures.h"

#include "PictureBook.h"

#include "client/app/ClientState.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/dialogs/AttachDialog.h"
#include "client/dialogs/RelateForm.h"
#include "client/main/PevForm.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace {

// The request with the most relationship rows (a parent with children).
int familyRequest()
{
    // Column 2 is the row count, so the largest family comes first and equal counts go to the
    // lowest ID. An empty relationship table gives request 1.
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1 ORDER BY 2 DESC, 1").arg(fld_ID, tblLogRel));
    q.Open();
    return q.Eof() ? 1 : q.Fields(0)->AsInteger();
}

QString titleOf(int ID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(fld_Title, tblLog, fld_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(ID);
    q.Open();
    // A request that is not found gives an empty title, not an error.
    return q.Eof() ? QString() : q.Fields(0)->AsString();
}

// Attachment rows for the picture, written without history and removed
// again, so the demo data stays as it was.
class PictureAttachments {
public:
    // Writes a small file into Folder and adds two rows to request ID: one for that file, one for
    // a network path that is stored as text and not opened here.
    PictureAttachments(int ID, const QString& Folder) : id_(ID)
    {
        const QString plan = Folder + QStringLiteral("/Project Plan.odt");
        QFile file(plan);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("plan");
        }
        TTable att;
        att.SetDatabaseName(LogDatabaseName);
        att.SetTableName(tblLogAtt);
        att.Open();
        // The numbers must stay above 9000, because the destructor finds the rows by that limit.
        const struct {
            int number;
            QString name;
            int type;
        } rows[] = {{9001, plan, 0}, {9002, QStringLiteral("\\\\fileserver\\shared\\Screenshot.png"), 1}};
        for (const auto& r : rows) {
            att.Append();
            att.FieldByName(fldLogAtt_ID)->SetAsInteger(ID);
            att.FieldByName(fld_Attach_ID)->SetAsInteger(r.number);
            att.FieldByName(fld_Name)->SetAsString(r.name);
            att.FieldByName(fld_Type)->SetAsInteger(r.type);
            att.FieldByName(fld_Attach_Date)->SetAsDateTime(kest::now());
            att.FieldByName(fld_Updated_By)->SetAsString(programState().LoginInfo.UserID);
            att.Post();
        }
    }
    // Deletes by request and number, so rows of the same request numbered 9000 or lower stay. It
    // runs on an exception as well, once the constructor has finished.
    ~PictureAttachments()
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(
            QStringLiteral("DELETE FROM %1 WHERE %2 = :ID AND %3 > 9000").arg(tblLogAtt, fldLogAtt_ID, fld_Attach_ID));
        q.ParamByName(QStringLiteral("ID")).SetValue(id_);
        q.ExecSQL();
    }
    PictureAttachments(const PictureAttachments&) = delete;
    PictureAttachments& operator=(const PictureAttachments&) = delete;

private:
    int id_;
};

} // namespace

void TakeRelationPictures(PictureBook& Book)
{
    const int id = familyRequest();
    // Declared before the attachments, so it is destroyed after them: the rows go first, then the
    // folder with the file they name.
    QTemporaryDir folder;
    const PictureAttachments attachments(id, folder.path());

    ShowProjectTree(id, true);
    if (!clientState().DetailTreeForm) {
        throw std::runtime_error("the project tree did not open");
    }
    Book.Take(QStringLiteral("project-tree"), *clientState().DetailTreeForm);
    delete clientState().DetailTreeForm.data();

    Book.TakeDialogs(QStringLiteral("relate-dialog"),
                     [id] { TRelateForm().ExecuteRelate(QString::number(id), nullptr, true, false, titleOf(id)); });
    Book.TakeDialogs(QStringLiteral("attach-dialog"), [&folder] {
        bool link = false;
        // The same file the attachments object wrote, so the dialog is given a path that exists.
        QString path = folder.filePath(QStringLiteral("Project Plan.odt"));
        ExecuteAttach(link, path);
    });

    const auto main = std::make_unique<TPevForm>();
    ShowWorkRequest(nullptr, kest::TRequestRef::id(id), true);
    // The cast gives null both when no window opened and when it is of another class.
    auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    if (!form) {
        throw std::runtime_error("the detail window did not open");
    }
    form->Notebook->SetActivePage(form->RelPage);
    Book.Take(QStringLiteral("detail-related"), *form);
    form->Notebook->SetActivePage(form->AttPage);
    form->ListView->setCurrentRow(0);
    Book.Take(QStringLiteral("detail-attachments"), *form);
    // Deleted by hand while the main window still exists, since main goes at the end of the
    // function.
    delete form;
    delete clientState().DetailTreeForm.data();
}
