#pragma once
// A page control whose tabs are drawn by the program: separate colours and
// fonts for the active and inactive tabs, pictures, tabs on any side,
// button tabs, word-wrapped captions, per-tab hints, hot tracking and
// disabled pages drawn embossed. The detail window shows its pages in it.

#include "controls/tabs/ExtTabBase.h"

#include <QTabWidget>

class TExtPageControl : public QTabWidget, public TExtTabBase {
    Q_OBJECT
public:
    explicit TExtPageControl(QWidget* Parent = nullptr);
    ~TExtPageControl() override;

    // The page shown. Setting refuses the page already shown and a disabled
    // page; otherwise OnChanging may refuse, then the page shows and
    // OnChange fires. Null and pages of other controls are ignored.
    QWidget* ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget* Value);

    // Tab index (counted among the tabs shown) -> page index; pages whose
    // tab is hidden carry none.
    int GetPageIndexByTabIndex(int TabIndex) const override;
    // The tab index of a page; -1 when its tab is hidden.
    int PageTabIndex(int Page) const;
    // Sets the caption of tab Index when it differs: setting a tab's text
    // lays every tab out again, which a window that shows its counts on its
    // tabs after each save need not pay for unchanged captions.
    void SetTabCaption(int Index, const QString& Caption);

protected:
    int TabIndexOfItem(int Item) const override;
    QString PageCaption(int Page) const override;
    bool IsPageEnabled(int Page) const override;
    bool SelectPage(int Page) override;
    QRect DisplayArea() const override;
    int CurrentPage() const override;
    void ApplyTabPosition() override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
};
