/*
 * Maps five style numbers and two switches, wide and lines, onto the side, style and sizes of the
 * base tab control, and fills its tabs from a list it doesn't own. SetStyle sets side and style
 * first, then the height, then the width, since the width depends on the first two. SyncTabs
 * matches the tabs to the list, and DrawTabText draws each caption with the geometry of
 * PlaceTabText. SaveStyle and LoadStyle keep the three choices in the settings.
 */
#include "controls/tabs/QuorTabControl.h"

#include "controls/tabs/ExtTabBar.h"
#include "controls/tabs/TabPropForm.h"
#include "data/settings/IniMemo.h"
#include "data/routines/QuorTabList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinColors.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
const QString StyleSection = QStringLiteral("Tabs.Style");
} // namespace

TQuorTabControl::TQuorTabControl(QWidget* Parent) : TExtTabControl(Parent) {}

TQuorTabControl::~TQuorTabControl() = default;

void TQuorTabControl::SetStyle(int Value)
{
    // Every style is available here (HasNewCommonControls); a number the
    // settings file made up is taken as top tabs.
    style_ = Value >= StyleTop && Value <= StyleButtons ? Value : StyleTop;
    switch (style_) {
    case StyleLeft:
    case StyleRight:
        SetTabStyle(tabStDefault);
        SetTabPosition(style_ == StyleLeft ? tabPosLeft : tabPosRight);
        // Only side and button tabs follow lines_. Top and bottom tabs pass false but leave lines_
        // as it is, so the choice takes effect again on returning to a side.
        UpdateTabHeight(lines_);
        break;
    case StyleBottom:
        SetTabStyle(tabStDefault);
        SetTabPosition(tabPosBottom);
        UpdateTabHeight(false);
        break;
    case StyleButtons:
        SetTabStyle(tabStButton);
        UpdateTabHeight(lines_);
        break;
    default:
        SetTabStyle(tabStDefault);
        SetTabPosition(tabPosTop);
        UpdateTabHeight(false);
        break;
    }
    // Has to come last: CalcTabWidth reads the style and side set above, and would otherwise size
    // the tabs for the previous placement.
    SetTabWidth(CalcTabWidth());
}

void TQuorTabControl::SetWide(bool Value)
{
    wide_ = Value;
    SetTabWidth(CalcTabWidth());
}

void TQuorTabControl::SetLines(bool Value)
{
    lines_ = Value;
    SetTabWordWrap(Value);
    UpdateTabHeight(lines_);
}

void TQuorTabControl::UpdateTabHeight(bool TwoLines)
{
    const int h = QFontMetrics(TabActiveFont(), this).boundingRect(QStringLiteral("XWQ")).height();
    // The 6 is added once, not per line: a text height of 16 gives 22 for one line and 38 for two.
    SetTabHeight(TwoLines ? 2 * h + 6 : h + 6);
}

int TQuorTabControl::CalcTabWidth() const
{
    // Button tabs sit at the top too but get a fixed width, so the style is tested along with the
    // side. If "W" is 11 wide, they and side tabs are 59 wide, or 114 when wide.
    if (TabStyle() == tabStDefault && (TabPosition() == tabPosTop || TabPosition() == tabPosBottom)) {
        return 0;
    }
    const int w = QFontMetrics(TabActiveFont(), this).horizontalAdvance(QLatin1Char('W'));
    return (wide_ ? 10 : 5) * w + 4;
}

int TQuorTabControl::TabColumns(int TabCount, int ClientHeight, int TabHeight)
{
    if (TabCount <= 0) {
        return 0;
    }
    // A tab height of 0 or less puts all tabs in one column, which also avoids dividing by zero.
    const int perColumn = TabHeight > 0 ? std::max(1, ClientHeight / TabHeight) : TabCount;
    // Rounds up so that a part-filled column counts. 10 tabs of height 30 in a height of 100 go 3
    // to a column: (10 + 2) / 3 = 4 columns.
    return (TabCount + perColumn - 1) / perColumn;
}

int TQuorTabControl::StripWidth() const
{
    if (!TExtTabLayout::IsVertical(TabPosition())) {
        return 12;
    }
    return TabColumns(TabCount(), height(), TabHeight()) * TabWidth() + 12;
}

