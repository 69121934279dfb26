#pragma once
// The appearance of a combo's drop-down (colour, frame, cursor, font,
// width, rows, which side it opens on), and where on the screen it goes.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

class TCustomIncCombo;
class QWidget;

enum TDropDownAlignHorizontally { daLeft, daRight };
enum TDropDownAlignVertically { daTop, daBottom };

// Top-left corner of a drop-down of size DropDown for a combo whose frame
// is Combo (screen coordinates) on a screen whose usable area is Screen.
// Below the combo unless daTop finds room above, or a list below would
// leave the screen and fits above; left edges aligned unless the list would
// leave the screen on the right (daLeft), right edges unless that would put
// it off the left edge (daRight).
QPoint PlaceDropDown(const QRect& Combo, const QSize& DropDown, const QRect& Screen,
                     TDropDownAlignHorizontally AlignH, TDropDownAlignVertically AlignV);

class TDropDownOptions {
public:
    // Owned by Combo; applies itself to Combo's drop-down control.
    explicit TDropDownOptions(TCustomIncCombo* Combo);
    virtual ~TDropDownOptions() = default;
    TDropDownOptions(const TDropDownOptions&) = delete;
    TDropDownOptions& operator=(const TDropDownOptions&) = delete;

    TDropDownAlignHorizontally AlignHorizontally() const { return alignH_; }
    void SetAlignHorizontally(TDropDownAlignHorizontally v) { alignH_ = v; }
    TDropDownAlignVertically AlignVertically() const { return alignV_; }
    void SetAlignVertically(TDropDownAlignVertically v) { alignV_ = v; }
    QColor Color() const { return color_; }
    // Also switches ParentColor off.
    void SetColor(const QColor& c);
    int MaxRows() const { return maxRows_; }
    void SetMaxRows(int v) { maxRows_ = v; }
    bool Ctl3D() const { return ctl3D_; }
    // Also switches ParentCtl3D off.
    void SetCtl3D(bool v);
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape c);
    QFont Font() const { return font_; }
    // Also switches ParentFont off.
    void SetFont(const QFont& f);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool v);
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool v);
    // 0: the combo's drop-down width, taken while the drop-down has none
    // yet; -1: the combo's drop-down width every time; else this width.
    int Width() const { return width_; }
    void SetWidth(int v);

    // Applies every option to the drop-down (before each showing).
    virtual void ApplyOptions();
    // The combo's own setting changed: follow it where a Parent... option says so.
    void ComboColorChanged();
    void ComboCtl3DChanged();
    void ComboFontChanged();
    // Forgets the applied width, so a default width follows the combo's size.
    void ResetWidth() { appliedWidth_ = 0; }

protected:
    QWidget* dropDown() const;
    void applyColor();
    void applyCtl3D();
    void applyFont();
    void applyWidth();

    TCustomIncCombo* combo_;

private:
    TDropDownAlignHorizontally alignH_ = daLeft;
    TDropDownAlignVertically alignV_ = daBottom;
    QColor color_;
    int maxRows_ = 7;
    bool ctl3D_ = true;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    QFont font_;
    bool parentColor_ = false;
    bool parentCtl3D_ = true;
    bool parentFont_ = true;
    int width_ = 0;
    int appliedWidth_ = 0;
};

// The options of a list drop-down: also whether the entries are kept sorted.
class TListBoxOptions : public TDropDownOptions {
public:
    using TDropDownOptions::TDropDownOptions;
    bool Sorted() const { return sorted_; }
    // Switching it on sorts the combo's entries at once.
    void SetSorted(bool v);

private:
    bool sorted_ = false;
};
