// Counts stored in view, condition and settings files say how many entries
// a reader fetches one by one. A count beyond what the file can hold is
// refused before anything is looped over or allocated by it; counts the
// file does hold still read as before, gaps included.

#include "data/views/FilterTable.h"
#include "data/settings/IniMemo.h"
#include "data/routines/QuorNotify.h"
#include "platform/sys/IniFile.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>
#include <functional>

namespace kest::test {
namespace {

// Returns a copy of the first condition's values, so the result outlives the local list. No
// condition at all gives an empty list, which looks the same as a condition without values.
QStringList listValues(TIniMemo& memo)
{
    TFilterList list;
    list.LoadFromIni(memo, QString());
    return list.Count() == 0 ? QStringList() : QStringList(*list.Items(0));
}

QStringList titleLines(TIniMemo& memo)
{
    TFilterTable view;
    view.LoadViewParts(memo, QString());
    return view.TitleLines;
}

// Gives one subject for each rule that GetCount reports, in index order, so a missing, extra or
// misplaced rule shows in the comparison.
QStringList ruleSubjects(TIniMemo& memo)
{
    TQuorNotifications rules;
    rules.LoadFromIni(memo);
    QStringList subjects;
    for (int i = 0; i < rules.GetCount(); ++i) {
        subjects << rules.GetItem(i)->Subject;
    }
    return subjects;
}

class StoredCount : public ::testing::Test {
protected:
    // Every call writes the same file name and truncates it, so a shorter text leaves no tail of
    // the previous case behind.
    QString write(const QByteArray& text)
    {
        const QString path = folder_.file(QStringLiteral("counts.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }

    TempFolder folder_;
};

TEST_F(StoredCount, CountsBeyondTheFileAreRefusedAndTheOthersRead)
{
    // A case either names the refused key or lists what must load; loaded is ignored when
    // refusedKey is set. The detail section with Type, Count and one value holds three keys, so
    // Count=5 is refused while Count=3 loads. A gap reads as an empty string among condition
    // values ("a", "", "c") but is left out of title lines ("x", "z"). A negative count gives no
    // values and no error.
    const struct {
        const char* name;
        QByteArray text;
        std::function<QStringList(TIniMemo&)> load;
        const char* refusedKey;   // the "key=value" the error names; null when the file loads
        QStringList loaded;
    } cases[] = {
        {"condition values", "[Filters]\nTitle.1=a\n[Filters.Detail]\nTitle.1.Type=1\nTitle.1.Count=10000000\n",
         listValues, "Title.1.Count=10000000", {}},
        {"condition values, largest integer",
         "[Filters]\nTitle.1=a\n[Filters.Detail]\nTitle.1.Type=1\nTitle.1.Count=2147483647\nTitle.1.2=b\n", listValues,
         "Title.1.Count=2147483647", {}},
        {"condition values, more than the section's keys",
         "[Filters]\nTitle.1=a\n[Filters.Detail]\nTitle.1.Type=1\nTitle.1.Count=5\nTitle.1.2=b\n", listValues,
         "Title.1.Count=5", {}},
        {"condition values with a gap",
         "[Filters]\nTitle.1=a\n[Filters.Detail]\nTitle.1.Type=1\nTitle.1.Count=3\nTitle.1.3=c\n", listValues,
         nullptr, {"a", "", "c"}},
        {"condition values, negative count", "[Filters]\nTitle.1=a\n[Filters.Detail]\nTitle.1.Type=1\nTitle.1.Count=-9\n",
         listValues, nullptr, {}},
        {"title lines", "[Table]\nTitleLines=100000000\nTitleLine.0=x\n", titleLines, "TitleLines=100000000", {}},
        {"title lines with a gap", "[Table]\nTitleLines=3\nTitleLine.0=x\nTitleLine.2=z\n", titleLines, nullptr,
         {"x", "z"}},
        {"notification rules", "[Notify]\nCount=10000000\n[Notify1]\nSubject=one\n", ruleSubjects, "Count=10000000",
         {}},
        {"notification rules, each with a section", "[Notify]\nCount=2\n[Notify1]\nSubject=one\n[Notify2]\nSubject=two\n",
         ruleSubjects, nullptr, {"one", "two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text is loaded once from disk and once from memory, because the limit must hold for
        // a document that has no file behind it too.
        for (bool fileMode : {true, false}) {
            SCOPED_TRACE(fileMode ? "file" : "memo");
            TIniMemo memo(fileMode ? write(c.text) : QString());
            if (!fileMode) {
                memo.SetText(QString::fromUtf8(c.text));
            }
            if (c.refusedKey == nullptr) {
                EXPECT_EQ(c.load(memo), c.loaded);
                continue;
            }
            // Getting past the load means the count was accepted. ADD_FAILURE records that without
            // leaving the test, so the remaining cases still run. The message must quote the key
            // with its value, which tells the user which entry to look for.
            try {
                c.load(memo);
                ADD_FAILURE() << "the count was not refused";
            } catch (const kest::EIniError& e) {
                EXPECT_TRUE(e.Message.contains(QLatin1String(c.refusedKey))) << e.Message.toStdString();
                EXPECT_TRUE(e.Message.contains(QLatin1String("more entries than the file holds")));
            }
        }
    }
}

TEST_F(StoredCount, ErasingRulesTouchesOnlyTheSectionsThatAreThere)
{
    // The count is far larger than the number of sections, and rule 7 follows a gap, so erasing
    // has to go by the sections present and not by the count. The subsection Notify1:Filters goes
    // with its rule. Notify07 stays, because a rule's number is written without a leading zero.
    const QString path = write("[Notify]\nCount=10000000\n"
                               "[Notify1]\nSubject=one\n[Notify1:Filters]\nTitle.1=a\n"
                               "[Notify7]\nSubject=seven\n[Notify07]\nSubject=not a rule's name\n"
                               "[Other]\nKey=kept\n");
    TIniMemo doc(path);
    TQuorNotifications rules;
    // The rules were not loaded first: erasing works from the document's sections, not from the
    // rules held in memory.
    rules.EraseFromIni(doc);
    EXPECT_EQ(doc.SectionNames(), QStringList({"Notify", "Notify07", "Other"}));
    // The section Notify itself stays, and reading Count gives an empty string, not the default
    // "none".
    EXPECT_EQ(doc.ReadString("Notify", "Count", "none"), "");
    EXPECT_EQ(doc.ReadString("Other", "Key"), "kept");
}

} // namespace
} // namespace kest::test
