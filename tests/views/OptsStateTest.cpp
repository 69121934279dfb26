// The options dialog's decisions: what counts as a change, which controls
// a person may use, the checks before OK stores, what the password store
// is, and the settings document OK writes.

#include "data/services/PasswordHash.h"
#include "views/options/OptsState.h"

#include <QDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A person with the password "old", private tabs and a settings document.
OptsPerson person(const QString& settings = QString(), int profileType = 2)
{
    // A case that names nothing gets private tabs (type 2), with the profile path and the tab text
    // both filled in. A case can therefore move to another tab source without supplying more data.
    OptsPerson p;
    p.Found = true;
    p.UserID = QStringLiteral("TESTER");
    p.Profile = QStringLiteral("/srv/tabs.qkp");
    p.ProfileType = profileType;
    p.ProfileInfo = QStringLiteral("[Tabs]\r\nCount=0");
    p.ProfileInfoNull = false;
    // The slow hash is made once for every case.
    static const QString oldHash = kest::makePasswordHash(QStringLiteral("old"));
    p.PasswordHash = oldHash;
    p.Settings = settings;
    return p;
}

// The two permission flags are set before Load, the same order AccessTable uses. The state is
// returned by value, so whatever a case changes is gone with that case.
TOptsState loaded(const OptsPerson& p = person(), bool rights = true)
{
    TOptsState s;
    s.GroupHasRights = rights;
    s.MayEdit = true;
    s.Load(p);
    return s;
}

} // namespace

TEST(OptsState, ChangeStateTable)
{
    // A change function gets a state that has just been loaded and plays the person's edits on it.
    // The flag is what SettingsChanged must answer afterwards.
    struct Row {
        const char* name;
        std::function<void(TOptsState&)> change;
        bool changed;
    };
    const QString privateMail = QStringLiteral("[Mail]\r\nPrivate=-1\r\nMailType=2\r\nSMTPServer=mail.example.org");
    // A change is a difference from what was loaded, not the fact that something was touched:
    // LongHints set to false and back to true is none. Mail and template values count only while
    // their private switch is on. A typed password counts once both edits agree and it is not the
    // stored one, so "old" twice is no change, "new" alone is none, and "new" twice is one.
    const Row rows[] = {
        {"nothing", [](TOptsState&) {}, false},
        {"a hint box", [](TOptsState& s) { s.LongHints = false; }, true},
        {"a hint box back as it was", [](TOptsState& s) { s.LongHints = false; s.LongHints = true; }, false},
        {"mail values without private settings", [](TOptsState& s) { s.Mail.SMTPServer = "x"; }, false},
        {"private mail switched on", [](TOptsState& s) { s.PrivateMail = true; }, true},
        {"private templates: a name", [](TOptsState& s) { s.PrivateTemplates = true; s.Templates.MailTemplate = "A.htm"; }, true},
        {"template values without private settings", [](TOptsState& s) { s.Templates.MailImages = false; }, false},
        {"tab source", [](TOptsState& s) { s.TabType = 1; }, true},
        {"private profile text", [](TOptsState& s) { s.ProfileText = "[Tabs]"; }, true},
        {"the stored password typed again", [](TOptsState& s) { s.NewPass = s.ConfirmPass = "old"; }, false},
        {"a new password, confirmed", [](TOptsState& s) { s.NewPass = s.ConfirmPass = "new"; }, true},
        {"a new password, not yet confirmed", [](TOptsState& s) { s.NewPass = "new"; }, false},
        {"password cleared", [](TOptsState& s) { s.PasswordCleared = true; }, true},
        {"notices page", [](TOptsState& s) { s.NotifyChanged = true; }, true},
    };
    for (const Row& row : rows) {
        // Each row loads its own state, since an edit left over from the row before would count as
        // a change here.
        TOptsState s = loaded();
        row.change(s);
        EXPECT_EQ(s.SettingsChanged(), row.changed) << row.name;
    }

    // Private mail loaded: its values now count.
    TOptsState s = loaded(person(privateMail));
    // Loading must not itself look like an edit, even with Private=-1 in the document. Without
    // this check the next one could pass for the wrong reason.
    EXPECT_FALSE(s.SettingsChanged());
    s.Mail.SMTPServer = QStringLiteral("other.example.org");
    EXPECT_TRUE(s.SettingsChanged());
}

TEST(OptsState, TabTypeZeroIsAFileAndAChange)
{
    // Apart from bit 15 this type is 0, which the dialog treats as 3, a file. The type it would
    // store therefore differs from the loaded one, and the state counts as changed before anyone
    // edits it.
    TOptsState s = loaded(person(QString(), 0x8000));
    EXPECT_EQ(s.TabType, 3);
    EXPECT_EQ(TOptsState::TabSourceText(s.LoadedTabType()), QStringLiteral(" Tab Source (Currently using File)"));
    EXPECT_TRUE(s.SettingsChanged());
    // The chosen source replaces the low part and the high bit is carried over: 0x8000 with source
    // 3 gives 0x8003.
    EXPECT_EQ(s.StoredProfileType(), 0x8003) << "bit 15 stays";
}

