// Attachments: the attach dialog's verdict on a path (with a stand-in for
// the file-system probe), the files behind attachments (size limit, copies
// in the private folder, program files), and the table side on both
// drivers: a copy that outlives its source, a link whose file moved, a
// program that is never opened, a stored Windows path, deletion.

#include "ClientServer.h"

#include "client/detail/AttachmentFiles.h"
#include "client/detail/AttachmentStore.h"
#include "client/dialogs/AttachDialog.h"
#include "controls/edits/QuorEdit.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <sys/stat.h>

namespace kest::test {
namespace {

// Hands the path back so that a test can create a file and name it in one statement. Without extra
// permissions the file keeps those the system gave it.
QString writeFile(const QString& path, const QByteArray& content, QFile::Permissions extra = {})
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (extra) {
        // setPermissions replaces the whole set, so the owner's read and write are named again;
        // with ExeOwner alone the file could not be read back.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra);
    }
    return path;
}

// A blank path is refused without a box, and a copy needs nothing more than a path. A link needs
// either a yes from the probe or a path in UNC form, with slashes or backslashes:
// "/home/ann/report.odt" with a probe that says no is the one case that brings up the box.
TEST(AttachDialog, CanAcceptLinksOnlyToSharedFiles)
{
    const QString refusal = "The file specified is not shared.\r\rYou must copy the file to a shared directory\r"
                            "before creating a linked attachment.";
    struct Case {
        const char* name;
        QString path;
        bool link;
        bool remote; // what the probe says
        bool accept;
        bool box;
    } cases[] = {
        {"empty path", "", true, true, false, false},
        {"blank path as a copy", "  ", false, false, false, false},
        {"a copy of a private file", "/home/ann/report.odt", false, false, true, false},
        {"a link to a private file", "/home/ann/report.odt", true, false, false, true},
        {"a link on a network file system", "/mnt/share/report.odt", true, true, true, false},
        {"a link to a stored UNC path", "\\\\server\\docs\\Report.odt", true, false, true, false},
        {"a link to a UNC path", "//server/docs/report.odt", true, false, true, false},
    };
    for (const Case& c : cases) {
        TAttachDialog dialog;
        QStringList probed;
        dialog.RemoteProbe = [&](const QString& path) {
            probed.append(path);
            return c.remote;
        };
        dialog.PathEdit->setText(c.path);
        (c.link ? dialog.LinkButton : dialog.CopyButton)->setChecked(true);
        ScriptedBoxes boxes;
        EXPECT_EQ(dialog.CanAccept(), c.accept) << c.name;
        // An assertion that stops the test, since first() below must not be called on an empty
        // list.
        ASSERT_EQ(boxes.shown().size(), c.box ? 1 : 0) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes.shown().first().caption, "Cannot Link to Private File");
            EXPECT_EQ(boxes.shown().first().text, refusal);
            EXPECT_EQ(probed, QStringList{c.path});
        }
    }
}

// Both arguments work in two directions: they give the dialog its starting choice and take the
// user's choice back, but only after OK.
TEST(AttachDialog, ExecuteAttachGivesBackTheChoiceOnlyOnOK)
{
    TempFolder folder;
    const QString file = writeFile(folder.file("Notes.TXT"), "x");
    {
        ScriptedDialogs dialogs;
        // This step runs in place of the user, on the dialog that ExecuteAttach creates itself,
        // and its return value becomes the dialog's result.
        dialogs.then([&](QDialog& d) {
            auto& dialog = static_cast<TAttachDialog&>(d);
            // The true passed in as link has to arrive as the checked button; the step then
            // changes it, so the false checked afterwards can only come from the dialog.
            EXPECT_TRUE(dialog.LinkButton->isChecked());
            dialog.CopyButton->setChecked(true);
            dialog.PathEdit->setText(file);
            dialog.OKButtonClick();
            return dialog.result();
        });
        bool link = true;
        QString path;
        EXPECT_TRUE(ExecuteAttach(link, path));
        EXPECT_FALSE(link);
        EXPECT_EQ(path, file);
    }
    {
        ScriptedDialogs dialogs;
        dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
        bool link = false;
        // A recognisable value shows that a cancelled dialog leaves the caller's path alone.
        QString path = "kept";
        EXPECT_FALSE(ExecuteAttach(link, path));
        EXPECT_FALSE(link);
        EXPECT_EQ(path, "kept");
    }
}

