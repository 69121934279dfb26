#pragma once
// The client updater's one window: a status line while TUpdateClient does
// the job. FormCreate runs the whole update and gives its outcome.

#include "UpdateClient.h"

#include <QWidget>

class QLabel;

class TUpdateClientForm : public QWidget {
public:
    explicit TUpdateClientForm(QWidget* parent = nullptr);

    // Shows the window and runs the update; the outcome is the exit code.
    TUpdateClient::Outcome FormCreate(const QStringList& Arguments);
    // Puts Text into the status line, shows it at once and holds it a second.
    void ShowStatus(const QString& Text);

    QLabel* StatusLabel = nullptr;

private:
    void pause(int milliseconds);

    TUpdateClient update_;
};