TEST(OptsState, AccessTable)
{
    // The first columns are the situation, the last four before locked are the expected controls.
    // The password column is checked against both the password edits and the clear button, which
    // go together.
    struct Row {
        const char* name;
        bool rights;
        bool mayEdit;
        int tabType;
        bool privateMail;
        int mailType;
        bool password, privateRadio, path, smtp;
        bool locked = false;   // the person is in a group above the user's own
    };
    // Missing rights or someone else's record switches off every control checked here, while the
    // lock takes away the password controls alone. The path is open for types 2 and 3 but not for
    // 1. The SMTP controls need private mail and mail type 2 together: private mail with type 1
    // leaves them off.
    const Row rows[] = {
        {"a user on a file", true, true, 3, false, 1, true, true, true, false},
        {"default tabs: path read-only", true, true, 1, false, 1, true, true, false, false},
        {"a guest (no rights)", false, true, 3, false, 1, false, false, false, false},
        {"someone else's record", true, false, 3, false, 1, false, false, false, false},
        {"private SMTP mail", true, true, 2, true, 2, true, true, true, true},
        {"private mail, not SMTP", true, true, 2, true, 1, true, true, true, false},
        {"a person above the user's group", true, true, 3, false, 1, false, true, true, false, true},
    };
    for (const Row& row : rows) {
        TOptsState s;
        s.GroupHasRights = row.rights;
        s.MayEdit = row.mayEdit;
        s.PasswordLocked = row.locked;
        s.Load(person());
        // These come after Load because Load fills them from the person and would overwrite what
        // the row asks for.
        s.TabType = row.tabType;
        s.PrivateMail = row.privateMail;
        s.Mail.MailType = row.mailType;
        const TOptsState::Access a = s.Controls();
        EXPECT_EQ(a.PasswordEdits, row.password) << row.name;
        EXPECT_EQ(a.ClearPassword, row.password) << row.name;
        EXPECT_EQ(a.PrivateRadio, row.privateRadio) << row.name;
        EXPECT_EQ(a.ProfilePath, row.path) << row.name;
        EXPECT_EQ(a.SMTPControls, row.smtp) << row.name;
    }
}

TEST(OptsState, ValidateBeforeStoring)
{
    // The page is where the dialog should take the person to mend the problem; -1 means that no
    // page belongs to it. Rows that pass do not have their page checked.
    struct Row {
        const char* name;
        std::function<void(TOptsState&)> change;
        QString caption;   // empty: passes
        int page;
    };
    // A server of one blank counts as missing, and notify type 2 is enough to need a server. With
    // private settings off the same gap is let through. Clearing the password does not excuse
    // typed edits that disagree. Rows that also clear LongHints do so to have a real change
    // pending, since unconfirmed passwords or unused mail values are none.
    const Row rows[] = {
        {"a hint change", [](TOptsState& s) { s.FieldHints = false; }, {}, -1},
        {"SMTP without a server", [](TOptsState& s) { s.PrivateMail = true; s.Mail.NotifyType = 2; s.Mail.SMTPServer = " "; },
         "SMTP Server Required", TOptsState::MailSetupPage},
        {"SMTP without a server, private settings off", [](TOptsState& s) { s.Mail.MailType = 2; s.Mail.SMTPServer.clear(); s.LongHints = false; },
         {}, -1},
        {"passwords differ", [](TOptsState& s) { s.NewPass = "a"; s.ConfirmPass = "b"; s.LongHints = false; },
         "Passwords Not Matching", TOptsState::PasswordPage},
        {"cleared, then differing passwords typed", [](TOptsState& s) { s.PasswordCleared = true; s.NewPass = "old"; s.ConfirmPass = "x"; },
         "Passwords Not Matching", TOptsState::PasswordPage},
        {"person gone", [](TOptsState& s) { OptsPerson p = s.Person(); p.Found = false; s.Load(p); s.LongHints = false; },
         "Error", -1},
    };
    for (const Row& row : rows) {
        TOptsState s = loaded();
        row.change(s);
        const auto problem = s.Validate();
        if (row.caption.isEmpty()) {
            EXPECT_FALSE(problem.has_value()) << row.name;
            continue;
        }
        // ASSERT leaves the test at once, which keeps the lines below from reading an empty
        // optional.
        ASSERT_TRUE(problem.has_value()) << row.name;
        EXPECT_EQ(problem->Caption, row.caption) << row.name;
        EXPECT_EQ(problem->Page, row.page) << row.name;
    }
}