// Only the separators change. The drive letter and the upper and lower case stay, because file
// names on Linux differ by case: "Report.DOC" in lower case would be another file.
TEST(AttachmentFiles, StoredPathsKeepTheirCaseAndReadBackslashes)
{
    struct Case {
        QString stored, local, name;
    } cases[] = {
        {"C:\\Docs\\Report.DOC", "C:/Docs/Report.DOC", "Report.DOC"},
        {"\\\\Server\\Share\\Plan v2.xlsx", "//Server/Share/Plan v2.xlsx", "Plan v2.xlsx"},
        {"/srv/Share/MixedCase.pdf", "/srv/Share/MixedCase.pdf", "MixedCase.pdf"},
        {"plain.txt", "plain.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kest::attach::LocalPath(c.stored), c.local);
        EXPECT_EQ(kest::attach::FileNameOf(c.stored), c.name);
    }
    // The second argument is the stored type, 1 for a copy and 0 for a link. The caption shows the
    // path as stored, with its backslashes.
    EXPECT_EQ(TAttachmentStore::ItemCaption("C:\\Docs\\Report.DOC", 1), "Report.DOC Copied from: C:\\Docs\\Report.DOC");
    EXPECT_EQ(TAttachmentStore::ItemCaption("/srv/a.pdf", 0), "a.pdf Linked to: /srv/a.pdf");
}

// One sign is enough. "data.bin" has only the execute bit, "readme.txt" only its "#!" line, and
// "setup.sh" only its suffix, as its text has no "#!" and its mode no execute bit. A change that
// drops one of these checks fails on its own case.
TEST(AttachmentFiles, ProgramFilesAreToldApartFromDocuments)
{
    TempFolder folder;
    struct Case {
        const char* name;
        QString file;
        QByteArray content;
        QFile::Permissions extra;
        bool program;
    } cases[] = {
        {"a text document", "notes.txt", "just words\n", {}, false},
        {"a PDF", "report.pdf", "%PDF-1.4\n", {}, false},
        {"an execute bit", "data.bin", "\x01\x02", QFile::ExeOwner, true},
        {"a script named as text", "readme.txt", "#!/bin/sh\nrm -rf ~\n", {}, true},
        {"a shell script", "setup.sh", "echo hi\n", {}, true},
        {"a desktop entry", "open.desktop", "[Desktop Entry]\nExec=sh -c id\n", {}, true},
        {"a Windows program", "tool.EXE", "MZ\x90", {}, true},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(folder.file(c.file), c.content, c.extra);
        EXPECT_EQ(kest::attach::IsProgramFile(path), c.program) << c.name;
    }
}

TEST(AttachmentFiles, CopiesArePrivateUniqueAndRemoved)
{
    TempFolder base;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Sends the private folders into this test's own directory. The old value goes back right
    // after the two writes, so RemoveCopies below must find the folders without the help of
    // TMPDIR.
    qputenv("TMPDIR", base.path().toLocal8Bit());
    const QString a = kest::attach::WriteCopy("first", "C:\\Docs\\Same.txt");
    const QString b = kest::attach::WriteCopy("second", "/elsewhere/Same.txt");
    qputenv("TMPDIR", oldTmp);

    // Both sources are called "Same.txt" and both copies keep that name, so it is their folders
    // that have to differ.
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        EXPECT_EQ(QFileInfo(path).fileName(), "Same.txt");
        struct stat file {};
        struct stat dir {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &dir), 0);
        // The mask leaves out the file-type bits. 0600 and 0700 give the owner access and nobody
        // else, which matters in a temporary directory that other users share.
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(dir.st_mode & 0777, 0700u);
        EXPECT_TRUE(QFileInfo(path).path().startsWith(base.path() + "/kest-"));
    }
    QFile first(a);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
    kest::attach::RemoveCopies();
    EXPECT_FALSE(QFileInfo::exists(a));
    // The folder made for the copy has to go too, not just the file in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(b).path()));
}

