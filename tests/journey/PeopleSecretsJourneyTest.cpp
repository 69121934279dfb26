// A person's private columns as a Guest meets People: a list file that
// names every column of People, shown with all its columns, saved as CSV
// and HTML, and crosstabs of People, on either server. None of them shows
// or writes the password, its hash, the settings or the tab profile (its
// text, its name or its type), nor a column that tells the profile's name.

#include "JourneyClient.h"

#include "controls/combos/QuorIncCombo.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace kest::test {
namespace {

class PeopleSecrets : public ::testing::TestWithParam<ServerKind> {};

// PEER's private columns hold these; none may reach a Guest.
const QStringList kSecrets{QStringLiteral("secret"), QStringLiteral("4242")};

QString contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Every text the grid shows, its header's included.
QString shownTexts(TFilterDBGrid& grid)
{
    QStringList texts;
    const QAbstractItemModel* model = grid.InnerGrid()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; !grid.GetCell(c, r).isNull(); ++r) {
            texts << grid.GetCell(c, r);
        }
    }
    return texts.join(u'|');
}

void expectNoSecret(const QString& text, const char* where)
{
    for (const QString& secret : kSecrets) {
        EXPECT_FALSE(text.contains(secret)) << where << ": " << text.toStdString();
    }
}

// The labels the private columns would have in a list of People.
QStringList privateLabels()
{
    QStringList labels;
    for (const QString& name : PrivatePeopleColumns()) {
        labels << TFilterTable::FieldNameToLabel(name);
    }
    return labels << TFilterTable::FieldNameToLabel(fld_Tab_Settings);
}

TEST_P(PeopleSecrets, AGuestsPeopleListAndCrosstabShowAndExportNoneOfAPersonsPrivateColumns)
{
    JourneyClient client(1, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.setGroup(QStringLiteral("TESTER"), QStringLiteral("Guest"));
    // A profile of its own (type 3), whose file name is what a Guest used to see.
    client.exec([] {
        return QStringLiteral("update %1 set %2 = 4242, %3 = 'secret-hash', %4 = 'secret-settings', "
                              "%5 = 'secret-profile', %6 = '/srv/secret-profile-name.qkp', %7 = 3 where %8 = 'PEER'")
            .arg(tblPeople, fld_Password, fld_Password_Hash, fld_Settings, fld_Profile_Info, fld_Profile,
                 fld_Profile_Type, fld_Name);
    });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    QTemporaryDir dir;

    // A list file naming every column of People.
    QString fields;
    for (const QString& name : QStringList{fld_Name, fld_First_Name, fld_Perm, fld_Tab_Settings} + PrivatePeopleColumns()) {
        fields += name + QStringLiteral("=1=") + TFilterTable::FieldNameToLabel(name) + QStringLiteral("\r\n");
    }
    const QString listFile = dir.filePath(QStringLiteral("people.qkl"));
    writeFile(listFile, QStringLiteral("[Table]\r\nTableName=%1\r\nDatabaseName=%2\r\n[Fields]\r\n%3")
                            .arg(tblPeople, LogDatabaseName, fields));
    QPointer<TCrossTabForm> list = openViewFile(*main, listFile);
    ASSERT_NE(list, nullptr);
    // Every column the list has, shown: Cols, Add All, OK.
    QTest::mouseClick(list->findChild<TSpeedBtn*>(QStringLiteral("ColsButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->AllColsButton, Qt::LeftButton);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();

    const QStringList withheld = PrivatePeopleColumns() + QStringList{fld_Tab_Settings};
    for (const QString& name : withheld) {
        EXPECT_EQ(list->View().FindField(name), nullptr) << name.toStdString();
    }
    const QString shown = shownTexts(*list->Grid);
    EXPECT_TRUE(shown.contains(QStringLiteral("PEER"))) << shown.toStdString();
    expectNoSecret(shown, "the list");

    const struct {
        const char* file;
        int kind;   // its place in the list window's file types
    } exports[] = {{"people.csv", 2}, {"people.htm", 5}};
    for (const auto& e : exports) {
        const QString path = dir.filePath(QString::fromLatin1(e.file));
        ASSERT_NO_FATAL_FAILURE(saveAs(*list, e.kind, path));
        const QString written = contents(path);
        EXPECT_TRUE(written.contains(QStringLiteral("PEER"))) << e.file;
        expectNoSecret(written, e.file);
        for (const QString& label : privateLabels()) {
            EXPECT_FALSE(written.contains(label)) << e.file << " has a column " << label.toStdString();
        }
    }
    list->View().SetViewChanged(false);
    delete list.data();

    // A crosstab of People by group: its Table page offers no private
    // column, and neither it nor its CSV shows one.
    const QString source = QStringLiteral("[Crosstab_Source:Table]\r\nTableName=%1\r\nDatabaseName=%2\r\n")
                               .arg(tblPeople, LogDatabaseName);
    const QString byPerm = dir.filePath(QStringLiteral("people.qkx"));
    writeFile(byPerm, QStringLiteral("[Crosstab]\r\nRowField=%1\r\nColField=%2\r\n").arg(fld_Name, fld_Perm) + source);
    QPointer<TCrossTabForm> crosstab = openViewFile(*main, byPerm);
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    for (TQuorIncCombo* combo : {dialog->RowCombo, dialog->ColCombo}) {
        for (const QString& label : privateLabels()) {
            EXPECT_FALSE(combo->Items().contains(label)) << combo->objectName().toStdString() << " offers "
                                                         << label.toStdString();
        }
    }
    dialog->close();
    expectNoSecret(shownTexts(*crosstab->Grid), "the crosstab");
    const QString crosstabCsv = dir.filePath(QStringLiteral("people-crosstab.csv"));
    ASSERT_NO_FATAL_FAILURE(saveAs(*crosstab, 2, crosstabCsv));
    expectNoSecret(contents(crosstabCsv), "the crosstab's CSV");
    crosstab->View().SetViewChanged(false);
    delete crosstab.data();

    // A crosstab file by the profile's name does not open: the column is
    // not there to read.
    const QString byProfile = dir.filePath(QStringLiteral("profiles.qkx"));
    writeFile(byProfile, QStringLiteral("[Crosstab]\r\nRowField=%1\r\nColField=%2\r\n").arg(fld_Name, fld_Profile) + source);
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    EXPECT_EQ(openViewFile(*main, byProfile), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Cannot Open File"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(fld_Profile)) << boxes.shown()[0].text.toStdString();
    expectNoSecret(boxes.shown()[0].text, "the crosstab's failure");
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PeopleSecrets, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
