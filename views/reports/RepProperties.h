#pragma once
// The Report Properties dialog: margins, spacing, offsets, fonts, ruling
// and the page header and footer blocks of one report window. Modeless;
// Apply and OK check the values (TRepPropertiesLogic), store them into the
// report's settings and have the report redraw.

#include "ReportSettings.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TRepProperties : public QDialog {
    Q_OBJECT
public:
    explicit TRepProperties(QWidget* parent = nullptr);

    // Fills the dialog from Settings (kept), checked against the printer's
    // Metrics; shows it when Show. Report gets code 0 after an apply.
    void LoadRepProperties(QWidget* Report, TReportSettings* Settings, const TPageMetrics& Metrics, bool Show);
    // Checks, stores and tells the report; false (nothing stored) when a
    // value was refused.
    bool ApplyChanges();
    // Puts the token of Tag (0..7) at the caret of the header or footer
    // memo used last; the clipboard is not touched.
    void InsertToken(int Tag);

    QTabWidget* NoteBook = nullptr;
    // In the order of TRepPropertiesLogic::TEdit.
    std::array<QLineEdit*, 8> Edits{};
    QLabel* TitleText = nullptr;
    QLabel* LineText = nullptr;
    QRadioButton* HorzShow = nullptr;
    QRadioButton* HorzHide = nullptr;
    QRadioButton* VertShow = nullptr;
    QRadioButton* VertHide = nullptr;
    QRadioButton* HeaderLineShow = nullptr;
    QRadioButton* HeaderLineHide = nullptr;
    QRadioButton* OuterShow = nullptr;
    QRadioButton* OuterHide = nullptr;
    QWidget* HeaderLineRadio = nullptr;
    // HeaderLeft, HeaderCenter, HeaderRight, then the footer's three.
    std::array<QPlainTextEdit*, 6> Memos{};
    QPlainTextEdit* LastEditor = nullptr;
    std::array<QPushButton*, 8> TokenButtons{};
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* buildPage();
    QWidget* buildFonts();
    QWidget* buildLines();
    QWidget* buildBlocks(bool Header);
    void chooseFont(QLabel* Sample);
    void chooseMemoFont();
    void showInEditors();
    static void setMemoAlignment(QPlainTextEdit* Memo, int Alignment);
    void takeFromEditors();

    QPointer<QWidget> report_;
    TReportSettings* settings_ = nullptr;
    TPageMetrics metrics_;
};