TEST(AttachmentFiles, AFileAboveTheLimitIsRefusedUnread)
{
    TempFolder folder;
    QFile big(folder.file("big.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kest::attach::MaxAttachmentSize + 1)); // sparse: nothing written
    big.close();
    // A marker: a refused read must leave the caller's buffer as it was.
    QByteArray content = "left";
    QString error;
    EXPECT_FALSE(kest::attach::ReadFileContent(big.fileName(), content, error));
    EXPECT_TRUE(error.startsWith("The file is too large to be copied")) << error.toStdString();
    EXPECT_EQ(content, "left");

    const QString small = writeFile(folder.file("small.txt"), "abc");
    // The error text still holds the earlier message at this point, so success is told by the
    // return value.
    EXPECT_TRUE(kest::attach::ReadFileContent(small, content, error));
    EXPECT_EQ(content, "abc");
}

// Gives each test work request 5 to attach to, ANN as the user, a "docs" folder for source files
// and a temporary directory of its own for the copies that opening makes.
class Attachments : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // A skip in the base class only ends the base class's SetUp, so it is checked here before
        // the database is used.
        if (IsSkipped()) {
            return;
        }
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder_.path().toLocal8Bit());
        addRow(tblLog, {{fld_ID, 5}, {fld_Title, QStringLiteral("Five")}});
        programState().LoginInfo.UserID = QStringLiteral("ANN");
        QDir().mkpath(folder_.file("docs"));
    }
    void TearDown() override
    {
        kest::attach::RemoveCopies();
        qputenv("TMPDIR", oldTmp_);
        ClientServer::TearDown();
    }
    // One line for each attachment, in the order of their numbers: "5,1,1,ANN" is request 5,
    // attachment 1, type 1 (a copy), added by ANN.
    QStringList stored()
    {
        return rows(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %2")
                        .arg(fldLogAtt_ID, fld_Attach_ID, fld_Type, fld_Updated_By, tblLogAtt));
    }
    QByteArray oldTmp_;
};

TEST_P(Attachments, ACopyOpensAfterItsSourceIsDeleted)
{
    const QString source = writeFile(folder_.file("docs/Minutes.TXT"), "minutes of the meeting");
    ASSERT_TRUE(TAttachmentStore::Add(5, source, false));
    // With the source gone, the content that opens below can only come from the table.
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_EQ(stored(), QStringList{"5,1,1,ANN"});
    EXPECT_EQ(TAttachmentStore::Load(5).first().Caption, "Minutes.TXT Copied from: " + source);

    DocumentOpenRecorder opener;
    EXPECT_TRUE(TAttachmentStore::Open(5, 1));
    ASSERT_EQ(opener.opened().size(), 1);
    const QString copy = opener.opened().first();
    EXPECT_EQ(QFileInfo(copy).fileName(), "Minutes.TXT");
    EXPECT_NE(copy, source);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "minutes of the meeting");
    // The copy must not be something the desktop could run.
    EXPECT_FALSE(QFileInfo(copy).isExecutable());
}

