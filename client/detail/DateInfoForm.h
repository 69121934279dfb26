#pragma once
// The date information popup of the detail window: days open, create,
// open, close and last-update dates of the request on screen. Users with
// the edit-tables right may correct the create, open and close dates; the
// popup refuses a date that does not read as one and a close date before
// the open date. Cancel puts the dates back.

#include "DateInfoLogic.h"

#include <QDialog>

class QPushButton;
class TDataSource;
class TKestDBEdit;
class TKestImage;
class TKestLabel;
class TSpeedBtn;

class TDateInfoForm : public QDialog {
    Q_OBJECT
public:
    // LogSource is the detail window's work-request source (not owned).
    explicit TDateInfoForm(TDataSource* LogSource, QWidget* parent = nullptr);
    ~TDateInfoForm() override;

    TKestDBEdit* DaysOpenEdit() const { return daysOpen_; }
    TKestDBEdit* CreateDateEdit() const { return createDate_; }
    TKestDBEdit* OpenDateEdit() const { return openDate_; }
    TKestDBEdit* CloseDateEdit() const { return closeDate_; }
    TKestDBEdit* LastUpdateEdit() const { return lastUpdate_; }
    TSpeedBtn* DateButton() const { return dateButton_; }
    const TDateInfoLogic& Logic() const { return logic_; }

    // The checks before closing: a refused date is shown in a message, gets
    // the focus, and the popup stays open. True when it closed.
    bool TryClose();
    // Puts the dates back and closes; a failure to put them back is
    // reported and the popup stays open.
    void CancelButtonClick();

    // Esc cancels as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    TKestDBEdit* addDateRow(const QString& editName, const QString& labelName, const QString& caption,
                            const QString& field, int top);

    TDataSource* logSource_;
    TDateInfoLogic logic_;
    TKestDBEdit* daysOpen_ = nullptr;
    TKestDBEdit* createDate_ = nullptr;
    TKestDBEdit* openDate_ = nullptr;
    TKestDBEdit* closeDate_ = nullptr;
    TKestDBEdit* lastUpdate_ = nullptr;
    TSpeedBtn* dateButton_ = nullptr;
    // Wide enough for the dates, and for the window's title to be read whole.
    int editWidth_ = 0;
    TKestImage* cursorImage_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    bool shown_ = false;
};

// Opens the popup modally with its right edge under Edit's right edge,
// just below Edit, on the request of LogSource; returns its result.
int ShowDateInfo(QWidget* Edit, TDataSource* LogSource);
