#pragma once
// A strip of owner-drawn tabs without pages, the twin of TExtPageControl:
// a tab's index is its own, and a list of disabled tabs stands in for
// disabled pages. What the selected tab stands for goes in DisplayArea().

#include "controls/tabs/ExtTabBase.h"

#include <QSet>
#include <QWidget>

class QBoxLayout;

class TExtTabControl : public QWidget, public TExtTabBase {
    Q_OBJECT
public:
    explicit TExtTabControl(QWidget* Parent = nullptr);
    ~TExtTabControl() override;

    // The captions of the tabs.
    QStringList Tabs() const;
    int TabCount() const;
    void AddTab(const QString& Caption);
    void InsertTab(int Index, const QString& Caption);
    void DeleteTab(int Index);
    void SetTabCaption(int Index, const QString& Caption);

    // The selected tab (-1: none). Setting refuses the current tab, an index
    // beyond the last tab and a disabled tab; otherwise OnChanging may
    // refuse, then the tab is selected and OnChange fires.
    int TabIndex() const;
    void SetTabIndex(int Value);

    // Disabled tabs are drawn embossed and cannot be selected.
    bool IsTabEnabled(int Index) const { return !disabled_.contains(Index); }
    void SetTabEnabled(int Index, bool Enabled);

    // The area beside the tabs where the owner puts its content.
    QWidget* DisplayWidget() const { return display_; }

    int GetPageIndexByTabIndex(int TabIndex) const override;

protected:
    int TabIndexOfItem(int Item) const override { return Item; }
    QString PageCaption(int Page) const override;
    bool IsPageEnabled(int Page) const override { return IsTabEnabled(Page); }
    bool SelectPage(int Page) override;
    QRect DisplayArea() const override;
    int CurrentPage() const override { return TabIndex(); }
    void ApplyTabPosition() override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QBoxLayout* layout_;
    QWidget* display_;
    QSet<int> disabled_;
};
