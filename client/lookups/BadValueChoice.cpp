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
    // A typed word holding a right-to-left override would turn the rest of
    // the question around with it.
    const QString value = kest::IsolatedText(value_);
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
