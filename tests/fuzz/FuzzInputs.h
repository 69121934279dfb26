#pragma once
// The program's readers of files that come from outside (view files of
// every kind, tab profiles, RTF documents, HTML mailed with its pictures),
// fed one input each as the program reads such a file: what the fuzzing
// programs run on every input they make, and what the regression test runs
// on every input that once broke a reader.
//
//     ReaderClient client;                      // once: a started client
//     readInput(Reader::Chart, bytes, client);  // per input

#include "tests/support/ClientFixture.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace kest::test::fuzz {

enum class Reader { List, Crosstab, Profile, Report, Chart, Rtf, Html };

// The reader's name, as the folders of inputs and the fuzzing programs
// are named ("list", "crosstab", ...).
QString readerName(Reader reader);
std::optional<Reader> readerNamed(const QString& name);

// A client started on a server directory of demo requests, whose windows
// open the view files; message boxes are answered OK and modal dialogs
// cancelled, and a halt or a program start aborts (no file may cause
// either). Lives as long as the inputs are read.
class ReaderClient {
public:
    ReaderClient();
    ~ReaderClient();
    ReaderClient(const ReaderClient&) = delete;
    ReaderClient& operator=(const ReaderClient&) = delete;

    // The client's folder (its server directory is inside), and a file of it.
    QString folder() const;
    QString file(const QString& name) const;

private:
    ClientFixture client_;
};

// Reads Input with Reader's reader as the program would read such a file,
// and shows what it read (the window painted, the document laid out, the
// message built). A reader's refusal of the input is an answer too; only
// a crash, a sanitizer's report or an escaping exception is a fault.
void readInput(Reader reader, const QByteArray& input, ReaderClient& client);

} // namespace kest::test::fuzz
