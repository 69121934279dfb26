#pragma once
// The tool bar of a window whose buttons sit where the window puts them:
// the bar itself, and a row that places captioned speed buttons on it left
// to right at even steps.
//
//     TToolRow tools(ToolPanel = NewToolPanel(client));
//     SaveButton = tools.Add(QStringLiteral("SaveButton"), QStringLiteral("Save"), glyph, QStringLiteral("Save|Saves..."));

#include <QPixmap>
#include <QString>

class QWidget;
class TButtonPanel;
class TSpeedBtn;

// A new tool bar on Parent (the Qt parent owns it), named "ToolPanel", for
// small buttons of 23 by 22 pixels; the window sets its height.
TButtonPanel* NewToolPanel(QWidget* Parent);

class TToolRow {
public:
    // Buttons go on Panel at height Top, the first at x = Left, each next
    // one Step pixels to the right of the one before.
    explicit TToolRow(TButtonPanel* Panel, int Top = 3, int Step = 26, int Left = 4);

    // A new speed button on the bar (the bar owns it) named Name, with
    // Caption for big-button mode and Glyph; Hint is "tool tip|status text".
    // HelpContext 0 leaves the button without help.
    TSpeedBtn* Add(const QString& Name, const QString& Caption, const QPixmap& Glyph, const QString& Hint,
                   int HelpContext = 0);
    // Leaves Pixels more room before the next button.
    void Skip(int Pixels) { x_ += Pixels; }

private:
    TButtonPanel* panel_;
    int top_;
    int step_;
    int x_;
};
