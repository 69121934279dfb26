/*
 * Applies one scroll bar policy to both directions of a list; hiding the bars leaves scrolling by
 * keyboard possible.
 */
#include "controls/edits/QuorListBox.h"

#include <QScrollBar>

TQuorListBox::TQuorListBox(QWidget* Parent) : TQuorFlatFrame(Parent) {}

void TQuorListBox::SetHideScrollbars(bool Value)
{
    hideScrollbars_ = Value;
    const Qt::ScrollBarPolicy policy = Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}
