// Times the detail view on large texts, from the command to the window
// painted with its document: View All of the open requests when one
// request's title is 1 MB (KEST_BENCH_TITLE_KB, 1024 by default; it is
// shown cut and its output holds it whole), View of a request whose
// description is that large (each in words, argument 0, and as one run
// without a blank, argument 1), and View of a request through a
// plain-text, an RTF and an HTML template of 100,000 lines
// (KEST_BENCH_TEMPLATE_LINES). Such texts come from outside the program
// (an upload, another tool), so they are written into the database file
// directly. The client runs on a server directory of five demo requests,
// headless; the "Large Report" question does not come up. Each run checks
// that the document holds the large text (or every template line) before
// its time counts. Run at several sizes to see how the time grows.

#include "client/app/ClientState.h"
#include "client/app/StartupConfig.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Seams.h"
#include "platform/sys/TimeZone.h"
#include "tests/support/ClientFixture.h"
#include "views/templates/PrintViewForm.h"

#include "controls/edits/QuorRichEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using kest::test::ClientFixture;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// A text of Bytes bytes, ending in a mark the check looks for: words of
// ordinary length, or (Unbroken) one run without a blank, as an encoded
// blob pasted in would be.
QString largeText(int Bytes, const QString& Mark, bool Unbroken)
{
    QString text;
    text.reserve(Bytes + Mark.size());
    const QString word = Unbroken ? QStringLiteral("x") : QStringLiteral("request ");
    while (text.size() + word.size() < Bytes) {
        text += word;
    }
    return text + Mark;
}

class Client {
public:
    Client() : client_(5)
    {
        client_.start();
        kest::setMessageBoxHandler([](const kest::MessageBoxRequest&) { return int(kest::IdOk); });
        programState().TemplateInfo = TemplateInfoType();
        view_.SetDatabaseName(LogDatabaseName);
        view_.SetTableName(tblLog);
        view_.SetActive(true);
    }
    ~Client() { view_.Close(); }

    // Field Field of request 3 := Text, written as another program would.
    void setRequestText(const QString& Field, const QString& Text)
    {
        view_.Close();
        TQuery update;
        update.SetDatabaseName(LogDatabaseName);
        update.SetSQL(QStringLiteral("UPDATE %1 SET %2 = :T WHERE %3 = 3").arg(tblLog, Field, fld_ID));
        update.ParamByName(QStringLiteral("T")).SetAsString(Text);
        update.ExecSQL();
        view_.SetActive(true);
    }
    // The print template the user has chosen := a file of the template folder.
    void useTemplate(const QString& Name, const QByteArray& Text)
    {
        QFile file(QDir(clientState().PrintTemplateDir).filePath(Name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Text) != Text.size()) {
            std::abort();
        }
        programState().TemplateInfo.PrintTemplate = Name;
    }
    void useDefaultTemplate() { programState().TemplateInfo = TemplateInfoType(); }

    // Shows the detail view (every record, or request 3) and waits for its
    // first rendering and paint; gives the milliseconds, the text shown and
    // the output (what Save writes).
    double show(bool All, QString& Shown, QString* Output = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        TPrintViewForm* form = ShowDetailView(view_, All ? QString() : QStringLiteral("3"), QString(), paShow, 1, {},
                                              QStringLiteral("Requests"));
        if (form == nullptr) {
            std::abort();
        }
        while (form->Timer->isActive()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        (void)form->grab();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // Without the places to break that the view gives long runs.
        Shown = (form->ShowsHtml() ? form->HTMLViewer->document()->toPlainText()
                                   : form->RichEdit1->document()->toPlainText())
                    .remove(QChar(0x200B));
        if (Output != nullptr) {
            *Output = form->OutputText();
        }
        delete form;
        return ms;
    }

private:
    ClientFixture client_;
    TFilterTable view_;
};

Client* client = nullptr;

void check(benchmark::State& state, bool ok, const char* what)
{
    if (!ok) {
        state.SkipWithError(what);
    }
}

void LargeTitle_ViewAll(benchmark::State& state)
{
    const QString mark = QStringLiteral("END-OF-TITLE");
    client->useDefaultTemplate();
    const QString title = largeText(envInt("KEST_BENCH_TITLE_KB", 1024) * 1024, mark, state.range(0) == 1);
    client->setRequestText(fld_Title, title);
    // The list and the request's detail show the title cut; the output
    // (saved, copied, mailed) holds it whole, twice.
    const QString cut = kest::CutText(title, kest::ShownValueLength);
    for (auto _ : state) {
        QString shown;
        QString output;
        state.SetIterationTime(client->show(true, shown, &output) / 1000);
        check(state, shown.count(cut) == 2 && !shown.contains(mark),
              "the title is not shown cut in the list and the request's detail");
        check(state, output.count(mark) == 2, "the output lacks the whole title");
    }
    client->setRequestText(fld_Title, QStringLiteral("A title"));
}

void LargeDescription_View(benchmark::State& state)
{
    const QString mark = QStringLiteral("END-OF-DESCRIPTION");
    client->useDefaultTemplate();
    client->setRequestText(fld_DESCRIPTION, largeText(envInt("KEST_BENCH_TITLE_KB", 1024) * 1024, mark, state.range(0) == 1));
    for (auto _ : state) {
        QString shown;
        state.SetIterationTime(client->show(false, shown) / 1000);
        check(state, shown.contains(mark), "the description is not shown");
    }
    client->setRequestText(fld_DESCRIPTION, QStringLiteral("A description"));
}

// Kind: 0 plain text, 1 RTF, 2 HTML; each line shows the request's ID.
void LargeTemplate_View(benchmark::State& state)
{
    const int lines = envInt("KEST_BENCH_TEMPLATE_LINES", 100000);
    const int kind = int(state.range(0));
    QByteArray text = kind == 1 ? "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n" : kind == 2 ? "<html><body>\n" : "";
    for (int i = 0; i < lines; ++i) {
        text += "Line " + QByteArray::number(i) + " of request [" + fld_ID.toUtf8() + "]" +
                (kind == 1 ? "\\par" : kind == 2 ? "<br>" : "") + '\n';
    }
    // The renderer leaves the last two lines (an HTML template's last three) to the document's end.
    text += kind == 1 ? "\n}\n" : kind == 2 ? "</body>\n</html>\n\n" : "\n\n";
    client->useTemplate(QStringLiteral("Large.") + (kind == 1 ? "rtf" : kind == 2 ? "htm" : "txt"), text);
    for (auto _ : state) {
        QString shown;
        state.SetIterationTime(client->show(false, shown) / 1000);
        if (shown.count(QStringLiteral(" of request 3")) != lines) {
            std::fprintf(stderr, "%d of %d: %s\n", int(shown.count(QStringLiteral(" of request 3"))), lines, qPrintable(shown.left(300)));
        }
        check(state, shown.count(QStringLiteral(" of request 3")) == lines, "not every template line is shown");
    }
    client->useDefaultTemplate();
}

} // namespace

BENCHMARK(LargeTitle_ViewAll)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LargeDescription_View)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LargeTemplate_View)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kest::settleTimeZone();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path() + QStringLiteral("/system"));
    benchmark::Initialize(&argc, argv);
    Client c;
    client = &c;
    benchmark::RunSpecifiedBenchmarks();
    client = nullptr;
    benchmark::Shutdown();
    return 0;
}
