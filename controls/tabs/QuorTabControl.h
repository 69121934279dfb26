#pragma once
// The main window's tab strip: it shows the labels of a TQuorTabList, in
// one of five styles (top, left, right, bottom, buttons), with wide tabs
// and two-line labels on request, and keeps its style in the user's
// settings section "Tabs.Style".

#include "controls/tabs/ExtTabControl.h"

class TIniMemo;
class TQuorTabList;

class TQuorTabControl : public TExtTabControl {
    Q_OBJECT
public:
    // The stored style numbers, which are not TExtTabPosition's.
    enum StyleKind { StyleTop = 0, StyleLeft = 1, StyleRight = 2, StyleBottom = 3, StyleButtons = 4 };

    explicit TQuorTabControl(QWidget* Parent = nullptr);
    ~TQuorTabControl() override;

    int Style() const { return style_; }
    bool Wide() const { return wide_; }
    bool Lines() const { return lines_; }
    // The list whose labels the strip shows (not owned; may be none).
    TQuorTabList* TabList() const { return tabList_; }
    void SetTabList(TQuorTabList* Value) { tabList_ = Value; }

    // Places the tabs by style; a number outside 0..4 is taken as top. The
    // tab width follows (CalcTabWidth), and the tab height: one line for
    // top and bottom tabs, else two lines when Lines is set.
    void SetStyle(int Value);
    void SetWide(bool Value);
    void SetLines(bool Value);
    // TabHeight := the height of "XWQ" in the active tab font + 6, twice that height + 6 for two lines.
    void UpdateTabHeight(bool TwoLines);
    // 0 (automatic) for default tabs at the top or bottom; otherwise 5 (10
    // when wide) widths of "W" + 4.
    int CalcTabWidth() const;
    // The room the strip needs beside the grid: 12 for top and bottom tabs,
    // columns x TabWidth + 12 for tabs on a side.
    int StripWidth() const;
    // " " + the list's label + " ".
    QString GetTabCaption(int Index) const;
    // Sets the strip's caption of tab Index when it differs.
    void UpdateTabCaption(int Index);
    // Makes the strip's tabs those of the list: surplus tabs go from the
    // end, the others take the list's captions.
    void SyncTabs();

    // "Style", "Lines" and "Wide" of section "Tabs.Style".
    void SaveStyle(TIniMemo& Registry);
    // Reads them (defaults 0, off, off) and applies Wide, Lines, then Style.
    void LoadStyle(TIniMemo& Registry);
    // The "Tab Display Settings" dialog on this strip.
    void ShowTabProperties();

    // The columns of tabs on a side: every column holds as many tabs as
    // whole tabs fit into ClientHeight, and at least one, so a strip lower
    // than one tab still gives one column per tab.
    static int TabColumns(int TabCount, int ClientHeight, int TabHeight);

    // Labels are drawn as they are (no accelerators), trimmed of the
    // caption's blanks; they wrap at blanks only with Lines and word wrap
    // on, else an ellipsis cuts them.
    void DrawTabText(QPainter& Canvas, const QRect& Rect, const QPoint& Offset, QPoint& OutPos, bool Disabled,
                     int Alignment, const QString& Text) override;

private:
    TQuorTabList* tabList_ = nullptr;
    int style_ = StyleTop;
    bool wide_ = false;
    bool lines_ = false;
};
