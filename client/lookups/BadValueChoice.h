#pragma once
// What the "Bad Value" dialog offers for a refused lookup value: its
// caption, message and repair button, which buttons show, and the choice
// the user made. The dialog only shows it.
//
//     TBadValueChoice choice(Value, Label, lvNotInList, CanEditLookupTable(Table));
//     ...the repair button runs choice.ChooseFix()...; return choice.Choice();

#include "client/lookups/LookupResult.h"

#include <QString>

class TBadValueChoice {
public:
    // Kind: lvNotInList for a missing value, anything else counts as a
    // retired one. CanEdit: whether the user may edit the lookup table.
    TBadValueChoice(const QString& Value, const QString& FieldLabel, TLookupResult Kind, bool CanEdit);

    // The window caption, e.g. "Status Not Found" or "Status Is Inactive".
    QString Caption() const;
    // The message drawn beside the warning picture.
    QString Message() const;
    // "Quick Add" for a missing value, "Make Active" for a retired one.
    QString FixCaption() const;
    // The repair and "Setup" buttons show only to users who may edit the
    // table; "Cancel" and "Help" always.
    bool RepairsOffered() const { return canEdit_; }

    // The repair button: lvQuickAdd for a missing value, else lvMakeActive.
    void ChooseFix();
    // The "Setup" button: lvSetup.
    void ChooseSetup();
    // The answer: the Kind given until a button chose otherwise.
    TLookupResult Choice() const { return choice_; }

private:
    bool missing() const { return kind_ == lvNotInList; }

    QString value_;
    QString fieldLabel_;
    TLookupResult kind_;
    bool canEdit_;
    TLookupResult choice_;
};
