// What a name typed in a save dialog becomes under its file types: the file
// written always ends in the extension of the type written, whichever way
// the user named it.

#include "controls/dialogs/QuorSavedlg.h"
#include "controls/dialogs/SaveFileTypes.h"
#include "tests/support/Patience.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A chart's types, a list's (with a type that owns two extensions, in the
// caption|patterns form) and a text type beside All Files.
const TSaveFileTypes chart({"Charts (*.qkc)", "CSV (Comma Separated Values) Files (*.csv)", "Bitmap Files (*.bmp)",
                            "SVG Drawings (*.svg)", "PDF Documents (*.pdf)", "GIF (*.gif)"},
                           {".qkc", ".csv", ".bmp", ".svg", ".pdf", ".gif"});
// The last type owns two patterns but has one entry among the extensions. That entry, .htm, is
// what a bare name gets, while .html is known from the pattern list alone.
const TSaveFileTypes list({"Lists (*.qkl)|*.qkl", "CSV (Comma Separated Values) Files (*.csv)|*.csv",
                           "Text Files (*.txt)|*.txt", "RTF Files (*.rtf)|*.rtf",
                           "HTML Files (*.htm;*.html)|*.htm;*.html"},
                          {".qkl", ".csv", ".txt", ".rtf", ".htm"});
// There are fewer extensions than types here, so All Files has none.
const TSaveFileTypes text({"Text Files (*.txt)", "All Files (*)"}, {".txt"});

} // namespace

TEST(SaveFileTypes, TheWrittenNameEndsInTheExtensionOfTheTypeWritten)
{
    const struct {
        const char* what;
        // A reference, so the cases share the three constants above instead of copying them.
        const TSaveFileTypes& types;
        const char* typed;
        // Types are counted from one, in the order of the captions. 0 means that none is chosen,
        // and the name is then left as typed.
        int chosen;
        const char* file;
        int type;
    } cases[] = {
        {"a bare name takes the chosen type's extension", chart, "/d/pie", 3, "/d/pie.bmp", 3},
        {"under the first type too", chart, "/d/pie", 1, "/d/pie.qkc", 1},
        {"a typed extension of another type picks that type", chart, "/d/x.pdf", 1, "/d/x.pdf", 5},
        {"whatever type was chosen", chart, "/d/rows.csv", 6, "/d/rows.csv", 2},
        {"the chosen type's own extension stays", chart, "/d/pie.gif", 6, "/d/pie.gif", 6},
        {"extensions are matched without regard to case", chart, "/d/PIE.BMP", 1, "/d/PIE.BMP", 3},
        {"an extension no type owns is part of the name", chart, "/d/sales.v2", 3, "/d/sales.v2.bmp", 3},
        {"only the last extension counts", chart, "/d/pie.qkc.bmp", 1, "/d/pie.qkc.bmp", 3},
        {"a dot in a folder is no extension", chart, "/d/a.pdf/pie", 2, "/d/a.pdf/pie.csv", 2},
        {"a trailing dot gives way to the extension", chart, "/d/pie.", 3, "/d/pie.bmp", 3},
        {"a type's second pattern is its own", list, "/d/page.html", 2, "/d/page.html", 5},
        {"its first gives a bare name its extension", list, "/d/page", 5, "/d/page.htm", 5},
        {"a list's text under the view type", list, "/d/sqllist.txt", 1, "/d/sqllist.txt", 3},
        {"a type without extension adds none", text, "/d/notes", 2, "/d/notes", 2},
        {"a name All Files does not own keeps its type", text, "/d/notes.log", 2, "/d/notes.log", 2},
        {"while another type's extension picks it", text, "/d/notes.txt", 2, "/d/notes.txt", 1},
        {"no type chosen: the name as typed", chart, "/d/pie", 0, "/d/pie", 0},
        {"an empty name stays empty", chart, "", 3, "", 3},
    };
    for (const auto& c : cases) {
        // Resolve looks for an owner of the typed extension first and falls back on the chosen
        // type. "/d/x.pdf" under type 1 finds .pdf at type 5, so the name stays and the type
        // changes. "/d/sales.v2" under type 3 finds no owner for .v2, so .bmp is added behind it
        // and the type stays 3.
        const TSaveFileTypes::TChoice choice = c.types.Resolve(QString::fromUtf8(c.typed), c.chosen);
        EXPECT_EQ(choice.FileName, QString::fromUtf8(c.file)) << c.what;
        EXPECT_EQ(choice.FilterIndex, c.type) << c.what;
    }
}

// The real dialog, typed in and confirmed with Enter: the name it gives is
// the resolved one, so the overwrite question and the caller see the file
// that is written.
TEST(SaveFileTypes, TheDialogGivesTheResolvedFileAndType)
{
    // The folder is new and empty, so no file of the same name exists and no overwrite question
    // comes up on Enter.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* typed;
        // Rows of the combo box count from 0 and the type below from 1, so a bare name typed at
        // row 2 comes back with type 3.
        int chosenRow;
        const char* file;
        int type;
    } cases[] = {
        {"pie", 2, "pie.bmp", 3},
        {"x.pdf", 0, "x.pdf", 5},
        {"page.html", 1, "page.html", 4},
    };
    for (const auto& c : cases) {
        // Each case gets a new dialog, so the combo box starts at its first row and no typed name
        // is left over.
        TQuorSavedlg dialog;
        dialog.setNameFilters({"Charts (*.qkc)", "CSV (Comma Separated Values) Files (*.csv)", "Bitmap Files (*.bmp)",
                               "HTML Files (*.htm *.html)", "PDF Documents (*.pdf)"});
        // The extensions match the filters by position. For the fourth type only .htm is given, so
        // the "page.html" case depends on the second pattern in the filter's own text, separated
        // here by a space and not a semicolon.
        dialog.SetFileExtensions({".qkc", ".csv", ".bmp", ".htm", ".pdf"});
        dialog.setDirectory(folder.path());
        dialog.show();
        // The keys below depend on focus, so the dialog must be on screen before they are sent.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kest::test::kPatientMs));
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(types && name);
        types->setFocus();
        // Key presses choose the type as a user would. Setting the index from code would not make
        // the combo box emit its activated signal. Each press moves down one row, so the loop ends
        // at the wanted one.
        while (types->currentIndex() < c.chosenRow) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        name->setFocus();
        QTest::keyClicks(name, QString::fromUtf8(c.typed));
        QTest::keyClick(name, Qt::Key_Return);
        // The dialog was opened with show() and not exec(), so the test keeps control and can read
        // the result as soon as Enter has been handled.
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << c.typed;
        // The dialog gives a full path, so the expected name is joined to the folder first.
        EXPECT_EQ(dialog.FileName(), QDir(folder.path()).filePath(QString::fromUtf8(c.file))) << c.typed;
        EXPECT_EQ(dialog.FilterIndex(), c.type) << c.typed;
    }
}
