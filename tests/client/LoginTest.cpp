// The log-in against a People table: who gets in, with which group, and
// that a refused attempt leaves the session as it was.

#include "ClientServer.h"

#include "client/app/Login.h"
#include "client/app/LoginLogic.h"
#include "client/app/UserSession.h"
#include "client/dialogs/LoginForm.h"
#include "program/ClientAssembly.h"
#include "data/services/PasswordHash.h"
#include "data/routines/DBIUtils.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>

namespace kest::test {
namespace {

// Everything a log-in may change, as text, so a refused attempt can be
// compared with the session before it.
QString sessionText()
{
    // Flags become words, so a failed comparison shows readable text instead of a bare 0 or 1.
    // Further state that a log-in comes to change has to be added here, or a refusal that alters
    // it would go unnoticed.
    return QStringList{programState().LoginInfo.UserID,
                       programState().LoginInfo.FullName,
                       programState().LoginInfo.DefaultProject,
                       programState().LoginInfo.LoggedIn ? "in" : "out",
                       programState().LoginInfo.ProfileFile,
                       QString::number(programState().LoginInfo.ProfileType),
                       programState().LoginInfo.PrivateMail ? "own mail" : "mail",
                       programState().LoginInfo.PrivateTemplates ? "own templates" : "templates",
                       programState().Permissions.GroupName(),
                       programState().MailInfo.SMTPServer,
                       programState().TemplateInfo.PrintTemplate,
                       controlChoices().ToolBarHints ? "bar hints" : "no bar hints",
                       controlChoices().FieldHints ? "field hints" : "no field hints"}
        .join(QLatin1Char('|'));
}

// Sets up five people, each for one rule: ANN has settings of her own, BOB is inactive, CAROL has
// no inactive flag, DAN has just the legacy hash, and ME carries this machine's network name.
// Tests of the password decision call LoginLogic::Submit directly; those about dialogs and
// automatic log-in go through RunLogin. The session is program-wide state that survives from one
// case to the next, so looped cases first put it into a known state.
class Login : public ClientServer {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the people below are added to its server's tables.
        ClientServer::SetUp();
        // The log-in dialog comes with the assembled client.
        kest::program::assembleClient();
        // A private mail server, private templates and no tool-bar hints:
        // all of it must arrive with the user, and none of it with a refusal.
        const QString annSettings = QStringLiteral(
            "[Settings]\r\nToolBarHints=0\r\n[Mail]\r\nPrivate=1\r\nSMTPServer=mail.ann.example\r\n"
            "[Templates]\r\nPrivate=1\r\nPrintTemplate=Ann.htm\r\n");
        person("ANN", "Ann", "User", "sesame", 0, QString(), annSettings, "PRJ");
        // The password tested for BOB is the right one, so the inactive flag alone can be the
        // reason for refusing him.
        person("BOB", "Bob", "Admin", "bob", 1);
        // An empty QVariant stores no value in the inactive field, which differs from the 0 given
        // to ANN.
        person("CAROL", "Carol", "User", "carol", QVariant());
        person("DAN", "Dan", "Guest", QString(), 0);
        // The network name is read at run time, so automatic log-in can match whoever runs the
        // tests.
        person("ME", "Me", "Admin", "x", 0, GetNetUserName());
        // DAN still has only the legacy integer hash.
        setLegacyPassword("DAN", "old");
    }

