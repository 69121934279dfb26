#pragma once
// The data check box of the data windows: a TDBCheckBox with the base and
// default hints. Its TKestLabel toggles it (see TKestLabel::Click).

#include "controls/edits/KestHints.h"
#include "platform/dbui/DBCheckBox.h"

class TKestDBCheckBox : public TDBCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString BaseHint READ GetBaseHint WRITE SetBaseHint)
    Q_PROPERTY(QString DefaultHint READ GetDefaultHint)
public:
    explicit TKestDBCheckBox(QWidget* parent = nullptr) : TDBCheckBox(parent) {}

    void SetBaseHint(const QString& Text) { hints_.SetBaseHint(*this, Text); }
    QString GetBaseHint() const { return hints_.GetBaseHint(); }
    QString GetDefaultHint() const { return hints_.GetDefaultHint(*this); }

private:
    TKestHints hints_;
};
