#pragma once
// The "Bad Value" dialog: tells the user that a lookup value is missing or
// retired and offers to add it ("Quick Add"), bring it back ("Make
// Active") or open the lookup-table editor on it ("Setup"). What it shows
// and what the buttons choose is TBadValueChoice's; the dialog draws it.

#include "client/lookups/BadValueChoice.h"

#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;
class TDlgButtonPanel;

class TBadValueForm : public QDialog {
    Q_OBJECT
public:
    TBadValueForm(const TBadValueChoice& Choice, int HelpContext, QWidget* parent = nullptr);
    ~TBadValueForm() override;

    QLabel* Image1 = nullptr;
    TDlgButtonPanel* DlgButtonPanel1 = nullptr;
    QPushButton* FixChoiceBtn = nullptr;
    QPushButton* ChoicesButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    const TBadValueChoice& Choice() const { return choice_; }
    QString MessageText() const { return choice_.Message(); }
    // Where the message is drawn (set by FormShow).
    QRect TextRect() const { return textRect_; }

    // Measures the message into TextRect and sizes the window to it.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int TextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;
    TBadValueChoice choice_;
    int helpContext_;
    QRect textRect_;
};

// Runs the dialog for Value of the field labelled FieldLabel, refused as
// Kind (lvNotInList or lvInactive) in the lookup table TableName; gives the
// user's choice (Kind when cancelled). When the dialog cannot be shown the
// message goes to a plain error box and the result is lvNotInList.
TLookupResult ShowBadValue(const QString& Value, const QString& FieldLabel, TLookupResult Kind, int HelpContext,
                           const QString& TableName);
