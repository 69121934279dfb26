#include "BadValueChoice.h"

#include "data/services/ShownText.h"

TBadValueChoice::TBadValueChoice(const QString& Value, const QString& FieldLabel, TLookupResult Kind, bool CanEdit)
    : value_(Value), fieldLabel_(FieldLabel), kind_(Kind), canEdit_(CanEdit), choice_(Kind)
{
}

QString TBadValueChoice::Caption() const
{
    return fieldLabel_ + (missing() ? QStringLiteral(" Not Found") : QStringLiteral(" Is Inactive"));
}

QString TBadValueChoice::Message() const
{
    // A word pasted with an invisible character in it reads like a known
    // one, and the refusal would seem to be of that one: every such
    // character is written out. A right-to-left override so written no
    // longer turns the rest of the question around either.
    const QString value = kest::MarkedText(value_);
    if (missing()) {
        return QStringLiteral("'") + value + QStringLiteral("' is not in the '") + fieldLabel_ +
               QStringLiteral("' list.");
    }
    return QStringLiteral("'") + value + QStringLiteral("' is inactive and can no longer be used in the '") +
           fieldLabel_ + QStringLiteral("' list.");
}

QString TBadValueChoice::FixCaption() const
{
    return missing() ? QStringLiteral("Quick Add") : QStringLiteral("Make Active");
}

void TBadValueChoice::ChooseFix()
{
    // A user who may not edit the table never sees the button; a click
    // that reaches here anyway chooses nothing.
    if (canEdit_) {
        choice_ = missing() ? lvQuickAdd : lvMakeActive;
    }
}

void TBadValueChoice::ChooseSetup()
{
    if (canEdit_) {
        choice_ = lvSetup;
    }
}
