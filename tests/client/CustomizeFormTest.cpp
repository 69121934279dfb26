// The work-request layout dialog on a logged-in client: who may open it,
// what Apply stores in the shared settings (without losing another
// client's keys), the rebuilt detail form, and required fields that stay.

#include "DetailClient.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/detail/ProbCustomize.h"
#include "client/app/WindowMessages.h"
#include "controls/edits/QuorListBox.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/services/QuorPermission.h"
#include "platform/sys/IniFile.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QPushButton>

namespace kest::test {
namespace {

// Runs the layout dialog from a live detail form: a test logs a client in, shows an open request
// and calls CustomizeClick, while ScriptedDialogs answers the dialogs as they open. Answers are
// queued before the click because the dialogs run inside that call. The outcome is then read from
// the settings file on disk, the shared layout globals and the rebuilt form panel. The helpers set
// up required rules and find fields by name, so the tests don't depend on list positions.
void addRequiredRule(const QString& Field)
{
    TTable rules;
    rules.SetDatabaseName(LogDatabaseName);
    rules.SetTableName(tblRules);
    rules.Open();
    // A new site already has a rule for some fields (the owner's links it
    // to People): that one is made required, the others are added.
    bool found = false;
    for (rules.First(); !rules.Eof(); rules.Next()) {
        found = rules.FieldByName(fldTableName)->AsString().compare(QStringLiteral("LOG"), Qt::CaseInsensitive) == 0
            && rules.FieldByName(fldFieldName)->AsString().compare(Field, Qt::CaseInsensitive) == 0;
        // Leaving the loop here keeps the table on the matching record, now in edit state. Going
        // on would move off it and let the next row overwrite found.
        if (found) {
            rules.Edit();
            break;
        }
    }
    if (!found) {
        rules.Append();
        rules.FieldByName(fldTableName)->SetAsString(QStringLiteral("LOG"));
        rules.FieldByName(fldFieldName)->SetAsString(Field);
    }
    // Both paths arrive with a record open for writing, either the edited rule or the appended
    // one, so one assignment and one Post serve both.
    rules.FieldByName(fldRequired)->SetAsInteger(1);
    rules.Post();
}

// Compares the field name kept in the item's user data, not the text shown. It gives -1 when the
// field isn't listed, which the tests also use to check whether a field is present.
int rowOf(QListWidget* list, const QString& field)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    return -1;
}

// Reads the file itself rather than the settings held in memory, so it shows what was really
// stored. A missing key and an empty one both give an empty string.
QString layoutKey(int column)
{
    IniFile ini(programState().SystemSettings->FileName);
    for (const QString& line : IniFile::readLines(ini.path())) {
        if (line.startsWith(QStringLiteral("Col%1=").arg(column), Qt::CaseInsensitive)) {
            // "Col1=" is five characters long, so this holds for column numbers of one digit.
            return line.mid(5);
        }
    }
    return {};
}

QString firstNumbered(const QString& base)
{
    QString names;
    MakeNumberedNames(base, QStringLiteral("\n"), QStringLiteral("_"), names, 1);
    return names.split(u'\n').first();
}

TEST(CustomizeForm, NeedsTheEditRulesRight)
{
    DetailClient client(QStringLiteral("Admin"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    EXPECT_FALSE(form.Customize1->isEnabled());
    // The strict dialog runner fails the case if any dialog opens.
    CustomizeClick(form);
    // The direct call must refuse as well, not only the menu handler; each of the two attempts
    // accounts for one beep.
    EXPECT_FALSE(ShowCustomizeForm(form.TabLog));
    EXPECT_EQ(client.beeps, 2);
}

TEST(CustomizeForm, ApplyStoresTheLayoutAndRebuildsTheDetailForm)
{
    DetailClient client(QStringLiteral("System"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    ASSERT_TRUE(form.Customize1->isEnabled());
    const QString text1 = firstNumbered(customText);
    // The field must start off the form, or finding its control at the end would prove nothing
    // about the rebuild.
    ASSERT_EQ(form.FormPanel->FindFieldControl(text1), nullptr);

    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& f = dynamic_cast<TCustWorkForm&>(d);
        EXPECT_FALSE(f.ApplyButton->isEnabled());
        f.EnterAvailable(rowOf(f.AvailListBox, text1));
        EXPECT_TRUE(f.AddButton->isEnabled());
        // Opens the column chooser, which the second queued step answers before this call returns.
        // Only then is there a change to apply.
        f.MoveFieldClick(f.AvailListBox);
        // Another client writes its own key meanwhile; the apply keeps it.
        IniFile(programState().SystemSettings->FileName)
            .WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
        EXPECT_TRUE(f.ApplyButton->isEnabled());
        f.OKButton->click();
        return d.result();
    });
    dialogs.then([&](QDialog& d) {
        auto& c = dynamic_cast<TAddColForm&>(d);
        // The field comes from the available list and has no column of its own, so all four are
        // offered.
        EXPECT_EQ(c.ListBox->count(), 4);
        EXPECT_FALSE(c.OKButton->isEnabled()) << "no column is preselected";
        EXPECT_TRUE(c.SelectColumn(1));
        return int(QDialog::Accepted);
    });
    CustomizeClick(form);
    EXPECT_EQ(dialogs.shownCount(), 2);

    // The leading semicolon shows that the field was added behind those already in column 1, and
    // the name is stored in lower case.
    EXPECT_TRUE(layoutKey(1).endsWith(u';' + text1.toLower())) << layoutKey(1).toStdString();
    EXPECT_EQ(IniFile::readLines(programState().SystemSettings->FileName).contains(QStringLiteral("Key=kept")), true);
    EXPECT_TRUE(LogFormFields.contains(text1.toLower()));
    EXPECT_NE(form.FormPanel->FindFieldControl(text1), nullptr) << "the detail form was rebuilt";
}

TEST(CustomizeForm, ARequiredFieldStaysOnTheForm)
{
    DetailClient client(QStringLiteral("System"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    const QString number1 = firstNumbered(customNumber);
    const QString marker1 = firstNumbered(customMarker);
    for (const QString& field : {fld_OWNER, number1, marker1}) {
        addRequiredRule(field);
    }
    ::SendAppNotify(&form, anRules);
    // A malformed layout written by hand is ignored when the dialog re-reads the file.
    const QStringList before = LogFormColumns;
    // Writes Col0 to Col4, one line more than the form has columns, all naming the same field. The
    // copy in before is taken first so that the dialog step can compare against it.
    for (int i = 0; i < 5; ++i) {
        IniFile(programState().SystemSettings->FileName)
            .WriteString(QStringLiteral("LogForm"), QStringLiteral("Col%1").arg(i), QStringLiteral("owner_"));
    }

    ScriptedDialogs dialogs;
    QStringList captions;
    auto box = [&captions](QDialog& d) {
        captions.append(d.windowTitle());
        return int(QDialog::Accepted);
    };
    // Builds a step that picks column c. The number is captured by value because the step runs
    // long after this call has ended.
    auto column = [](int c) {
        return [c](QDialog& d) {
            EXPECT_TRUE(dynamic_cast<TAddColForm&>(d).SelectColumn(c));
            return int(QDialog::Accepted);
        };
    };
    dialogs.then([&](QDialog& d) {
        auto& f = dynamic_cast<TCustWorkForm&>(d);
        EXPECT_EQ(LogFormColumns, before);
        int owner = -1;
        // Stops at the first column that lists the owner field; owner stays -1 if none does, and
        // the check below reports that.
        for (int c = 0; c < 4 && owner < 0; ++c) {
            owner = rowOf(f.ListBox[c], fld_OWNER) >= 0 ? c : -1;
        }
        EXPECT_GE(owner, 0);
        f.EnterColumn(owner, rowOf(f.ListBox[owner], fld_OWNER));
        // The refusal shows a message box, answered by the first box step, and the field must
        // still be in its list afterwards.
        f.RemoveClick();
        EXPECT_GE(rowOf(f.ListBox[owner], fld_OWNER), 0);

        f.EnterAvailable(rowOf(f.AvailListBox, number1));
        f.MoveFieldClick(f.AvailListBox);
        f.DefaultClick();
        EXPECT_GE(rowOf(f.ListBox[3], number1), 0) << "Default keeps a required field";

        // marker1 is required but still in the available list, so applying stops with a message
        // box. Once it is placed in column 2, the same call succeeds.
        EXPECT_FALSE(f.ApplyChanges()) << "a required field is off the form";
        f.EnterAvailable(rowOf(f.AvailListBox, marker1));
        f.MoveFieldClick(f.AvailListBox);
        EXPECT_TRUE(f.ApplyChanges());
        return int(QDialog::Accepted);
    });
    // The order follows the dialogs as they open: the refused removal, the column for number1, the
    // refused apply, the column for marker1.
    dialogs.then(box).then(column(3)).then(box).then(column(2));
    CustomizeClick(form);
    EXPECT_EQ(captions, (QStringList{"Cannot Remove", "Cannot Apply"}));
    EXPECT_GE(client.beeps, 2);
    EXPECT_TRUE(layoutKey(3).endsWith(u';' + number1.toLower())) << layoutKey(3).toStdString();
    EXPECT_TRUE(layoutKey(2).endsWith(u';' + marker1.toLower())) << layoutKey(2).toStdString();
    // A fresh read of the file, so the count covers what is on disk: five lines went in by hand
    // and four remain after the apply.
    TIniMemo reread(programState().SystemSettings->FileName);
    EXPECT_EQ(reread.KeyCount(QStringLiteral("LogForm")), 4) << "the stray fifth line is gone";
}

} // namespace
} // namespace kest::test
