#pragma once
// The base hint and default hint of a data control. Windows set the field
// rule's hint as the base hint and later ask for the default hint to put
// the designed one back.

#include <QString>

class QWidget;

class TKestHints {
public:
    // Nothing for an empty Text. Otherwise Text becomes the base hint and
    // Control's tool tip; the first call records the default hint: the
    // tool tip Control had, or Text when it had none.
    void SetBaseHint(QWidget& Control, const QString& Text);
    // The recorded default hint, or Control's current tool tip when none was recorded.
    QString GetDefaultHint(const QWidget& Control) const;
    // The last base hint; empty when none was set.
    QString GetBaseHint() const { return baseHint_; }

private:
    QString baseHint_;
    QString defaultHint_;
    bool defaultRecorded_ = false;
};
