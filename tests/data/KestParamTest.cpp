/*
 * Exercises TKestParam, which walks the program's arguments and calls onMatch for known switches
 * and plain arguments. Inside the handler MatchIndex gives the position in the switch list, or -1
 * for a plain argument, and NextParam takes the following argument as the switch's value. Unknown
 * switches go to a message box instead of the handler. Switches, arguments and handler must be set
 * before Parse, whose result tells whether the walk reached its end. Message boxes and halts are
 * caught by test helpers.
 */
#include "data/settings/KestParam.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

using kest::test::ScriptedBoxes;

namespace {

// Runs a parse and logs what the handler saw: the argument as typed, "#",
// MatchIndex, and "=value" when a switch of TakesValue took one.
struct ParseRun {
    QStringList log;
    // What Parse returned: false when the handler stopped the walk.
    bool result = false;
};

// Puts "Kest" in front because argument 0 is the program name and the walk starts at 1. takesValue
// is compared with the switches as SetItems stored them, so it needs that spelling, "/F" and not
// "/f".
ParseRun parse(const QStringList& items, const QStringList& args, const QStringList& takesValue = {"/F", "/P"},
               const QString& missingMessage = QString(), const QString& stopAt = QString())
{
    TKestParam p;
    p.SetItems(items);
    p.SetBadMessage("Bad: ");
    p.SetArguments(QStringList{"Kest"} + args);
    ParseRun run;
    p.onMatch = [&](TKestParam& sender, bool& Continue) {
        QString entry = sender.CurrentParam() + "#" + QString::number(sender.MatchIndex());
        const QString item = sender.MatchIndex() >= 0 ? sender.Items()[sender.MatchIndex()] : QString();
        if (takesValue.contains(item)) {
            QString value;
            // If no argument follows, the value becomes "<default>"; an empty missingMessage keeps
            // that silent.
            sender.NextParam(value, "<default>", false, missingMessage);
            entry += "=" + value;
        }
        run.log.append(entry);
        // Checked after logging, so the argument that stops the walk is still in the log.
        if (!stopAt.isEmpty() && sender.CurrentParam() == stopAt) {
            Continue = false;
        }
    };
    run.result = p.Parse();
    return run;
}

} // namespace