QString TQuorTabControl::GetTabCaption(int Index) const
{
    // Without a list the caption is just the two blanks, which DrawTabText trims to nothing.
    const QString label = tabList_ != nullptr ? tabList_->GetTabLabel(Index) : QString();
    return QLatin1Char(' ') + label + QLatin1Char(' ');
}

void TQuorTabControl::UpdateTabCaption(int Index)
{
    if (Index < 0 || Index >= TabCount()) {
        return;
    }
    const QString caption = GetTabCaption(Index);
    if (Tabs().value(Index) != caption) {
        SetTabCaption(Index, caption);
    }
}

void TQuorTabControl::SyncTabs()
{
    const int wanted = tabList_ != nullptr ? tabList_->Count() : 0;
    // Surplus tabs go from the end so that the indexes of the remaining ones don't shift. With no
    // list, wanted is 0 and the strip is emptied.
    while (TabCount() > wanted) {
        DeleteTab(TabCount() - 1);
    }
    for (int i = 0; i < wanted; ++i) {
        if (i < TabCount()) {
            UpdateTabCaption(i);
        } else {
            AddTab(GetTabCaption(i));
        }
    }
}

void TQuorTabControl::SaveStyle(TIniMemo& Registry)
{
    Registry.WriteAll([&] {
        // SetStyle is the one place that changes style_, so the number written lies within 0..4.
        Registry.WriteInteger(StyleSection, QStringLiteral("Style"), style_);
        Registry.WriteBool(StyleSection, QStringLiteral("Lines"), lines_);
        Registry.WriteBool(StyleSection, QStringLiteral("Wide"), wide_);
    });
}

void TQuorTabControl::LoadStyle(TIniMemo& Registry)
{
    SetWide(Registry.ReadBool(StyleSection, QStringLiteral("Wide"), false));
    SetLines(Registry.ReadBool(StyleSection, QStringLiteral("Lines"), false));
    // Style goes last because SetLines sets the height from lines_ alone. With top tabs and Lines
    // on, SetStyle brings the height back to one line.
    SetStyle(Registry.ReadInteger(StyleSection, QStringLiteral("Style"), StyleTop));
}

void TQuorTabControl::ShowTabProperties()
{
    // The dialog changes the strip as the user clicks, so no result has to be read afterwards.
    TTabPropForm form(*this, window());
    kest::execDialog(form);
}

void TQuorTabControl::DrawTabText(QPainter& Canvas, const QRect& Rect, const QPoint& Offset, QPoint& OutPos,
                                  bool Disabled, int Alignment, const QString& Text)
{
    // Default tabs on a side ignore the offset passed in and start 4 pixels in.
    const QPoint offset =
        TabStyle() == tabStDefault && TExtTabLayout::IsVertical(TabPosition()) ? QPoint(4, 0) : Offset;
    // Trimming first matters for the wrap test: the blanks GetTabCaption adds would otherwise make
    // a one-word label count as wrappable.
    const QString text = Text.trimmed();
    const bool wrap = TabWordWrap() && lines_ && text.contains(QLatin1Char(' '));
    // No accelerator flag: an "&" in a label is drawn as it is.
    int flags = (wrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignTop;
    flags |= Alignment == taRightJustify ? Qt::AlignRight : Alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    // The same 2 pixel margin and offset that PlaceTabText applies, so the text is shortened to
    // the width it will really get. Change both together.
    QRect room = Rect.adjusted(2, 2, -2, -2);
    room.setLeft(room.left() + offset.x());
    room.setTop(room.top() + offset.y());
    const QString shown =
        wrap ? text : Canvas.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, room.width()));
    // The very tall rectangle lets wrapped text report its full height; PlaceTabText then caps it
    // to the tab, and the clip below cuts off the lines that don't fit.
    const QSize measured =
        Canvas.boundingRect(QRect(room.left(), room.top(), std::max(0, room.width()), 1 << 16), flags, shown).size();
    const QRect t = PlaceTabText(Rect, offset, measured, Alignment == taCenter, OutPos);
    Canvas.save();
    Canvas.setClipRect(t);
    // A light copy one pixel down and right under the grey text gives the embossed look. An
    // enabled tab is drawn in the pen the caller set.
    if (Disabled) {
        Canvas.setPen(palette().color(QPalette::Light));
        Canvas.drawText(t.translated(1, 1), flags, shown);
        Canvas.setPen(kest::winColor(kest::clGrayText));
    }
    Canvas.drawText(t, flags, shown);
    Canvas.restore();
}
