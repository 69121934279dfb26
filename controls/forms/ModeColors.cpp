/*
 * Fills the shared control choices with both mode colour tables, picked by one depth test so that
 * they change together.
 */
#include "ModeColors.h"

#include "controls/bars/QuorStatus.h"

#include <QGuiApplication>
#include <QScreen>

void InitColorScheme(int BitsPerPixel)
{
    constexpr quint32 newColor = 0x00A2FFA2;
    constexpr quint32 workingColor = 0x00C6FFFF;
    const bool deep = BitsPerPixel > 8;
    const quint32 view = deep ? 0x00FFFFEE : 0x00FFFFDF;
    const quint32 edit = deep ? 0x00D5FFFF : 0x00C6FFFF;
    // Slots 0, 2, 3 and 5 are those of TModeColor; slots 1 and 4 repeat the colour before them or
    // beside them.
    controlChoices().ModeColors = {view, view, edit, newColor, newColor, workingColor};
    // View, Edit, New, Working and Refresh.
    controlChoices().StatusModeColors = {view, edit, newColor, workingColor, workingColor};
}

void InitColorScheme()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the depth counts as 32.
    InitColorScheme(screen != nullptr ? screen->depth() : 32);
}
