/*
 * Swaps a control's tool tip for a base hint while remembering what it replaced.
 */
#include "KestHints.h"

#include <QWidget>

void TKestHints::SetBaseHint(QWidget& Control, const QString& Text)
{
    if (Text.isEmpty()) {
        return;
    }
    baseHint_ = Text;
    // Must run before setToolTip below: with tip A, setting B and then C still keeps A as the
    // default.
    if (!defaultRecorded_) {
        defaultHint_ = Control.toolTip().isEmpty() ? Text : Control.toolTip();
        defaultRecorded_ = true;
    }
    Control.setToolTip(Text);
}

QString TKestHints::GetDefaultHint(const QWidget& Control) const
{
    return defaultRecorded_ ? defaultHint_ : Control.toolTip();
}
