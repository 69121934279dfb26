/*
 * Checks the file helpers: comparing and printing versions, recognising blank text, creating
 * temporary files and opening documents through the desktop. Tests that need files write them into
 * a temporary folder of their own. In the opening tests a recorder notes which files reach the
 * desktop and scripted boxes collect the messages. A refused file must give one box and no
 * hand-over, while a desktop that fails gives both.
 */
#include "data/services/FileUtils.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using kest::FixedFileInfo;
using kest::test::DocumentOpenRecorder;
using kest::test::ScriptedBoxes;
using kest::test::TempFolder;

namespace {

// Writes the bytes and returns the file's full path. It throws on failure, so it can be called
// inside the initialisers of a case table, where a test assertion could not stand.
QString writeFile(const TempFolder& dir, const QString& name, const QByteArray& bytes,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(dir.file(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
    file.close();
    // Set only after writing and closing, because some cases ask for permissions without the
    // owner's write bit.
    QFile::setPermissions(file.fileName(), permissions);
    return file.fileName();
}

} // namespace

TEST(FileUtils, CompareVersion)
{
    const FixedFileInfo base = FixedFileInfo::of(2, 1, 0, 4);
    const struct { FixedFileInfo other; int result; } cases[] = {
        {FixedFileInfo::of(2, 1, 0, 5), 1},
        {FixedFileInfo::of(2, 1, 0, 4), 0},
        {FixedFileInfo::of(2, 1, 0, 3), -1},
        {FixedFileInfo::of(2, 2, 0, 0), 1},
        {FixedFileInfo::of(2, 0, 9, 9), -1},
        {FixedFileInfo::of(3, 0, 0, 0), 1},
        {FixedFileInfo::of(1, 65535, 65535, 65535), -1},   // the major decides before anything else
        {FixedFileInfo::of(2, 1, 1, 0), 1},                // release before build
        {FixedFileInfo::of(40000, 0, 0, 0), 1},            // compared unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersion(c.other.FileVersionMS, c.other.FileVersionLS, base), c.result) << VersionText(c.other).toStdString();
        // Swapping the two sides must flip the sign, and equal versions stay at 0.
        EXPECT_EQ(CompareVersion(base.FileVersionMS, base.FileVersionLS, c.other), -c.result) << VersionText(c.other).toStdString();
    }
}

TEST(FileUtils, VersionTextAndBlanks)
{
    // The fourth part is printed only when it is not zero; a zero in the third place stays.
    EXPECT_EQ(VersionText(FixedFileInfo::of(2, 1, 0, 0)), "2.1.0");
    EXPECT_EQ(VersionText(FixedFileInfo::of(2, 1, 0, 17)), "2.1.0.17");
    EXPECT_EQ(VersionText(FixedFileInfo::of(10, 0, 300, 0)), "10.0.300");

    // Blank means empty or spaces alone, so a tab does not count as blank.
    const struct { const char* text; bool blank; } cases[] = {
        {"", true}, {"   ", true}, {" a", false}, {"a ", false}, {"\t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlank(c.text), c.blank) << '"' << c.text << '"';
    }
}

TEST(FileUtils, TemporaryFileNames)
{
    TempFolder dir;
    QString first, second;
    MakeTempFileName(dir.path(), "Att", first);
    // Same folder and prefix as before, so only the generated part can keep the names apart.
    MakeTempFileName(dir.path(), "Att", second);
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath(), dir.path());
        EXPECT_TRUE(info.fileName().startsWith("Att")) << name.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(".tmp")) << name.toStdString();
        // The call creates the file, empty, and does not merely propose a name.
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        // Neither the group nor others may read the file.
        EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    // A prefix cannot lead out of the folder.
    QString escaped;
    MakeTempFileName(dir.path(), "../up", escaped);
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), dir.path());

    QString untouched = "before";
    // On failure the output argument keeps its old value, so a caller never sees a half-made name.
    EXPECT_THROW(MakeTempFileName(dir.file("no such folder"), "Att", untouched), EFOpenError);
    EXPECT_EQ(untouched, "before");
}

TEST(FileUtils, OpeningDocumentsRefusesPrograms)
{
    TempFolder dir;
    // Several signs each mark a program: an execute bit, even one for others only; the first bytes
    // (ELF, #! or MZ), whatever the extension says; or the name, as with install.SH, whose content
    // gives nothing away and whose extension is in capitals. A missing file is refused too, but
    // with a message of its own.
    const struct { const char* name; QString file; bool handedOver; const char* message; } cases[] = {
        {"plain document", writeFile(dir, "notes.txt", "hello\n"), true, nullptr},
        {"picture", writeFile(dir, "shot.png", "\x89PNG\r\n\x1a\n"), true, nullptr},
        {"executable bit", writeFile(dir, "report.pdf", "%PDF-1.4\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), false, "The file is a program"},
        {"executable bit for others only", writeFile(dir, "a.txt", "x", QFile::ReadOwner | QFile::ExeOther), false, "The file is a program"},
        {"ELF header", writeFile(dir, "invoice.doc", QByteArray("\x7F" "ELF\x02\x01\x01", 7)), false, "The file is a program"},
        {"script header", writeFile(dir, "readme", "#!/bin/sh\nrm -rf ~\n"), false, "The file is a program"},
        {"Windows program", writeFile(dir, "setup.zip", "MZ\x90\x00"), false, "The file is a program"},
        {"desktop entry", writeFile(dir, "photo.desktop", "[Desktop Entry]\nExec=sh -c true\n"), false, "The file is a program"},
        {"shell script by name", writeFile(dir, "install.SH", "echo\n"), false, "The file is a program"},
        {"missing file", dir.file("gone.txt"), false, "There is no associated application for the file:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the counts below start from nothing.
        DocumentOpenRecorder desktop;
        ScriptedBoxes boxes;
        EXPECT_EQ(ShellOpenFile(c.file), c.handedOver);
        if (c.handedOver) {
            EXPECT_EQ(desktop.opened(), QStringList{c.file});
            EXPECT_TRUE(boxes.shown().isEmpty());
        } else {
            EXPECT_TRUE(desktop.opened().isEmpty());
            // Stops the test here if no box was shown, since the next checks read the first one.
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].caption, "Cannot Open Attachment");
            EXPECT_TRUE(boxes.shown()[0].text.startsWith(c.message)) << boxes.shown()[0].text.toStdString();
            // Only the bare file name is shown.
            EXPECT_TRUE(boxes.shown()[0].text.endsWith("\n\n" + QFileInfo(c.file).fileName()));
            EXPECT_FALSE(boxes.shown()[0].text.contains(dir.path()));
        }
    }
}

TEST(FileUtils, DesktopThatCannotOpen)
{
    TempFolder dir;
    const QString file = writeFile(dir, "notes.txt", "hello\n");
    // With false the recorder still notes the attempt but reports that the desktop could not open
    // the file.
    DocumentOpenRecorder desktop(false);
    ScriptedBoxes boxes;
    EXPECT_FALSE(ShellOpenFile(file));
    EXPECT_EQ(desktop.opened().size(), 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Cannot open the application for the file:\n\nnotes.txt");
}
