#pragma once
// The floating progress window of long searches. It appears only when the
// work outlasts half a second, moves its bar in 5 % steps and can offer a
// Cancel button that sets the caller's flag.

#include <QWidget>

class QProgressBar;
class QPushButton;
class QTimer;

class TProgressForm : public QWidget {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    ~TProgressForm() override;

    QProgressBar* Gauge = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* Timer = nullptr;

    // Starts a run of 0..Max. With a CancelFlag (not owned; it must outlive
    // the run) the flag is cleared and the Cancel button offered. The window
    // shows itself when the run is still going after 500 ms.
    void BeginProgress(const QString& Caption, bool* CancelFlag, int Max);
    // Moves the bar when Position reaches a new multiple of 5 %, and lets
    // pending events run then (so Cancel can be clicked).
    void SetProgress(int Position);
    // Ends the run: no window from now on, the default cursor back.
    void EndProgress();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TimerTimer();
    void CancelButtonClick();

    bool* cancelFlag_ = nullptr;
    int lastPercent_ = -1;
};
