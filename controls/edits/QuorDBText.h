#pragma once
// The plain data edit of the dialogs: a TDBEdit with the flat look.

#include "controls/edits/FlatEdit.h"
#include "platform/dbui/DBEdit.h"

class TQuorDBText : public TFlatEdit<TDBEdit> {
    Q_OBJECT
public:
    explicit TQuorDBText(QWidget* parent = nullptr) : TFlatEdit<TDBEdit>(parent) {}
};
