#include "WinColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <iterator>

namespace kest {

namespace {

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette entry that plays the part of each Windows system colour
// (COLOR_SCROLLBAR = 0 to COLOR_INFOBK = 24). Captions and borders have no
// palette entry of their own; the nearest one in meaning stands in.
constexpr SystemColor systemColors[] = {
    {QPalette::Active, QPalette::Button},            // scroll bar
    {QPalette::Active, QPalette::Window},            // desktop
    {QPalette::Active, QPalette::Highlight},         // active caption
    {QPalette::Inactive, QPalette::Highlight},       // inactive caption
    {QPalette::Active, QPalette::Window},            // menu
    {QPalette::Active, QPalette::Base},              // window (an editor's background)
    {QPalette::Active, QPalette::Shadow},            // window frame
    {QPalette::Active, QPalette::WindowText},        // menu text
    {QPalette::Active, QPalette::Text},              // window text
    {QPalette::Active, QPalette::HighlightedText},   // caption text
    {QPalette::Active, QPalette::Window},            // active border
    {QPalette::Active, QPalette::Window},            // inactive border
    {QPalette::Active, QPalette::Dark},              // application workspace
    {QPalette::Active, QPalette::Highlight},         // highlight
    {QPalette::Active, QPalette::HighlightedText},   // highlight text
    {QPalette::Active, QPalette::Button},            // button face
    {QPalette::Active, QPalette::Dark},              // button shadow
    {QPalette::Disabled, QPalette::Text},            // gray text
    {QPalette::Active, QPalette::ButtonText},        // button text
    {QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    {QPalette::Active, QPalette::Light},             // button highlight
    {QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 3-D light
    {QPalette::Active, QPalette::ToolTipText},       // tool-tip text
    {QPalette::Active, QPalette::ToolTipBase},       // tool-tip background
};

} // namespace

QColor winColor(quint32 value)
{
    if (value == clNone || value == clDefault) {
        return {};
    }
    const quint32 highByte = value >> 24;
    if (highByte == 0x80 || highByte == 0xFF) {
        const quint32 index = value & 0x00FFFFFF;
        if (index >= std::size(systemColors)) {
            return {};
        }
        const SystemColor& entry = systemColors[index];
        return QGuiApplication::palette().color(entry.group, entry.role);
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toWinColor(const QColor& color)
{
    if (!color.isValid()) {
        return clNone;
    }
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

} // namespace kest
