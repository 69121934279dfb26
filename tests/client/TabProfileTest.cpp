// The user's tab profile: reading from the three sources with their
// fall-backs, saving to a file or to the People record, and what a refused
// or failed profile leaves behind.

#include "client/main/TabProfile.h"
#include "tests/client/TabFixture.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <cerrno>
#include <cstring>

namespace kest::test {
namespace {

using TabProfile = TabFixture;

// Fills the tabs with views that carry every part a tab saves.
void addRichTabs(TQuorTabList& tabs, const QStringList& labels)
{
    // The filter value and the title carry the index, so that the tabs differ from one another.
    for (int i = 0; i < labels.size(); ++i) {
        TFilterTable& view = tabs.AddTab(labels[i], i);
        view.SetDatabaseName(QStringLiteral("Main"));
        view.SetTableName(tblLog);
        view.SetIndexName(idx_PRI_IDX);
        view.Sorts = QStringList{fld_PRIORITY, fld_ID};
        view.Filters.AddValue(fld_STATUS, QStringLiteral("Open %1").arg(i));
        view.Range = QStringList{fld_PRIORITY + QStringLiteral("=A=Z")};
        view.SetRangeActive(true);
        view.SetTitle(QStringLiteral("Title %1").arg(i));
        // Makes AnyViewChanged true before a save; a successful save must clear the mark and a
        // failed one must keep it.
        view.TitleChanged = true;
    }
}

// Writes the tabs through one profile object and reads them into a second list, so nothing can be
// carried over in memory. Both storage targets must return the labels exactly, including blanks,
// equals signs and quotes.
TEST_F(TabProfile, SavedTabsReadBackTheSameWithoutFieldSections)
{
    // Labels that a careless store would change: outer blanks, "=",
    // enclosing quotes of their own, an accelerator sign.
    const QStringList names{"Open", "  Padded  ", "a=b=c", "'quoted'", "'", "R&D"};
    struct Target {
        const char* name;
        // Type 3 saves to ProfileFile. Type 1 is the default profile, whose save goes into the
        // user's People record and switches the type, so the load that follows reads the private
        // text.
        int type;
    } targets[] = {{"own file", 3}, {"private profile", 1}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        programState().LoginInfo.ProfileType = t.type;
        programState().LoginInfo.ProfileFile = file(QStringLiteral("Mine.qkp"));
        TQuorTabList saved;
        addRichTabs(saved, names);
        TTabProfile writer(saved, &people_);
        ASSERT_TRUE(writer.WriteTabSettings(QString(), true));
        EXPECT_FALSE(saved.AnyViewChanged());

        TIniMemo document;
        // The same document is fetched from where the save put it: the file as UTF-8, or the
        // profile field in People.
        document.SetText(t.type == 3 ? QString::fromUtf8(contents(programState().LoginInfo.ProfileFile))
                                     : privateProfile());
        for (const QString& section : document.SectionNames()) {
            EXPECT_FALSE(section.endsWith(QStringLiteral(":Fields"), Qt::CaseInsensitive)) << section.toStdString();
        }

        TQuorTabList read;
        // A tab that is already there must be replaced by the load, not kept beside the new ones.
        read.AddTab(QStringLiteral("old"), 0);
        TTabProfile reader(read, &people_);
        reader.LoadTabSettings();
        ASSERT_EQ(labels(read), names);
        for (int i = 0; i < names.size(); ++i) {
            const TFilterTable& a = *saved.GetTable(i);
            const TFilterTable& b = *read.GetTable(i);
            EXPECT_EQ(b.TableName(), tblLog);
            EXPECT_EQ(b.IndexName(), a.IndexName());
            EXPECT_EQ(b.Sorts, a.Sorts);
            EXPECT_EQ(b.Range, a.Range);
            EXPECT_TRUE(b.RangeActive());
            EXPECT_EQ(b.TitleLines, a.TitleLines);
            ASSERT_EQ(b.Filters.Count(), 1);
            // Loading sets up the views but does not open them.
            EXPECT_FALSE(b.Active());
        }
        // Clears both targets so that the next case cannot read what this one saved.
        QFile::remove(programState().LoginInfo.ProfileFile);
        setPrivateProfile(QString());
    }
}

// Type 1 starts at the default file, type 2 at the private text and type 3 at the own file. A
// source that is corrupt or cannot be found costs one box and the search goes on, ending in a
// built-in tab. An empty private profile is no error: it shows no box, but the tabs found instead
// are marked as changed so that they can be saved.
TEST_F(TabProfile, EachSourceFallsBackToTheNextAndFinallyToMyWork)
{
    const QString defaultProfile = profileText({"Site A", "Site B"});
    const QString own = profileText({"Own"});
    const QString noTabs = profileText({}, {}, 0);
    const QString missing;   // no file at all
    struct Case {
        const char* name;
        int type;
        QString privateText, ownFile, defaultFile;
        QStringList labels;
        QStringList boxes;   // the start of each box's text
        bool offeredForSaving;
    } cases[] = {
        {"default profile", 1, "", own, defaultProfile, {"Site A", "Site B"}, {}, false},
        {"own file", 3, "", own, defaultProfile, {"Own"}, {}, false},
        {"own file with Count 0", 3, "", noTabs, defaultProfile, {"Site A", "Site B"}, {"Corrupt"}, false},
        {"own file missing", 3, "", missing, defaultProfile, {"Site A", "Site B"}, {"Cannot find"}, false},
        {"private profile", 2, own, missing, defaultProfile, {"Own"}, {}, false},
        {"private profile with Count 0", 2, noTabs, missing, defaultProfile, {"Site A", "Site B"}, {"Corrupt"}, false},
        {"empty private profile: own file", 2, "", own, defaultProfile, {"Own"}, {}, true},
        {"empty private profile: default", 2, "", missing, defaultProfile, {"Site A", "Site B"}, {}, true},
        {"default with Count 0", 1, "", missing, noTabs, {"My Work"}, {"Corrupt"}, false},
        {"every source missing", 3, "", missing, missing, {"My Work"}, {"Cannot find", "Cannot find"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().LoginInfo.ProfileType = c.type;
        programState().LoginInfo.TabsChanged = false;
        // All cases share one folder and one login, so files and path left by the previous case
        // are removed first.
        QFile::remove(clientState().DefaultTabFile);
        QFile::remove(file(QStringLiteral("Own.qkp")));
        programState().LoginInfo.ProfileFile.clear();
        if (!c.ownFile.isEmpty()) {
            programState().LoginInfo.ProfileFile = file(QStringLiteral("Own.qkp"));
            writeFile(programState().LoginInfo.ProfileFile, c.ownFile);
        } else if (c.type == 3) {
            // The path is set but nothing is written, which leads to the "Cannot find" box. For
            // type 2 the path stays empty, and the fall-back to the default file then shows no
            // box.
            programState().LoginInfo.ProfileFile = file(QStringLiteral("Own.qkp"));
        }
        if (!c.defaultFile.isEmpty()) {
            writeFile(clientState().DefaultTabFile, c.defaultFile);
        }
        setPrivateProfile(c.privateText);

        TQuorTabList tabs;
        TTabProfile profile(tabs, &people_);
        ScriptedBoxes boxes;
        profile.LoadTabSettings();
        EXPECT_EQ(labels(tabs), c.labels);
        // The number of boxes is asserted before the loop indexes them. With every source missing
        // there are two, one for the own file and one for the default file.
        ASSERT_EQ(boxes.shown().size(), c.boxes.size());
        for (int i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes.shown()[i].caption, "Cannot Load Tab Settings");
            EXPECT_TRUE(boxes.shown()[i].text.startsWith(c.boxes[i])) << boxes.shown()[i].text.toStdString();
        }
        EXPECT_EQ(programState().LoginInfo.TabsChanged, c.offeredForSaving);
        // The built-in tab must be usable without any profile, so its table, database and title
        // are checked too.
        if (c.labels == QStringList{"My Work"}) {
            EXPECT_EQ(tabs.GetTable(0)->TableName(), tblLog);
            EXPECT_EQ(tabs.GetTable(0)->DatabaseName(), "Main");
            EXPECT_EQ(tabs.GetTable(0)->GetTitle(), "My Work");
        }
    }
}

// The table and its database must both match: Log in "Elsewhere" is refused just like People in
// "Main".
TEST_F(TabProfile, ATabOfAnyOtherTableIsRefusedAndTheTabsKept)
{
    struct Case {
        const char* name;
        QString table, database;
    } cases[] = {
        {"the People table", tblPeople, "Main"},
        {"a table outside the dictionary", "Items", "Main"},
        {"the work requests of another database", tblLog, "Elsewhere"},
        {"no table", "", "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = profileText({"Fine", "Bad"});
        // The section heading is part of the search text, so only the second tab changes. The text
        // must match what profileText writes, line ends included; otherwise nothing is replaced
        // and the profile would be accepted.
        text.replace(QStringLiteral("[Tab2:Table]\r\nTableName=Log\r\nDatabaseName=Main"),
                     QStringLiteral("[Tab2:Table]\r\nTableName=%1\r\nDatabaseName=%2").arg(c.table, c.database));
        writeFile(file("Odd.qkp"), text);
        TQuorTabList tabs;
        tabs.AddTab(QStringLiteral("Kept"), 0);
        TTabProfile profile(tabs, &people_);
        ScriptedBoxes boxes;
        EXPECT_FALSE(profile.ReadTabSettings(file("Odd.qkp")));
        // The first tab of the file is valid, yet it must not appear: one bad tab refuses the
        // whole profile and the old list stays.
        EXPECT_EQ(labels(tabs), QStringList{"Kept"});
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(
            QStringLiteral("The tab \"Bad\" shows the table \"%1\" of the database \"%2\"").arg(c.table, c.database)))
            << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(boxes.shown()[0].text.contains("a tab may show only the work requests"));
    }
}

TEST_F(TabProfile, SavingTheDefaultProfileMakesItPrivateAndLeavesTheSiteFile)
{
    writeFile(clientState().DefaultTabFile, profileText({"Site A", "Site B"}));
    // Kept as bytes, to show after the save that the shared file was not touched.
    const QByteArray site = contents(clientState().DefaultTabFile);
    programState().LoginInfo.ProfileType = 1;
    TQuorTabList tabs;
    TTabProfile profile(tabs, &people_);
    profile.LoadTabSettings();
    tabs.GetTable(1)->SetTitle(QStringLiteral("Mine now"));
    // Marks the view as changed, which is what TabsNeedSaving is expected to notice.
    tabs.GetTable(1)->TitleChanged = true;
    ASSERT_TRUE(profile.TabsNeedSaving());

    ASSERT_TRUE(profile.WriteTabSettings(QString(), true));
    // The type moves from 1 to 2, so the next load starts from the private text instead of the
    // site file.
    EXPECT_EQ(programState().LoginInfo.ProfileType, 2);
    EXPECT_EQ(contents(clientState().DefaultTabFile), site);
    EXPECT_FALSE(profile.TabsNeedSaving());
    // Puts the table back on the user's record before its fields are read.
    ASSERT_TRUE(people_.Locate(people_.Fields(0)->FieldName(), QStringLiteral("ann"), {}));
    // The other bits of the type (notifications) stay.
    EXPECT_EQ(people_.FieldByName(fld_Profile_Type)->AsInteger(), NotifiedBit | 2);

    // A second list and reader show that the new title comes from storage and not from the views
    // just saved.
    TQuorTabList again;
    TTabProfile reader(again, &people_);
    reader.LoadTabSettings();
    ASSERT_EQ(labels(again), (QStringList{"Site A", "Site B"}));
    EXPECT_EQ(again.GetTable(1)->GetTitle(), "Mine now");
}

// The tabs carry a label with a line break in both cases, but the first expects only the message
// about the user: for the private profile the missing record is reported before the label. In the
// second, the own file must keep its old text.
TEST_F(TabProfile, AFailedSaveIsReportedAndKeepsTypeAndMarks)
{
    struct Case {
        const char* name;
        int type;
        QString user;
        QString reason;
    } cases[] = {
        {"user gone from People", 1, "bob", "The user is not found: bob."},
        {"label with a line break", 3, "ann", "line break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().LoginInfo.ProfileType = c.type;
        programState().LoginInfo.UserID = c.user;
        programState().LoginInfo.ProfileFile = file("Mine.qkp");
        writeFile(programState().LoginInfo.ProfileFile, profileText({"Before"}));
        const QByteArray before = contents(programState().LoginInfo.ProfileFile);
        // Set beforehand, because a failed save must leave it standing; otherwise the user would
        // no longer be asked to save.
        programState().LoginInfo.TabsChanged = true;
        TQuorTabList tabs;
        addRichTabs(tabs, {"One", "Two\nlines"});
        TTabProfile profile(tabs, &people_);
        ScriptedBoxes boxes;
        EXPECT_FALSE(profile.WriteTabSettings(QString(), true));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Cannot Save Tab Settings");
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.reason)) << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(programState().LoginInfo.ProfileType, c.type);
        EXPECT_TRUE(programState().LoginInfo.TabsChanged);
        EXPECT_TRUE(tabs.AnyViewChanged());
        EXPECT_EQ(contents(programState().LoginInfo.ProfileFile), before);
    }
}

// Arguments: the profile file, a size limit in bytes ("none": no limit).
KEST_TEST_CHILD(limitedTabProfileWrite)
{
    // The child runs without the fixture, so the database name that tabs are checked against has
    // to be set here.
    LogDatabaseName = QStringLiteral("Main");
    programState().LoginInfo.ProfileType = 3;
    programState().LoginInfo.ProfileFile = args[0];
    TQuorTabList tabs;
    addRichTabs(tabs, {"One", "Two", "Three"});
    // A profile of type 3 goes to a file, so no People table is needed.
    TTabProfile profile(tabs, nullptr);
    if (args[1] != QLatin1String("none")) {
        // Set last, so that the save is what meets the limit and not the preparation.
        limitFileSize(args[1].toLongLong());
    }
    // The parent reads the result from the exit code: 0 for saved, 1 for refused.
    return profile.WriteTabSettings(QString(), true) ? 0 : 1;
}

} // namespace

TEST(FileWritesUnderASizeLimit, ATabProfileWriteLeavesTheOldFileWholeAndReports)
{
    // The system's own text for this error, in the local encoding, must appear in the box.
    const QString fileTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    QByteArray old = "[Tabs]\r\nTab1=Old\r\nTab1.Position=0\r\nCount=1\r\n\r\n[Tab1:Table]\r\nTableName=Log\r\n";
    // The 60 lines add 1910 bytes, far above the limit of 100, so an old file cut short or
    // overwritten would show.
    for (int i = 0; i < 60; ++i) {
        old += "TitleLine." + QByteArray::number(i) + "=an old title line\r\n";
    }
    // "none" is the control run that proves the child can save at all; 0 stops the first byte and
    // 100 stops the write part of the way.
    for (const char* limit : {"none", "0", "100"}) {
        SCOPED_TRACE(std::string("limit ") + limit);
        TempFolder dir;
        const QString path = dir.file("Mine.qkp");
        {
            // The inner block closes the file, so its content is on disk before the child starts.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        const ChildResult r = runChild("limitedTabProfileWrite", {path, limit});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (QByteArray(limit) == "none") {
            EXPECT_EQ(r.exitCode, 0) << r.output.toStdString() << r.errors.toStdString();
            EXPECT_TRUE(now.contains("Tab3=Three"));
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
        // The box must name the caption, the system's reason and the path of the profile.
        EXPECT_TRUE(r.output.contains("box: Cannot Save Tab Settings") && r.output.contains(fileTooLarge) &&
                    r.output.contains(path))
            << r.output.toStdString();
        EXPECT_TRUE(now == old) << "the old file has " << now.size() << " bytes of " << old.size();
        // Hidden files are listed too, so a temporary file left by the failed write is found under
        // either kind of name.
        EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace kest::test
