#pragma once
// Colours stored as Windows colour numbers: $00BBGGRR (blue in the high
// byte, red in the low one), or a system colour $800000nn that stands for
// an element of the desktop's palette. Settings, view files and rules keep
// colours this way, so every reader converts through here.

#include <QColor>
#include <QtGlobal>

namespace kest {

// System colours the program names. Each is read from the application's
// palette when converted, so it follows the desktop's theme.
inline constexpr quint32 clScrollBar = 0x80000000;
inline constexpr quint32 clActiveCaption = 0x80000002;
inline constexpr quint32 clInactiveCaption = 0x80000003;
inline constexpr quint32 clWindow = 0x80000005;
inline constexpr quint32 clWindowText = 0x80000008;
inline constexpr quint32 clHighlight = 0x8000000D;
inline constexpr quint32 clHighlightText = 0x8000000E;
inline constexpr quint32 clBtnFace = 0x8000000F;
inline constexpr quint32 clBtnShadow = 0x80000010;
inline constexpr quint32 clGrayText = 0x80000011;
inline constexpr quint32 clBtnText = 0x80000012;
inline constexpr quint32 clInfoText = 0x80000017;
inline constexpr quint32 clInfoBk = 0x80000018;
// "No colour" and "the control's default colour".
inline constexpr quint32 clNone = 0x1FFFFFFF;
inline constexpr quint32 clDefault = 0x20000000;

// The colour a colour number stands for. A system colour (high byte $80,
// or $FF as later writers stored them) is taken from the application's
// palette; clNone, clDefault and unknown system colours give an invalid
// QColor. Any other number is read as $00BBGGRR, its high byte ignored.
QColor winColor(quint32 value);

// The colour number $00BBGGRR of a colour (alpha dropped); clNone for an
// invalid colour.
quint32 toWinColor(const QColor& color);

} // namespace kest
