#include "FormKind.h"

#include <QVariant>
#include <QWidget>

namespace {

// A dynamic property keeps the mark on the window itself: no table to keep
// in step with windows that come and go.
constexpr const char* kindProperty = "kestFormKind";

} // namespace

namespace kest::forms {

void setFormKind(QWidget* Window, TFormKind Kind)
{
    if (Window != nullptr) {
        Window->setProperty(kindProperty, static_cast<int>(Kind));
    }
}

TFormKind formKind(const QWidget* Window)
{
    if (Window == nullptr) {
        return TFormKind::None;
    }
    const QVariant v = Window->property(kindProperty);
    return v.isValid() ? static_cast<TFormKind>(v.toInt()) : TFormKind::None;
}

bool isBaseWindow(const QWidget* Window)
{
    return formKind(Window) != TFormKind::None;
}

bool isCrosstabOrList(const QWidget* Window)
{
    const TFormKind kind = formKind(Window);
    return kind == TFormKind::Crosstab || kind == TFormKind::List;
}

} // namespace kest::forms
