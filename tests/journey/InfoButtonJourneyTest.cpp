// The detail window's info button, as a user meets it: with the focus in a
// lookup field whose text is a key of its table, a click on the button hands
// that table's row to the detail view; a person's row goes without his
// password or settings. The first case replaces the detail view after
// assembly by one that records what it is given; the second keeps the real
// one and reads the document it shows.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "client/app/ClientSeams.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/QuorRichEdit.h"
#include "tests/support/TestSeams.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QPointer>
#include <QTextBrowser>

namespace kest::test {
namespace {

struct Handed {
    QString key, caption;
    int action = -1, layout = -1, rows = 0;
    QStringList columns, values;
    bool editable = false;
};

struct InfoCase {
    const char* name;
    QString field;
    QString key;
    QString value;   // a value of the row handed on
};

// Made while the program runs: the field names are the program's then.
QList<InfoCase> infoCases()
{
    return {
        {"a priority", fld_PRIORITY, QStringLiteral("2-High"), QStringLiteral("2-High")},
        {"a person", fld_OWNER, QStringLiteral("PEER"), QStringLiteral("tess@example.org")},
    };
}

// The site links the priority and owner fields to their tables, as an
// administrator does, and PEER has an address and secrets; the program
// starts and the first request opens in the detail window.
TProbForm* openRequestWithLookups(JourneyClient& client)
{
    for (const auto& [field, table] : {std::pair{&fld_PRIORITY, QStringLiteral("Priority")},
                                       std::pair{&fld_OWNER, QStringLiteral("People")}}) {
        // A new server may link the field already.
        client.exec([field = field] {
            return QStringLiteral("delete from %1 where %2 = 'LOG' and upper(%3) = upper('%4')")
                .arg(tblRules, fldTableName, fldFieldName, *field);
        });
        client.exec([field = field] {
            return QStringLiteral("insert into %1 (%2, %3, %4) values ('LOG', '%5', :tab)")
                .arg(tblRules, fldTableName, fldFieldName, fldLookupTab, *field);
        }, {{QStringLiteral("tab"), table}});
    }
    client.exec([] { return QStringLiteral("update %1 set %2 = 'tess@example.org', %3 = 'secret-hash', "
                                           "%4 = 'secret-settings' where %5 = 'PEER'")
                         .arg(tblPeople, fld_Email, fld_Password_Hash, fld_Settings, fld_Name); });
    TPevForm* main = client.start();
    if (main == nullptr) {
        ADD_FAILURE() << "the main window did not open";
        return nullptr;
    }
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    if (detail == nullptr) {
        ADD_FAILURE() << "the detail window did not open";
        return nullptr;
    }
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    return detail;
}

// Types Key into the lookup field of Field and clicks the info button.
void clickInfoOn(TProbForm& detail, const InfoCase& c)
{
    // The user comes back to the detail window (a detail view may have had the focus).
    detail.activateWindow();
    QApplication::processEvents();
    TKestDBComboEdit* combo = nullptr;
    for (auto* editor : detail.findChildren<TKestDBComboEdit*>()) {
        if (editor->DataField().compare(c.field, Qt::CaseInsensitive) == 0) {
            combo = editor;
        }
    }
    ASSERT_NE(combo, nullptr);
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, combo->height() / 2));
    combo->setFocus();
    combo->selectAll();
    QTest::keyClicks(combo, c.key);
    ASSERT_TRUE(detail.InfoBtn->isVisible()) << "the text is a key of the table";
    QTest::mouseClick(detail.InfoBtn, Qt::LeftButton);
}

TEST(InfoButton, HandsTheLookupRowOfTheFieldsKeyToTheDetailViewWithoutSecrets)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TProbForm* detail = openRequestWithLookups(client);
    ASSERT_NE(detail, nullptr);
    QList<Handed> handed;
    kest::changeClientSeams().OpenDetailView = [&](TDataSet& rows, const QString& key, const QString&, int action, int layout,
                            std::function<void(TDataSet&, TQuorTableCache*)> edit, const QString& caption) {
        Handed h{key, caption, action, layout, 0, {}, {}, bool(edit)};
        for (rows.First(); !rows.Eof(); rows.Next()) {
            ++h.rows;
        }
        rows.First();
        for (int i = 0; i < rows.FieldCount(); ++i) {
            h.columns << rows.Fields(i)->FieldName();
            h.values << rows.Fields(i)->AsString();
        }
        handed.append(h);
    };
    for (const InfoCase& c : infoCases()) {
        SCOPED_TRACE(c.name);
        handed.clear();
        clickInfoOn(*detail, c);
        ASSERT_EQ(handed.size(), 1);
        const Handed& h = handed.first();
        EXPECT_EQ(h.rows, 1);
        EXPECT_EQ(h.key.compare(c.key, Qt::CaseInsensitive), 0);
        EXPECT_TRUE(h.caption.endsWith(QStringLiteral(": ") + c.key)) << h.caption.toStdString();
        EXPECT_EQ(h.action, 0);
        EXPECT_EQ(h.layout, 2);
        EXPECT_TRUE(h.editable);
        EXPECT_TRUE(h.values.contains(c.value)) << h.values.join(u',').toStdString();
        EXPECT_FALSE(h.values.join(u',').contains(QStringLiteral("secret"))) << h.columns.join(u',').toStdString();
    }
}

// The real detail view renders after the button's own query is gone: it
// shows the row's values from the columns it was handed, never the secrets.
TEST(InfoButton, OpensTheDetailViewShowingTheLookupRowWithoutSecrets)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TProbForm* detail = openRequestWithLookups(client);
    ASSERT_NE(detail, nullptr);
    ScriptedBoxes boxes;
    for (const InfoCase& c : infoCases()) {
        SCOPED_TRACE(c.name);
        QList<QPointer<TPrintViewForm>> open;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<TPrintViewForm*>(window)) {
                open.append(view);
            }
        }
        clickInfoOn(*detail, c);
        QPointer<TPrintViewForm> view;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<TPrintViewForm*>(window);
            if (candidate != nullptr && !open.contains(candidate)) {
                view = candidate;
            }
        }
        ASSERT_NE(view, nullptr) << "the click opens a detail view";
        EXPECT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
        ASSERT_NE(view, nullptr);
        for (const MessageBoxRequest& box : boxes.shown()) {
            ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
        }
        const QString document = view->ShowsHtml() ? view->HTMLViewer->toPlainText() : view->RichEdit1->toPlainText();
        EXPECT_TRUE(document.contains(c.value)) << document.toStdString();
        EXPECT_TRUE(document.contains(c.key, Qt::CaseInsensitive)) << document.toStdString();
        EXPECT_FALSE(document.contains(QStringLiteral("secret"), Qt::CaseInsensitive)) << document.toStdString();
        EXPECT_NE(view->EditBtn, nullptr) << "Edit opens the lookup editor on the row";
        delete view.data();
    }
}

} // namespace
} // namespace kest::test
