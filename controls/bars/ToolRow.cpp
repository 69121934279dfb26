/*
 * Builds a tool panel and fills it with speed buttons from left to right, with x_ holding the
 * place of the next one.
 */
#include "ToolRow.h"

#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"

TButtonPanel* NewToolPanel(QWidget* Parent)
{
    auto* panel = new TButtonPanel(Parent);
    panel->setObjectName(QStringLiteral("ToolPanel"));
    panel->SetSmallWidth(23);
    panel->SetSmallHeight(22);
    return panel;
}

TToolRow::TToolRow(TButtonPanel* Panel, int Top, int Step, int Left) : panel_(Panel), top_(Top), step_(Step), x_(Left) {}

TSpeedBtn* TToolRow::Add(const QString& Name, const QString& Caption, const QPixmap& Glyph, const QString& Hint,
                         int HelpContext)
{
    auto* button = new TSpeedBtn(panel_);
    button->setObjectName(Name);
    button->SetButtonCaption(Caption);
    button->SetGlyph(Glyph);
    if (HelpContext != 0) {
        button->SetHelpContext(HelpContext);
    }
    // "Save|Saves the record" gives the tip "Save" and the status text "Saves the record"; without
    // a bar the status text is empty.
    button->setToolTip(Hint.section(u'|', 0, 0));
    button->setStatusTip(Hint.section(u'|', 1));
    button->move(x_, top_);
    // With the default start and step the buttons land at x = 4, 30 and 56.
    x_ += step_;
    return button;
}
