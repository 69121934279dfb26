// A person's secrets as a Guest meets them through View All: a template
// token that looks a person field up in People (the request's last editor)
// gives the person's public columns, and nothing for the password hash, the
// settings or the tab profile, on either server.

#include "JourneyClient.h"

#include "client/app/StartupConfig.h"
#include "controls/edits/QuorRichEdit.h"
#include "tests/support/TestSeams.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>

namespace kest::test {
namespace {

class TemplateSecrets : public ::testing::TestWithParam<ServerKind> {};

TEST_P(TemplateSecrets, AGuestsTemplateGetsNothingOfAPersonsSecrets)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.setGroup(QStringLiteral("TESTER"), QStringLiteral("Guest"));
    client.exec([] {
        return QStringLiteral("update %1 set %2 = 'secret-hash', %3 = 'secret-settings', %4 = 'secret-profile', "
                              "%5 = 'secret-profile-name', %6 = 'peer@example.org' where %7 = 'PEER'")
            .arg(tblPeople, fld_Password_Hash, fld_Settings, fld_Profile_Info, fld_Profile, fld_Email, fld_Name);
    });
    client.exec([] { return QStringLiteral("update %1 set %2 = 'PEER'").arg(tblLog, fld_UPDATED_BY); });

    // The tokens as a template's writer types them: the request's field, a
    // colon, the People column.
    const auto token = [](const QString& column) { return u'[' + fld_UPDATED_BY + u':' + column + u']'; };
    const QString line =
        QStringList{u'[' + fld_UPDATED_BY + u']', token(fld_Email),   token(fld_Password_Hash), token(fld_Settings),
                    token(fld_Profile_Info),      token(fld_Profile), token(fld_Password)}
            .join(u'|');
    const QString section = tblLog.section(u'.', 0, 0).toLower();

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QDir().mkpath(clientState().PrintTemplateDir));
    {
        QFile file(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("a-person.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last two lines of a text template are never written.
        file.write((QStringList{u'[' + section + QStringLiteral("!start]"), line,
                                u'[' + section + QStringLiteral("!end]"), QStringLiteral("~"), QStringLiteral("~")}
                        .join(u'\n')
                    + u'\n')
                       .toUtf8());
    }

    ScriptedBoxes boxes;
    QPointer<TPrintViewForm> view = openByAction<TPrintViewForm>(*main, QStringLiteral("ViewAllDetail1"));
    ASSERT_NE(view, nullptr) << "View All opens a detail view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    view->TemplateList->setFocus();
    QTest::keyClicks(view->TemplateList, QStringLiteral("a-person.txt"));
    ASSERT_EQ(view->TemplateList->currentText(), QStringLiteral("a-person.txt"));

    const QStringList output = view->PrintDetail1.Output;
    // A line for each request the view shows, then the template's blank end.
    ASSERT_GE(output.size(), 2) << output.join(u'\n').toStdString();
    EXPECT_EQ(output.last(), QString());
    for (const QString& shown : output.mid(0, output.size() - 1)) {
        EXPECT_EQ(shown, QStringLiteral("PEER|peer@example.org|||||"));
    }
    EXPECT_FALSE(view->RichEdit1->toPlainText().contains(QStringLiteral("secret")));
    for (const MessageBoxRequest& box : boxes.shown()) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    delete view.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, TemplateSecrets, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