// The first letter after an optional slash becomes a capital and the rest small, so "FILE.INI"
// gives "File.ini". Empty text and a lone slash come back unchanged.
TEST(KestParam, PrettyParam)
{
    TKestParam p;
    const struct { const char* in; const char* out; } cases[] = {
        {"/TRACE", "/Trace"}, {"/sql", "/Sql"}, {"FILE.INI", "File.ini"}, {"/", "/"}, {"", ""}, {"x", "X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.PrettyParam(c.in), c.out) << c.in;
    }
    // SetItems stores the switches in this form, so a handler that compares against Items must
    // expect "/Backupdir".
    p.SetItems({"/backupdir", "/F"});
    EXPECT_EQ(p.Items(), (QStringList{"/Backupdir", "/F"}));
}

TEST(KestParam, WalksSwitchesValuesAndPlainArguments)
{
    kest::test::TempFolder dir;   // an existing folder: an argument, though it starts with "/"
    const QStringList items{"/Trace", "/F", "/P", "/Sql"};
    // A leading slash alone does not make a switch: "/srv/kest/KestSys.ini" has a second slash and
    // counts as an argument, while "/nosuchfile.ini" is reported as an unknown switch. After "/P"
    // the next argument is taken as its value.
    const struct {
        const char* name;
        QStringList args;
        QStringList log;
        QStringList boxes;   // "caption|text"
    } cases[] = {
        {"switch then switch with value", {"/trace", "/f", "Kest.ini"}, {"/trace#0", "/f#1=Kest.ini"}, {}},
        {"plain argument", {"FILE.INI"}, {"FILE.INI#-1"}, {}},
        {"switches ignore case", {"/SQL", "/tRaCe"}, {"/SQL#3", "/tRaCe#0"}, {}},
        {"unknown switch reported, walk goes on", {"/bogus", "x.ini"}, {"x.ini#-1"}, {"Invalid Argument|Bad: /bogus"}},
        {"value missing at end, silent", {"/F"}, {"/F#1=<default>"}, {}},
        {"existing folder is an argument", {dir.path()}, {dir.path() + "#-1"}, {}},
        {"path with a second slash is an argument", {"/srv/kest/KestSys.ini"}, {"/srv/kest/KestSys.ini#-1"}, {}},
        {"path value after a switch", {"/P", "/srv/kest", "/sql"}, {"/P#2=/srv/kest", "/sql#3"}, {}},
        {"single-slash unknown name is a switch", {"/nosuchfile.ini"}, {}, {"Invalid Argument|Bad: /nosuchfile.ini"}},
    };
    for (const auto& c : cases) {
        // Created per case, so the boxes of one case are not counted in the next.
        ScriptedBoxes boxes;
        const ParseRun run = parse(items, c.args);
        EXPECT_TRUE(run.result) << c.name;
        EXPECT_EQ(run.log, c.log) << c.name;
        QStringList shown;
        for (const auto& b : boxes.shown()) {
            shown.append(b.caption + "|" + b.text);
            EXPECT_EQ(b.icon, kest::BoxIcon::Stop) << c.name;
        }
        EXPECT_EQ(shown, c.boxes) << c.name;
    }
}

// The user typed "/f", which the log keeps, but the message ends with the stored form "/F".
TEST(KestParam, MissingValueMessageNamesTheSwitch)
{
    ScriptedBoxes boxes;
    const ParseRun run = parse({"/F"}, {"/f"}, {"/F"}, "Missing file name after ");
    EXPECT_EQ(run.log, QStringList{"/f#0=<default>"});
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Required Argument Missing");
    EXPECT_EQ(boxes.shown()[0].text, "Missing file name after /F");
}

// Arguments count from 0 with the program name. The handler first sees index 1; NextParam takes
// a.ini at 2 and moves both indexes to 3. The walk goes on from there, so b.ini is the next call
// and a.ini never arrives as a plain argument.
TEST(KestParam, NextParamMovesBothIndexes)
{
    TKestParam p;
    p.SetItems({"/F"});
    p.SetArguments({"Kest", "/F", "a.ini", "b.ini"});
    QList<int> seen;
    p.onMatch = [&](TKestParam& s, bool&) {
        seen << s.ParamIndex();
        if (s.MatchIndex() == 0) {
            QString v;
            ASSERT_TRUE(s.NextParam(v, "", false, ""));
            seen << s.ParamIndex() << s.NextIndex();
        }
    };
    EXPECT_TRUE(p.Parse());
    EXPECT_EQ(seen, (QList<int>{1, 3, 3, 3}));
}

// Clearing Continue ends the walk at once: "b" is never seen and Parse returns false.
TEST(KestParam, HandlerCanStopTheWalk)
{
    const ParseRun run = parse({"/Trace"}, {"a", "stop", "b"}, {}, QString(), "stop");
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.log, (QStringList{"a#-1", "stop#-1"}));
}

// Without a handler Parse shows one box and returns false instead of walking the arguments.
TEST(KestParam, WithoutHandlerSaysSo)
{
    ScriptedBoxes boxes;
    TKestParam p;
    p.SetArguments({"Kest", "x"});
    EXPECT_FALSE(p.Parse());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Missing Property");
    EXPECT_EQ(boxes.shown()[0].text, "You must specify an onMatch event to parse.");
}

TEST(KestParam, HaltsOnBadParameterOrMissingValueWhenAsked)
{
    ScriptedBoxes boxes;
    // Makes a halt arrive as a HaltRequested exception that the test can catch.
    kest::test::ExpectHalt expectHalt;
    TKestParam p;
    p.SetItems({"/F"});
    p.SethaltOnBadParameter(true);
    p.SetArguments({"Kest", "/x"});
    // An empty handler is set so that the halt can only come from the unknown switch and not from
    // a missing handler.
    p.onMatch = [](TKestParam&, bool&) {};
    EXPECT_THROW((void)p.Parse(), kest::test::HaltRequested);

    // Switched off so that the second halt comes from NextParam alone, whose third argument asks
    // for it when no value follows "/F".
    p.SethaltOnBadParameter(false);
    p.SetArguments({"Kest", "/F"});
    p.onMatch = [](TKestParam& s, bool&) {
        QString v;
        s.NextParam(v, "", true, "");
    };
    EXPECT_THROW((void)p.Parse(), kest::test::HaltRequested);
}
