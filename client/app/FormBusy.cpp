/*
 * Ties SetFormBusy and SetFormRefreshing to a scope: the destructor ends what the constructor
 * began, unless the window has been destroyed meanwhile.
 */
#include "FormBusy.h"

#include "EditUtil.h"
#include "controls/forms/QuorForm.h"

FormBusy::FormBusy(TQuorForm& Form, Kind What) : form_(&Form), kind_(What)
{
    if (kind_ == Busy) {
        SetFormBusy(Form, true);
    } else {
        SetFormRefreshing(Form, true);
    }
}

FormBusy::~FormBusy()
{
    if (form_.isNull()) {
        return;
    }
    if (kind_ == Busy) {
        SetFormBusy(*form_, false);
    } else {
        SetFormRefreshing(*form_, false);
    }
}