TEST(OptsState, PasswordStore)
{
    // A new password is stored as the salted hash, never as text.
    TOptsState s = loaded();
    // A confirmed password that differs from "old", so there is something to store.
    s.NewPass = s.ConfirmPass = QStringLiteral("new");
    auto write = s.PasswordToStore();
    ASSERT_TRUE(write.has_value());
    // The hash is salted, so its text cannot be compared with an expected string; verifying the
    // password against it is the test.
    EXPECT_TRUE(kest::verifyPassword(QStringLiteral("new"), write->Hash, QVariant()).accepted);
    EXPECT_FALSE(write->Hash.contains(QStringLiteral("new")));

    // Cleared with empty edits: no password.
    s = loaded();
    s.PasswordCleared = true;
    write = s.PasswordToStore();
    // An empty hash and no value mean different things: the first stores "no password", the second
    // leaves the stored password alone.
    ASSERT_TRUE(write.has_value());
    EXPECT_TRUE(write->Hash.isEmpty());

    // Cleared, then a password typed (even the old one): the typed one.
    s = loaded();
    s.PasswordCleared = true;
    // Typing "old" by itself is no change, but after clearing it has to be stored again, or the
    // person would end up without a password.
    s.NewPass = s.ConfirmPass = QStringLiteral("old");
    write = s.PasswordToStore();
    ASSERT_TRUE(write.has_value());
    EXPECT_TRUE(kest::verifyPassword(QStringLiteral("old"), write->Hash, QVariant()).accepted);

    // Nothing asked: nothing stored.
    EXPECT_FALSE(loaded().PasswordToStore().has_value());

    // A person above the user's group keeps his password, typed or cleared.
    for (const bool cleared : {false, true}) {
        s = loaded();
        // The lock is tested with a password that would otherwise be stored, so only the lock can
        // be the reason for the missing value.
        s.PasswordLocked = true;
        s.PasswordCleared = cleared;
        s.NewPass = s.ConfirmPass = QStringLiteral("taken");
        EXPECT_FALSE(s.PasswordToStore().has_value()) << cleared;
    }
}

TEST(OptsState, SettingsDocument)
{
    // The mail section has a server but no Private key, so private mail is off and the section
    // must come back untouched, as must the section the dialog knows nothing of.
    const QString before = QStringLiteral("[Mail]\r\nSMTPServer=kept.example.org\r\n[Other]\r\nKey=1");
    TOptsState s = loaded(person(before));
    s.ToolBarHints = false;
    s.PrivateTemplates = true;
    s.Templates.PrintTemplate = QStringLiteral("Print.htm");
    // The function passed in gets the document as a TIniMemo and could add to it; here it adds
    // nothing, so the text is the state's own work.
    const QString text = s.SettingsText([](TIniMemo&) {});
    // Existing sections keep their place and new ones follow after an empty line. Changing one
    // hint writes all three, with 0 for off and -1 for on. The template section is written in full
    // with Private as its last key.
    EXPECT_EQ(text, QStringLiteral("[Mail]\r\nSMTPServer=kept.example.org\r\n[Other]\r\nKey=1\r\n\r\n"
                                   "[Settings]\r\nToolBarHints=0\r\nFieldHints=-1\r\nLongHints=-1\r\n\r\n"
                                   "[Templates]\r\nPrintTemplate=Print.htm\r\nMailTemplate=Default.htm\r\n"
                                   "MailImages=-1\r\nMailAttach=0\r\nNotifyTemplate=Default.htm\r\n"
                                   "NotifyImages=-1\r\nNotifyAttach=0\r\nPrivate=-1"));

    // Private mail switched off: only Private changes, the old keys stay.
    TOptsState off = loaded(person(QStringLiteral("[Mail]\r\nPrivate=-1\r\nSMTPServer=a")));
    off.PrivateMail = false;
    // No hint was changed here, so no settings section is added either.
    EXPECT_EQ(off.SettingsText(), QStringLiteral("[Mail]\r\nPrivate=0\r\nSMTPServer=a"));
}

TEST(OptsState, Captions)
{
    EXPECT_EQ(TOptsState::Caption(TOptsState::MailSetupPage, QStringLiteral("TESTER")),
              QStringLiteral("Options - Mail Settings for TESTER"));
    // Page -1 with an empty user ID is the new person's title, which names no page.
    EXPECT_EQ(TOptsState::Caption(-1, QString()), QStringLiteral("Options - New Person"));
    // The list's captions are set off from their icons by a blank; the title is not.
    for (int page = 0; page < TOptsState::CategoryCaptions().size(); ++page) {
        // Two blanks in a row would mean that a list caption went into the title with its leading
        // blank still on it.
        EXPECT_FALSE(TOptsState::Caption(page, QStringLiteral("TESTER")).contains(QStringLiteral("  "))) << page;
    }
}

TEST(OptsState, LocalTabFileIsQuestioned)
{
    TOptsState s = loaded();
    s.TabType = 3;
    // The folder does not exist, so the question depends on where the path points and not on
    // whether a file can be found there.
    s.ProfilePath = QDir::tempPath() + QStringLiteral("/no-such-folder/tabs.qkp");
    EXPECT_FALSE(TOptsState::IsNetworkPath(s.ProfilePath)) << "the temporary folder is local";
    EXPECT_EQ(s.NotNetworkedQuestion(),
              QStringLiteral("The path is not a network drive.\nThe tab settings may not be available when you log "
                             "in from another computer.\nUse tab settings file: ") +
                  s.ProfilePath + u'?');
    // The local path is still set, so the tab source alone decides that there is nothing to ask.
    s.TabType = 1;
    EXPECT_TRUE(s.NotNetworkedQuestion().isEmpty()) << "default tabs have no file";
}
