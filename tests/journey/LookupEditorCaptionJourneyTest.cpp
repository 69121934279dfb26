// The lookup editor's title names the value shown and the table; a table
// with no values yet (a new site's Ext Status) is titled by the table
// alone, not with a dash before it, and offers New but no command on a
// value it does not have. On either server.

#include "LookupJourney.h"

namespace kest::test {
namespace {

class LookupEditorCaption : public ::testing::TestWithParam<ServerKind> {};

TEST_P(LookupEditorCaption, AnEmptyTableIsTitledByItsNameAlone)
{
    JourneyClient client(1, GetParam());
    SKIP_WITHOUT_SERVER(client);
    ASSERT_EQ(client.column([] { return QStringLiteral("select %1 from %2").arg(fld_Ext_Status, tblExtStat); }),
              QStringList());
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);

    struct Case {
        const char* name;
        const QString& table;
        QString value;
        QString title;
        bool hasValue;
    };
    const Case cases[] = {
        {"an empty table", tblExtStat, QString(), QStringLiteral("Ext Status Table"), false},
        {"a table on a value", tblPriority, QStringLiteral("2-High"), QStringLiteral("2-High - Priority Table"), true},
        {"the empty table again", tblExtStat, QString(), QStringLiteral("Ext Status Table"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowLookupEditor(c.table, nullptr, c.value);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), c.title);
        EXPECT_TRUE(editor->Newbutton->isEnabled());
        for (QWidget* button :
             {static_cast<QWidget*>(editor->EditButton), static_cast<QWidget*>(editor->DeleteButton),
              static_cast<QWidget*>(editor->DetailButton), static_cast<QWidget*>(editor->PrintButton)}) {
            EXPECT_EQ(button->isEnabled(), c.hasValue) << button->objectName().toStdString();
        }
    }
    delete TLookupForm::Instance();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LookupEditorCaption, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
