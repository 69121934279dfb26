#pragma once
// What the owner-drawn page control and tab strip share: colours and fonts
// for the active and the inactive tabs, pictures, hot tracking, tabs on any
// side, word-wrapped captions, per-tab hints and the drawing of every tab.
// The Qt tab bar keeps the tabs, their rectangles and hit testing; this
// class chooses the sizes and the font and does all drawing.

#include "controls/tabs/ExtGlyphs.h"
#include "controls/tabs/ExtTabLayout.h"
#include "platform/sys/Exceptions.h"

#include <QFont>
#include <QStringList>
#include <functional>

class QHelpEvent;
class QPainter;
class QRegion;
class QWidget;
class TExtTabBar;

// A tab index that no page carries.
class EExtPageInvalidCall : public Exception {
public:
    using Exception::Exception;
};

class TExtTabBase {
public:
    TExtTabBase(const TExtTabBase&) = delete;
    TExtTabBase& operator=(const TExtTabBase&) = delete;
    virtual ~TExtTabBase();

    // Background of the active tab (default the button face) and of the
    // inactive ones (default RGB(160, 160, 164)).
    QColor TabActiveColor() const { return activeColor_; }
    void SetTabActiveColor(const QColor& Value);
    QColor TabInactiveColor() const { return inactiveColor_; }
    void SetTabInactiveColor(const QColor& Value);
    // Caption fonts and their colours; the strip is sized for the wider font.
    const QFont& TabActiveFont() const { return activeFont_; }
    void SetTabActiveFont(const QFont& Value);
    const QFont& TabInactiveFont() const { return inactiveFont_; }
    void SetTabInactiveFont(const QFont& Value);
    QColor TabActiveFontColor() const { return activeFontColor_; }
    void SetTabActiveFontColor(const QColor& Value);
    QColor TabInactiveFontColor() const { return inactiveFontColor_; }
    void SetTabInactiveFontColor(const QColor& Value);
    // Pictures and hot tracking; edit their properties in place.
    TExtGlyphs& TabGlyphs() { return glyphs_; }
    TExtHottrack& Hottrack() { return hottrack_; }
    // Visual tab height and width on every side (0: sized by the caption).
    int TabHeight() const { return layout_.TabHeight(); }
    void SetTabHeight(int Value);
    int TabWidth() const { return layout_.TabWidth(); }
    void SetTabWidth(int Value);
    TExtTabPosition TabPosition() const { return layout_.TabPosition(); }
    void SetTabPosition(TExtTabPosition Value);
    // Button tabs exist only at the top.
    TExtTabStyle TabStyle() const { return layout_.TabStyle(); }
    void SetTabStyle(TExtTabStyle Value);
    bool TabWordWrap() const { return wordWrap_; }
    void SetTabWordWrap(bool Value);
    // Hint text per page index.
    const QStringList& TabHints() const { return hints_; }
    void SetTabHints(const QStringList& Value) { hints_ = Value; }
    // Whether the tabs show their hints; the control's own hint shows
    // away from the tabs.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value) { showHint_ = Value; }
    QString Hint() const;
    void SetHint(const QString& Value);
    // The page-area colour: the parent's until one is set.
    QColor Color() const;
    void SetColor(const QColor& Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    // Scales the tab sizes and both tab fonts by M / D.
    void ChangeScale(int M, int D);

    // The page that tab TabIndex (counted among the tabs shown) belongs to.
    // Throws EExtPageInvalidCall when no page carries that tab.
    virtual int GetPageIndexByTabIndex(int TabIndex) const = 0;

    // Fills a tab's rectangle with its background colour.
    virtual void PaintTabBackground(QPainter& Canvas, bool Active, const QRect& Rect);
    // Gives the strip the wider of the two tab fonts and repaints.
    virtual void UpdateTabFont();
    // Draws a caption in Rect at Offset (alignment taLeftJustify,
    // taRightJustify or taCenter), embossed when Disabled; OutPos := where
    // the picture goes.
    virtual void DrawTabText(QPainter& Canvas, const QRect& Rect, const QPoint& Offset, QPoint& OutPos, bool Disabled,
                             int Alignment, const QString& Text);
    // Holds all painting until the matching EndUpdate.
    virtual void BeginUpdate();
    // The default content of page Index's tab: caption and picture.
    virtual void DrawTab(QPainter& Canvas, int Index, const QRect& RectFg, TOwnerDrawState State);
    // Fills RectBg, then OnDrawTab when set, else DrawTab.
    virtual void DoDrawTab(QPainter& Canvas, int Index, bool Active, const QRect& RectFg, const QRect& RectBg,
                           TOwnerDrawState State);
    virtual void EndUpdate();
    // The page area filled with Color (control coordinates).
    virtual QRect CalcDisplayRect() const;
    // The tab (counted among the tabs shown) at Pos in control coordinates;
    // -1 for none.
    virtual int TabAtPos(const QPoint& Pos) const;
    // The rectangle of tab Index in control coordinates; empty when there
    // is no such tab.
    virtual QRect GetTabRect(int Index) const;
    // Repaints the tabs at once after the hot tab moved.
    virtual void RepaintTabs(int OldIndex, int NewIndex);

    // Whether painting is held by BeginUpdate.
    bool IsUpdating() const { return paintLock_ > 0; }

    // Events. Rectangles are in the painter's coordinates.
    std::function<void(QWidget* Control, QPainter& Canvas, int CurrPage, const QRect& RectBg)> OnDrawBkgndInside;
    std::function<void(QWidget* Control, QPainter& Canvas, const QRegion& RgnBg)> OnDrawBkgndOutside;
    std::function<void(QWidget* Control, QPainter& Canvas, int Index, bool ActiveTab, const QRect& RectFg,
                       const QRect& RectBg, TOwnerDrawState State)>
        OnDrawTab;
    // Asked for the width of tab Index along its caption line; TabWidth
    // comes in as the strip's own measure and may be changed.
    std::function<void(QWidget* Control, int Index, int& TabWidth)> OnMeasureTab;
    // Asked before the selection changes; told after it changed.
    std::function<void(bool& AllowChange)> OnChanging;
    std::function<void()> OnChange;

protected:
    TExtTabBase();
    // Called by the control's constructor once its strip exists.
    void AttachTabs(QWidget* Control, TExtTabBar* Bar);

    // What the two controls do differently.
    virtual int TabIndexOfItem(int Item) const = 0;   // the tab index of the strip's tab Item
    virtual QString PageCaption(int Page) const = 0;
    virtual bool IsPageEnabled(int Page) const = 0;
    // Selects the page as the user asked; false when refused.
    virtual bool SelectPage(int Page) = 0;
    // The display area in control coordinates, and the page shown in it.
    virtual QRect DisplayArea() const = 0;
    virtual int CurrentPage() const = 0;
    // Puts the strip on its side after a change of TabPosition.
    virtual void ApplyTabPosition() = 0;

    bool CanChange();
    void Change();
    // Paints the page area, the area around the tabs and the page frame.
    void PaintBackground(QPainter& Canvas);
    // The item size of the strip's tab Item: the visual TabWidth and
    // TabHeight, parts left at 0 sized by caption and picture.
    QSize TabItemSize(int Item) const;
    // Paints the strip's tab Item in PlatformRect (strip coordinates).
    void DrawItem(QPainter& Canvas, int Item, const QRect& PlatformRect);
    // Mouse over the strip (strip coordinates), leaving it, hint request.
    void StripMouseMove(const QPoint& Pos);
    void StripMouseLeave();
    bool StripHelpEvent(QHelpEvent* Event);
    // A press on the strip's tab Item; true when handled here.
    bool StripPress(int Item);
    // Alt + Key: the first tab whose caption carries that accelerator.
    bool StripAccelerator(QChar Key);

    // The control this is part of, and its strip (the control's Qt child).
    QWidget* control_ = nullptr;
    TExtTabBar* bar_ = nullptr;

private:
    friend class TExtTabBar;
    void ChooseTabFont();
    void Invalidate();
    void RelayoutTabs();

    TExtTabLayout layout_;
    TExtGlyphs glyphs_;
    TExtHottrack hottrack_;
    QColor activeColor_;
    QColor inactiveColor_;
    QColor color_;
    bool parentColor_ = true;
    QFont activeFont_;
    QFont inactiveFont_;
    QColor activeFontColor_;
    QColor inactiveFontColor_;
    QStringList hints_;
    QString designHint_;
    bool showHint_ = true;
    bool wordWrap_ = false;
    int hintTab_ = -1;
    int paintLock_ = 0;
};

// Whether left, right and bottom tabs may be offered: always, here.
bool HasNewCommonControls();
