// The detail window's info button, as a user meets it: with the focus in a
// lookup field whose text is a key of its table, a click on the button hands
// that table's row to the detail view; a person's row goes without his
// password or settings. The detail view is replaced after assembly by one
// that records what it is given.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "client/app/ClientSeams.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"

namespace kest::test {
namespace {

struct Handed {
    QString key, caption;
    int action = -1, layout = -1, rows = 0;
    QStringList columns, values;
    bool editable = false;
};

TEST(InfoButton, HandsTheLookupRowOfTheFieldsKeyToTheDetailViewWithoutSecrets)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    // The site links the two fields to their tables, as an administrator does.
    for (const auto& [field, table] : {std::pair{&fld_PRIORITY, QStringLiteral("Priority")},
                                       std::pair{&fld_OWNER, QStringLiteral("People")}}) {
        client.exec([field = field] {
            return QStringLiteral("insert into %1 (%2, %3, %4) values ('LOG', '%5', :tab)")
                .arg(tblRules, fldTableName, fldFieldName, fldLookupTab, *field);
        }, {{QStringLiteral("tab"), table}});
    }
    client.exec([] { return QStringLiteral("update %1 set %2 = 'tess@example.org', %3 = 'secret-hash', "
                                           "%4 = 'secret-settings' where %5 = 'PEER'")
                         .arg(tblPeople, fld_Email, fld_Password_Hash, fld_Settings, fld_Name); });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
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
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(ProbForm.data());
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);

    struct Case {
        const char* name;
        QString field;
        QString key;
        QString value;   // a value of the row handed on
    };
    const Case cases[] = {
        {"a priority", fld_PRIORITY, QStringLiteral("2-High"), QStringLiteral("2-High")},
        {"a person", fld_OWNER, QStringLiteral("PEER"), QStringLiteral("tess@example.org")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKestDBComboEdit* combo = nullptr;
        for (auto* editor : detail->findChildren<TKestDBComboEdit*>()) {
            if (editor->DataField().compare(c.field, Qt::CaseInsensitive) == 0) {
                combo = editor;
            }
        }
        ASSERT_NE(combo, nullptr);
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, combo->height() / 2));
        combo->setFocus();
        combo->selectAll();
        QTest::keyClicks(combo, c.key);
        ASSERT_TRUE(detail->InfoBtn->isVisible()) << "the text is a key of the table";
        handed.clear();
        QTest::mouseClick(detail->InfoBtn, Qt::LeftButton);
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

} // namespace
} // namespace kest::test
