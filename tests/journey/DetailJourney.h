#pragma once
// Journeys that reach the detail window: opening a request from the main
// window as a user does, and a second client, a program of its own, that
// logs in by itself and acts on a request.

#include "ChildClient.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/detail/ProbForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/QuorListBox.h"
#include "controls/edits/QuorRichEdit.h"
#include "data/gui/ControlUtils.h"
#include "data/settings/Globals.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace kest::test {

// The detail window's editor of Field, a lookup combo or a plain edit;
// null when the window shows none.
inline QLineEdit* editorOf(TProbForm& detail, const QString& field)
{
    for (auto* edit : detail.findChildren<QLineEdit*>()) {
        const TField* shown = GetControlField(edit);
        if (shown != nullptr && shown->FieldName().compare(field, Qt::CaseInsensitive) == 0) {
            return edit;
        }
    }
    return nullptr;
}

// The detail window of the request the user double-clicks on row Row of
// the main window's current tab; null when it did not open.
inline TProbForm* openRow(TPevForm& main, int Row)
{
    doubleClickRow(*main.Grid, Row);
    return qobject_cast<TProbForm*>(clientState().ProbForm.data());
}

// The detail window of request ID, opened from the main window's second
// tab (every request); null when the tab lacks it or another one opened.
inline TProbForm* openRequest(TPevForm& main, const QString& ID)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main.Grid, fld_ID).indexOf(ID));
    TProbForm* detail = row < 0 ? nullptr : openRow(main, row);
    return detail != nullptr && detail->TabLog.FieldByName(fld_ID)->AsString() == ID ? detail : nullptr;
}

// The detail window of request ID, opened as openRequest does and made the
// active window, as the user's double-click leaves it; null when it did not
// open or did not become active.
inline TProbForm* openActiveRequest(TPevForm& main, const QString& ID)
{
    TProbForm* detail = openRequest(main, ID);
    if (detail == nullptr) {
        return nullptr;
    }
    detail->activateWindow();
    return QTest::qWaitForWindowActive(detail, kest::test::kPatientMs) ? detail : nullptr;
}

// The administrator's Customize of Detail: the first available field whose
// name starts with Field is added to the form's first column. Whether both
// dialogs showed.
inline bool addFieldToForm(TProbForm& detail, const QString& field)
{
    ScriptedDialogs dialogs;
    dialogs.then([&field](QDialog& d) {
        auto& form = dynamic_cast<TCustWorkForm&>(d);
        d.show();
        const QList<QListWidgetItem*> found = form.AvailListBox->findItems(field, Qt::MatchStartsWith);
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1) {
            const QRect at = form.AvailListBox->visualItemRect(found.at(0));
            QTest::mouseClick(form.AvailListBox->viewport(), Qt::LeftButton, {}, at.center());
        }
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        return d.result();
    });
    // Asked where the field goes: the first column.
    dialogs.then([](QDialog& d) {
        auto& place = dynamic_cast<TAddColForm&>(d);
        d.show();
        const QRect first = place.ListBox->visualItemRect(place.ListBox->item(0));
        QTest::mouseClick(place.ListBox->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(place.OKButton, Qt::LeftButton);
        return d.result();
    });
    if (!detail.Customize1->isEnabled()) {
        ADD_FAILURE() << "Customize is disabled";
        return false;
    }
    detail.Customize1->trigger();
    QApplication::processEvents();
    return dialogs.shownCount() == 2;
}

// What a second client's user does to request ID's detail: Edit, Title
// typed over the title, Save. As the child's exit code: 0 once saved, 5
// when Edit did not edit, 6 when the title did not take the text, 7 when
// Save did not end the edit.
inline int retitle(TProbForm& detail, const QString& title)
{
    QTest::mouseClick(detail.EditButton, Qt::LeftButton);
    if (detail.Mode() != TProbMode::Edit) {
        return 5;
    }
    detail.Log_TITLE->setFocus();
    detail.Log_TITLE->selectAll();
    QTest::keyClicks(detail.Log_TITLE, title);
    if (detail.Log_TITLE->text() != title) {
        return 6;
    }
    QTest::mouseClick(detail.SaveButton, Qt::LeftButton);
    return detail.Mode() == TProbMode::View ? 0 : 7;
}

// In a child process: the client on ServerDir with User logged in by
// himself, request ID open in its detail window, given to Act, whose exit
// code it returns (2: the program did not start or another user logged
// in, 3: the request did not open).
inline int runSecondClient(const QString& ServerDir, const QString& User, const QString& ID,
                           const std::function<int(TProbForm&)>& Act)
{
    ChildClient client(ServerDir, User);
    TPevForm* main = client.main();
    if (main == nullptr || programState().LoginInfo.UserID != User) {
        return 2;
    }
    TProbForm* detail = openRequest(*main, ID);
    const int code = detail == nullptr ? 3 : Act(*detail);
    client.fixture().stop();
    return code;
}

// The detail view Open brings up, once it has rendered its document (null
// when none opened).
inline TPrintViewForm* detailView(const std::function<void()>& open)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    open();
    QApplication::processEvents();
    auto* form = newWindow<TPrintViewForm>(before);
    if (form != nullptr) {
        EXPECT_TRUE(waitUntil([form] { return !form->Timer->isActive(); }));
    }
    return form;
}

// The text the detail view shows, without the places to break long runs.
inline QString shownText(TPrintViewForm& form)
{
    QTextEdit* display = form.RichEdit1;
    if (form.ShowsHtml()) {
        display = form.HTMLViewer;
    }
    return display->document()->toPlainText().remove(QChar(0x200B));
}

} // namespace kest::test
