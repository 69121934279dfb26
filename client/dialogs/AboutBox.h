#pragma once
// The About box: the product panel of the program's splash window, lent to
// the box while it shows, above Contact Us, More Info and Close.

#include <QDialog>

class QFrame;
class QPushButton;
class QVBoxLayout;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    QFrame* Frame1 = nullptr;
    QWidget* DbInfoForm = nullptr;
    QWidget* DlgButtonPanel1 = nullptr;
    QPushButton* ContactBtn = nullptr;
    QPushButton* MoreInfoButton = nullptr;
    QPushButton* Closebutton = nullptr;
    // Set by More Info: System Information opens after the box has closed.
    bool MoreInfo = false;

    // Takes the splash window's product panel (when there is a splash window).
    void FormShow();
    // Gives the panel back to the splash window.
    void FormClose();
    void ClosebuttonClick();
    void MoreInfoButtonClick();
    // No help file is installed: the user is told so.
    void ContactBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    QVBoxLayout* infoLayout_ = nullptr;
    QWidget* borrowed_ = nullptr;
    QWidget* lender_ = nullptr;
    int lenderIndex_ = -1;
};

// Shows the box modally; System Information (the client's seam) follows
// when More Info closed it.
void ShowAbout();
