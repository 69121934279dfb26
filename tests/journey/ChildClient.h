#pragma once
// The client in a child process (see ChildProcess.h): the program's
// application object and its start on a server directory that the test's
// own process made, with a user who logs in by himself.
//
//     KEST_TEST_CHILD(closesTheClient) {
//         ChildClient client(args.at(0), QStringLiteral("TESTER"));
//         if (client.main() == nullptr) { return 2; }
//         ...
//     }

#include "JourneyClient.h"

#include "client/app/KestApplication.h"
#include "client/app/SplashForm.h"

#include <QByteArray>
#include <QCoreApplication>
#include <vector>

namespace kest::test {

class ChildClient {
public:
    // Starts the program on ServerDir with User logged in; QtArguments go
    // to the application after the program's name (a platform, say).
    ChildClient(const QString& serverDir, const QString& user, const QList<QByteArray>& qtArguments = {})
        : arguments_(argumentsOf(qtArguments)), argv_(pointersTo(arguments_)), argc_(int(arguments_.size())),
          app_(argc_, argv_.data()), fixture_(attach(serverDir))
    {
        ClientFixture::logInAutomatically(user);
        shell_ = fixture_.startProgram();
    }
    ChildClient(const ChildClient&) = delete;
    ChildClient& operator=(const ChildClient&) = delete;

    TKestApplication& application() { return app_; }
    ClientFixture& fixture() { return fixture_; }
    // The shell, or none when the program ended instead of starting.
    TSplashForm* shell() const { return shell_; }
    // The main window, or none when it did not open.
    TPevForm* main() const { return qobject_cast<TPevForm*>(clientState().PevForm.data()); }

private:
    static std::vector<QByteArray> argumentsOf(const QList<QByteArray>& qtArguments)
    {
        std::vector<QByteArray> all{QByteArrayLiteral("Kest")};
        all.insert(all.end(), qtArguments.cbegin(), qtArguments.cend());
        return all;
    }
    static std::vector<char*> pointersTo(std::vector<QByteArray>& arguments)
    {
        std::vector<char*> pointers;
        for (QByteArray& a : arguments) {
            pointers.push_back(a.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }
    // Names the application as the program does (the settings' folder
    // follows the names), before the fixture attaches to ServerDir.
    static ClientFixture::Attach attach(const QString& serverDir)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
        QCoreApplication::setApplicationName(QStringLiteral("Kest"));
        return ClientFixture::Attach{serverDir};
    }

    std::vector<QByteArray> arguments_;
    std::vector<char*> argv_;
    int argc_;
    TKestApplication app_;
    ClientFixture fixture_;
    TSplashForm* shell_ = nullptr;
};

} // namespace kest::test
