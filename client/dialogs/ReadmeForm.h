#pragma once
// The Read Me window: the release notes of the server directory
// (ReadMe.HTM), printable, with "Show this window again at startup".

#include "ReadmeNotice.h"

#include <QDialog>

class QCheckBox;
class QTextBrowser;

class TReadmeForm : public QDialog {
public:
    TReadmeForm(const TReadmeNotice& Notice, QWidget* parent = nullptr);
    // Loads the server directory's ReadMe.HTM; a failure shows
    // "Cannot load readme" with the reason and leaves the viewer empty.
    void LoadReadme();
    // The number to store as acknowledged now (see TReadmeNotice).
    std::optional<int> NumberToStore() const;

private:
    void print();

    TReadmeNotice notice_;
    QTextBrowser* viewer_;
    QCheckBox* showAgain_;
};

// Shows the Read Me window modally; with AtStartup only when the user has
// not acknowledged the current readme. Records the user's answer in the
// per-user settings ([Settings] ReadMe) when the window closes.
void ShowReadme(bool AtStartup);