    void person(const QString& id, const QString& first, const QString& group, const QString& password,
                const QVariant& inactive, const QString& netLogin = QString(), const QString& settings = QString(),
                const QString& project = QString())
    {
        // The legacy password field is not set here, so a person starts with the new hash alone
        // until setLegacyPassword swaps the two.
        addRow(tblPeople, {{fld_Name, id},
                           {fld_First_Name, first},
                           {fld_Last_Name, QStringLiteral("Tester")},
                           {fld_Perm, group},
                           {fld_Password_Hash, kest::makePasswordHash(password)},
                           {fld_Inactive, inactive},
                           {fld_Net_Login, netLogin},
                           {fld_Settings, settings},
                           {fld_Default_Project, project}});
    }
    void setLegacyPassword(const QString& id, const QString& password)
    {
        TTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(tblPeople);
        t.Open();
        // The row must have been added before. If it is missing, the assertion leaves this helper
        // before anything is edited.
        ASSERT_TRUE(t.Locate(fld_Name, id, {}));
        t.Edit();
        // With the new hash gone, the integer written below is all that a log-in can be checked
        // against.
        t.FieldByName(fld_Password_Hash)->Clear();
        const QByteArray bytes = kest::legacyPasswordBytes(password);
        t.FieldByName(fld_Password)->SetAsInteger(PasswordHash(kest::PasswordHashSeed, bytes, quint16(bytes.size())));
        t.Post();
    }
    // The session of a program that has not logged anyone in yet.
    static void nobodyLoggedIn()
    {
        // The reset replaces the whole structure, including the pointer to the people table, so
        // that pointer is kept aside and put back.
        TFilterTable* people = programState().LoginInfo.PeopleTable;
        programState().LoginInfo = loginInformation();
        programState().LoginInfo.PeopleTable = people;
        // The group is held outside LoginInfo and would otherwise survive the reset.
        programState().Permissions.SetGroup(QStringLiteral("Guest"));
    }
    // A session that was there before the attempt (a re-log-in).
    void previousSession()
    {
        // The values differ from what the people here bring with them, so a partial change shows.
        // ANN's settings turn the tool-bar hints off and leave the field hints at their default of
        // on; this session has both the other way round.
        programState().LoginInfo.UserID = QStringLiteral("PREV");
        programState().LoginInfo.FullName = QStringLiteral("Previous User");
        programState().LoginInfo.LoggedIn = true;
        programState().LoginInfo.DefaultProject = QStringLiteral("OLD");
        programState().Permissions.SetGroup(QStringLiteral("Admin"));
        programState().MailInfo.SMTPServer = QStringLiteral("prev.example");
        programState().TemplateInfo.PrintTemplate = QStringLiteral("Prev.htm");
        controlChoices().ToolBarHints = true;
        controlChoices().FieldHints = false;
    }
    QStringList connections()
    {
        // Two lists in one: who is logged in from which network name, as "network,USER", then the
        // connects value of each name. A refused attempt must alter neither; sorting makes the
        // lists comparable as they are.
        return rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2").arg(fld_Net_Login, fld_Name, tblLogin)) +
               rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(fld_Name, fldConnects, tblSysInfo));
    }
    QStringList storedPasswords()
    {
        // Each row reads "name,legacy,new", with nothing between the commas for an empty field.
        return rows(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1").arg(fld_Name, fld_Password, fld_Password_Hash, tblPeople));
    }
};

TEST_P(Login, WhoGetsInAndWithWhichGroup)
{
    // The group counts just for cases that get in; a refused one is compared with the whole
    // earlier session instead.
    struct Case {
        const char* name;
        QString user, password;
        bool in;
        QString group;
    } cases[] = {
        {"right password", "ANN", "sesame", true, "User"},
        {"user ID typed in lower case", "ann", "sesame", true, "User"},
        {"wrong password", "ANN", "Sesame", false, ""},
        {"empty password for a user who has one", "ANN", "", false, ""},
        {"inactive user with the right password", "BOB", "bob", false, ""},
        {"inactive flag empty counts as active", "CAROL", "carol", true, "User"},
        {"legacy hash still lets the user in", "DAN", "old", true, "Guest"},
        {"legacy hash with a wrong password", "DAN", "new", false, ""},
        {"unknown user", "ZED", "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, since a case that got in leaves its own user behind in the
        // session.
        previousSession();
        const QString before = sessionText();
        const QStringList passwordsBefore = storedPasswords();
        // Taken anew for each case, because earlier successful cases have already changed the
        // connections.
        const QStringList connectedBefore = connections();
        LoginLogic logic;
        QString typed = c.user;
        const LoginLogic::Outcome outcome = logic.Submit(typed, c.password);
        EXPECT_EQ(outcome == LoginLogic::LoggedIn, c.in);
        if (c.in) {
            // The stored ID is in upper case whatever was typed: "ann" becomes "ANN".
            EXPECT_EQ(programState().LoginInfo.UserID, c.user.toUpper());
            EXPECT_EQ(programState().Permissions.GroupName(), c.group);
            EXPECT_TRUE(programState().LoginInfo.LoggedIn);
            EXPECT_TRUE(connections().contains(GetNetUserName() + "," + c.user.toUpper()));
        } else {
            EXPECT_EQ(outcome, LoginLogic::TryAgain);
            // Session, passwords and connections are checked separately, as a refusal could leave
            // a trace in one and not in the others.
            EXPECT_EQ(sessionText(), before);
            EXPECT_EQ(storedPasswords(), passwordsBefore);
            EXPECT_EQ(connections(), connectedBefore);
        }
    }
}

TEST_P(Login, TheUsersOwnSettingsArriveWithTheUser)
{
    LoginLogic logic;
    QString typed = QStringLiteral("ANN");
    ASSERT_EQ(logic.Submit(typed, QStringLiteral("sesame")), LoginLogic::LoggedIn);
    EXPECT_EQ(programState().LoginInfo.FullName, "Ann Tester");
    EXPECT_EQ(programState().LoginInfo.DefaultProject, "PRJ");
    EXPECT_TRUE(programState().LoginInfo.PrivateMail);
    EXPECT_EQ(programState().MailInfo.SMTPServer, "mail.ann.example");
    // Keys the user's own section lacks take the defaults, not the shared values.
    EXPECT_EQ(programState().MailInfo.SMTPTimout, MailInfoType().SMTPTimout);
    EXPECT_EQ(programState().TemplateInfo.PrintTemplate, "Ann.htm");
    // Her settings say ToolBarHints=0 and do not mention FieldHints, so the first is off and the
    // second takes its default, on.
    EXPECT_FALSE(controlChoices().ToolBarHints);
    EXPECT_TRUE(controlChoices().FieldHints);
    // No profile of her own: the default tab profile, type 1.
    EXPECT_EQ(programState().LoginInfo.ProfileType, 1);
    // The machine remembers her for the next start.
    EXPECT_EQ(programState().AppInfo.Registry->ReadString("Login", "LoginID"), "ANN");
}

TEST_P(Login, TheLegacyHashIsReplacedAtTheFirstLogIn)
{
    LoginLogic logic;
    QString typed = QStringLiteral("DAN");
    ASSERT_EQ(logic.Submit(typed, QStringLiteral("old")), LoginLogic::LoggedIn);
    // Keeps the one row that begins with DAN's name. In "DAN,,$argon2" the empty middle field
    // shows that the legacy integer is gone, and the last field holds the new Argon2 hash.
    const QStringList dan = storedPasswords().filter(QRegularExpression("^DAN,"));
    ASSERT_EQ(dan.size(), 1);
    EXPECT_TRUE(dan.first().startsWith("DAN,,$argon2")) << dan.first().toStdString();
}

TEST_P(Login, FourFailuresEndTheAttemptAndARelogInKeepsThePreviousSession)
{
    struct Case {
        const char* name;
        bool before;   // someone was logged in
    } cases[] = {{"at start", false}, {"re-log-in", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start from nobody, so the first round cannot supply the session that the
        // second is meant to have.
        nobodyLoggedIn();
        if (c.before) {
            previousSession();
        }
        const QString before = sessionText();
        ScriptedBoxes boxes;
        // Answers each "Invalid Login" box, so the loop below can go on to its next guess.
        boxes.setDefaultAnswer(IdOk);
        ScriptedDialogs dialogs;
        int result = 0;
        // Plays the user inside the log-in dialog when RunLogin shows it; what it returns serves
        // as the dialog's result.
        dialogs.then([&](QDialog& d) {
            auto& form = dynamic_cast<TLoginForm&>(d);
            form.LoginID->setText(QStringLiteral("ANN"));
            // Tries guess0 to guess3, none of them ANN's password, and stops early if the form has
            // already set a result. The first three leave it at 0, the fourth sets 3.
            for (int i = 0; i < 4 && form.result() == 0; ++i) {
                form.PassWord->setText(QStringLiteral("guess%1").arg(i));
                form.okButtonClick();
            }
            result = form.result();
            return result;
        });
        // The return value tells whether someone is logged in afterwards, not whether this attempt
        // succeeded: after a failed re-log-in the previous user still is, so it is true.
        EXPECT_EQ(RunLogin(true), c.before);
        EXPECT_EQ(result, 3);
        // Three times "try again", the fourth ends the attempt.
        ASSERT_EQ(boxes.shown().size(), 3);
        EXPECT_EQ(boxes.shown().first().caption, "Invalid Login");
        EXPECT_EQ(sessionText(), before);
        EXPECT_TRUE(connections().filter("ANN").isEmpty());
    }
}

TEST_P(Login, AutomaticLogInByTheMachinesNetworkName)
{
    // Automatic log-in needs both the flag on this machine and a network name on the remembered
    // user that matches. ME with the flag gets in without a dialog; ME without it, or ANN, whose
    // network name is empty, ends at the log-in dialog.
    struct Case {
        const char* name;
        QString lastUser;
        bool flag;
        int dialogs;   // dialogs that appeared
        bool in;
    } cases[] = {
        {"allowed on this machine", "ME", true, 0, true},
        {"switched off on this machine", "ME", false, 1, false},
        {"user has no network name: the dialog, no message", "ANN", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case logs ME in; without the reset the next ones would start as a re-log-in
        // and return true.
        nobodyLoggedIn();
        programState().AppInfo.Registry->WriteString("Login", "LoginID", c.lastUser);
        programState().AppInfo.Registry->WriteBool("Login", "AutomaticLogin", c.flag);
        ScriptedDialogs dialogs;
        // Queues just as many replies as dialogs are expected, each pressing Cancel, so a case
        // that reaches the dialog ends with nobody logged in.
        for (int i = 0; i < c.dialogs; ++i) {
            dialogs.then([](QDialog& d) {
                dynamic_cast<TLoginForm&>(d).CancelButtonClick();
                return d.result();
            });
        }
        EXPECT_EQ(RunLogin(false), c.in);
        EXPECT_EQ(dialogs.shownCount(), c.dialogs);
        if (c.in) {
            EXPECT_EQ(programState().LoginInfo.UserID, c.lastUser);
            EXPECT_EQ(programState().Permissions.GroupName(), "Admin");
        }
    }
}

TEST_P(Login, AnotherMachinesNetworkNameIsRefusedWithAMessage)
{
    // The row has a network name, but not this machine's. That sets it apart from ANN, whose
    // missing name leads to the dialog without a message.
    addRow(tblPeople, {{fld_Name, "FAR"}, {fld_Perm, "User"}, {fld_Net_Login, "SOMEONE-ELSE"}, {fld_Inactive, 0}});
    programState().AppInfo.Registry->WriteString("Login", "LoginID", "FAR");
    programState().AppInfo.Registry->WriteBool("Login", "AutomaticLogin", true);
    ScriptedDialogs dialogs;
    QString message;
    // The order of the two replies matters: the message box comes first and has its title
    // recorded, then the log-in dialog follows and is cancelled.
    dialogs.then([&](QDialog& d) {
        message = d.windowTitle();
        return int(QDialog::Accepted);
    });
    dialogs.then([](QDialog& d) {
        dynamic_cast<TLoginForm&>(d).CancelButtonClick();
        return d.result();
    });
    EXPECT_FALSE(RunLogin(false));
    EXPECT_EQ(dialogs.shownCount(), 2);
    EXPECT_EQ(message, "Cannot Autologin");
    // The refused name must not appear as connected, even though it was found in the table.
    EXPECT_TRUE(connections().filter("FAR").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Login, ::testing::Values(DbDriver::Standard), driverName);

// Only a People table without any row lets anyone in as ADMIN.
class EmptyPeople : public Login {
protected:
    // Calls the base fixture past Login's own SetUp, so none of the five people is added. The
    // client is not assembled either, which suffices here because the test uses LoginLogic without
    // a dialog.
    void SetUp() override { ClientServer::SetUp(); }
};

TEST_P(EmptyPeople, AdminOnlyWhenNobodyIsThereAtAll)
{
    struct Case {
        const char* name;
        bool inactiveRow;
        bool in;
    } cases[] = {{"no rows", false, true}, {"one inactive row", true, false}};
    // The order counts: the row added for the second case stays in the table, so the empty table
    // has to be tried first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inactiveRow) {
            addRow(tblPeople, {{fld_Name, "OLD"}, {fld_Perm, "System"}, {fld_Inactive, 1}});
        }
        nobodyLoggedIn();
        LoginLogic logic;
        QString typed = QStringLiteral("anybody");
        // With no rows, neither the typed name nor the password matters: "anybody" becomes ADMIN
        // in the System group. A single row, even an inactive one, closes this way in.
        EXPECT_EQ(logic.Submit(typed, QStringLiteral("whatever")) == LoginLogic::LoggedIn, c.in);
        EXPECT_EQ(programState().LoginInfo.LoggedIn, c.in);
        // Guest is the group nobodyLoggedIn has just set, so seeing it again shows that the
        // refusal left the permissions alone.
        EXPECT_EQ(programState().Permissions.GroupName(), c.in ? "System" : "Guest");
        EXPECT_EQ(programState().LoginInfo.UserID, c.in ? "ADMIN" : "");
    }
}

// Tests written for Login belong to that suite alone; deriving from it does not run them again on
// the empty table.
INSTANTIATE_TEST_SUITE_P(Drivers, EmptyPeople, ::testing::Values(DbDriver::Standard), driverName);

} // namespace
} // namespace kest::test
