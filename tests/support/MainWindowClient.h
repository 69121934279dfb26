#pragma once
// A client with its main window, as the program opens it after an
// automatic log-in: the shell on a new server directory, the data module,
// the log-in of TESTER (of the group given; PEER is a System user), and the
// window made on demand.
//
//     MainWindowClient client(QStringLiteral("User"), 12);
//     TPevForm& form = client.open();

#include "client/app/Login.h"
#include "client/app/WorkData.h"
#include "client/main/PevForm.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "tests/support/ClientFixture.h"

#include <memory>

namespace kest::test {

// People who may log in here: TESTER (of Group) logs in automatically.
inline void addPeople(ClientFixture& c, const QString& group)
{
    c.addPeople({{QStringLiteral("PEER"), QStringLiteral("System")}, {QStringLiteral("TESTER"), group}},
                QStringLiteral("TESTER"));
    kest::restoreDeclaredNames();
}

// A client with its main window: shell, data module, log-in, window.
class MainWindowClient {
public:
    explicit MainWindowClient(const QString& group = QStringLiteral("User"), int requests = 0,
                              ServerKind kind = ServerKind::Shared)
        : client_(requests, kind)
    {
        if (!client_.available()) {
            return;
        }
        addPeople(client_, group);
        client_.start();
        programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"),
                                                     QStringLiteral("TESTER"));
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
        // The welcome window is a start-up courtesy these cases do not look at.
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"), false);
        clientState().WorkData = std::make_unique<TWorkData>();
        loggedIn_ = RunLogin(false);
    }
    ~MainWindowClient()
    {
        form_.reset();
        clientState().WorkData.reset();
    }
    // False when the server kind asked for cannot be had here.
    bool available() const { return client_.available(); }
    bool loggedIn() const { return loggedIn_; }
    TPevForm& open()
    {
        form_ = std::make_unique<TPevForm>();
        return *form_;
    }
    TPevForm* form() const { return form_.get(); }
    ClientFixture& fixture() { return client_; }
    TSplashForm& shell() { return *client_.shell(); }

private:
    ClientFixture client_;
    std::unique_ptr<TPevForm> form_;
    bool loggedIn_ = false;
};

} // namespace kest::test