TEST_P(Attachments, LinksOpenWhereTheFileLiesOrSayItIsGone)
{
    const QString file = writeFile(folder_.file("docs/Plan.odt"), "plan");
    ASSERT_TRUE(TAttachmentStore::Add(5, file, true));
    // A path stored by a Windows client, with "\" separators.
    addRow(tblLogAtt,
           {{fldLogAtt_ID, 5}, {fld_Attach_ID, 2}, {fld_Type, 0}, {fld_Name, QString(file).replace('/', '\\')}});
    // The row written directly counts as much as the one from Add: 1 and 2 are taken, so 3 is
    // next.
    EXPECT_EQ(TAttachmentStore::NextAttachID(5), 3);
    {
        DocumentOpenRecorder opener;
        EXPECT_TRUE(TAttachmentStore::Open(5, 1));
        EXPECT_TRUE(TAttachmentStore::Open(5, 2));
        // Links open the file itself, not a private copy, and the path with backslashes leads to
        // the same file.
        EXPECT_EQ(opener.opened(), QStringList({file, file}));
    }
    // The file still exists, but no longer where the link says; Open does not go looking for it.
    ASSERT_TRUE(QFile::rename(file, folder_.file("Plan.odt")));
    DocumentOpenRecorder opener;
    ScriptedBoxes boxes;
    EXPECT_FALSE(TAttachmentStore::Open(5, 1));
    // No row has number 9, so this failure gets a message of its own, different from that of a
    // missing file.
    EXPECT_FALSE(TAttachmentStore::Open(5, 9));
    EXPECT_TRUE(opener.opened().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(0).caption, "Cannot Open Attachment");
    EXPECT_EQ(boxes.shown().at(0).text,
              "The file cannot be found.\rIt may have been deleted or removed.\r\rFile: " + file);
    EXPECT_EQ(boxes.shown().at(1).text, "The attachment cannot be found.");
}

// The two refusals come at different moments. A program may be attached and is refused when
// opened, while an oversized file is refused when added as a copy and leaves no row, so two rows
// remain.
TEST_P(Attachments, ProgramsAndOversizedFilesAreRefused)
{
    const QString script = writeFile(folder_.file("docs/tool.sh"), "#!/bin/sh\nid\n", QFile::ExeOwner);
    // Attachment 1 is the copy and 2 the link. WriteCopy gives its files mode 0600, so for a
    // written copy the execute bit tells nothing; the suffix and the "#!" line still do.
    ASSERT_TRUE(TAttachmentStore::Add(5, script, false));
    ASSERT_TRUE(TAttachmentStore::Add(5, script, true));
    QFile big(folder_.file("docs/big.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kest::attach::MaxAttachmentSize + 1));
    big.close();

    DocumentOpenRecorder opener;
    ScriptedBoxes boxes;
    EXPECT_FALSE(TAttachmentStore::Open(5, 1));
    EXPECT_FALSE(TAttachmentStore::Open(5, 2));
    EXPECT_FALSE(TAttachmentStore::Add(5, big.fileName(), false));
    EXPECT_TRUE(opener.opened().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_TRUE(boxes.shown().at(0).text.startsWith("The file is a program or a script and is not opened:\r\rtool.sh"));
    EXPECT_EQ(boxes.shown().at(2).caption, "Cannot Attach");
    EXPECT_EQ(stored().size(), 2);
}

TEST_P(Attachments, DeleteAsksAndWritesItsHistory)
{
    const QString file = writeFile(folder_.file("docs/a.txt"), "a");
    ASSERT_TRUE(TAttachmentStore::Add(5, file, true));
    // Counted after Add, so that any history the adding wrote is already included and the
    // difference belongs to the deletion alone.
    const int changesBefore = rows(QStringLiteral("SELECT %1 FROM %2").arg(fld_ID, tblLogChg)).size();
    ScriptedBoxes boxes;
    // The answers are used in order: No for the first Delete, Yes for the second.
    boxes.answer(IdNo).answer(IdYes);
    EXPECT_FALSE(TAttachmentStore::Delete(5, 1));
    EXPECT_EQ(TAttachmentStore::Count(5), 1);
    EXPECT_TRUE(TAttachmentStore::Delete(5, 1));
    EXPECT_EQ(boxes.shown().at(0).caption, "Confirm Delete Attachment");
    EXPECT_EQ(boxes.shown().at(0).text, "Delete Attachment: a.txt?");
    EXPECT_EQ(TAttachmentStore::Count(5), 0);
    // One row more after two calls: the deletion that was declined wrote no history.
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2").arg(fld_ID, tblLogChg)).size(), changesBefore + 1);
}

// Repeats the TEST_P cases for each driver; the plain TEST cases above use no table and run once.
KEST_ON_EVERY_DRIVER(Attachments);

} // namespace
} // namespace kest::test
