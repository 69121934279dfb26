#pragma once
// The welcome window: a short introduction with a start on a new work
// request, the People editor and the help. One window at a time, modeless
// and above other windows; it frees itself when closed.

#include "client/app/ClientState.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;

// Reads IntroAtStartup from the per-user settings.
void ReadIntroSetting();

class TIntroForm : public QWidget {
    Q_OBJECT
public:
    explicit TIntroForm(QWidget* parent = nullptr);
    // Where the window goes when it opens over Owner: centred over it,
    // never left of or above the screen's origin.
    static QPoint CentredOver(const QRect& Owner, const QSize& Size);

    // What "New Work Request" opens (after the window left the top); the
    // button is off without it.
    void SetNewWorkRequest(std::function<void()> Open);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void leaveTop();

    QCheckBox* showCheck_;
    QWidget* workRequest_;
    std::function<void()> newWorkRequest_;
};

// Shows the single welcome window, centred over OwnerForm when it is not on
// the screen yet, its "New Work Request" opening NewWorkRequest (off when
// there is none: the user may not enter requests); returns it.
TIntroForm* ShowWelcome(QWidget* OwnerForm, std::function<void()> NewWorkRequest);
