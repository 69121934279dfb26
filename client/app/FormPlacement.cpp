#include "FormPlacement.h"

#include "PlacementGeometry.h"
#include "controls/bars/ButtonPanel.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

std::optional<int> readOptionalInt(TIniMemo& registry, const QString& section, const QString& key)
{
    QString text;
    if (!registry.ReadValue(section, key, QString(), text)) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The per-user value, defaulting to the same key of the shared settings,
// defaulting to true, so an administrator can set it for everybody.
bool readBarSetting(TIniMemo* registry, const QString& section, const QString& key)
{
    const bool shared =
        programState().SystemSettings ? programState().SystemSettings->ReadBool(section, key, true) : true;
    return registry != nullptr ? registry->ReadBool(section, key, shared) : shared;
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.append(primary->availableGeometry());
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.append(screen->availableGeometry());
        }
    }
    return areas;
}

QRect areaOf(const QWidget& form)
{
    const QScreen* screen = form.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : form.geometry();
}

void applyLargeButtons(QWidget& form, TIniMemo* registry, const QString& section)
{
    auto* panel = form.findChild<TButtonPanel*>(QStringLiteral("ToolPanel"));
    if (panel == nullptr || panel->BigButtonMenuItem() == nullptr) {
        return;
    }
    const bool large = readBarSetting(registry, section, QStringLiteral("LargeButtons"));
    // The panel's own handler flips the item, so item and buttons end in
    // the stored state together.
    panel->BigButtonMenuItem()->setChecked(!large);
    panel->BigButtonMenuClick();
}

} // namespace

void RestoreFormPlacement(QWidget& Form, TIniMemo*& Registry, const QString& Section, bool WithSize)
{
    RestoreFormPlacementOn(Form, Registry, Section, WithSize, screenAreas());
}

void RestoreFormPlacementOn(QWidget& Form, TIniMemo*& Registry, const QString& Section, bool WithSize,
                            const QList<QRect>& Areas)
{
    using namespace kest::placement;
    Registry = programState().AppInfo.Registry.get();
    SavedPlacement saved;
    if (Registry != nullptr) {
        saved.Top = readOptionalInt(*Registry, Section, QStringLiteral("Top"));
        saved.Left = readOptionalInt(*Registry, Section, QStringLiteral("Left"));
        saved.Width = readOptionalInt(*Registry, Section, QStringLiteral("Width"));
        saved.Height = readOptionalInt(*Registry, Section, QStringLiteral("Height"));
    }
    const QRect area = AreaFor(Areas, saved, areaOf(Form));
    Form.setGeometry(RestoredBounds(area, Form.size(), saved, WithSize));
    // A window left maximized opens maximized, over the normal bounds it
    // returns to.
    if (WithSize && Registry != nullptr && Registry->ReadBool(Section, QStringLiteral("Maximized"), false)) {
        Form.setWindowState(Form.windowState() | Qt::WindowMaximized);
    }
    ApplyBarToggle(Form, Registry, Section, QStringLiteral("ToolPanel"), QStringLiteral("ToolBar1"));
    ApplyBarToggle(Form, Registry, Section, QStringLiteral("StatusPanel"), QStringLiteral("StatusBar1"));
    applyLargeButtons(Form, Registry, Section);
}

void SaveFormPlacement(QWidget& Form, TIniMemo* Registry, const QString& Section, bool WithSize)
{
    if (Registry == nullptr) {
        return;
    }
    Registry->WriteAll([&] {
        if (!Form.isMaximized()) {
            const QRect r = Form.geometry();
            Registry->WriteInteger(Section, QStringLiteral("Top"), r.top());
            Registry->WriteInteger(Section, QStringLiteral("Left"), r.left());
            if (WithSize) {
                Registry->WriteInteger(Section, QStringLiteral("Width"), r.width());
                Registry->WriteInteger(Section, QStringLiteral("Height"), r.height());
            }
        }
        if (WithSize) {
            Registry->WriteBool(Section, QStringLiteral("Maximized"), Form.isMaximized());
        }
        SaveBarToggle(Form, Registry, Section, QStringLiteral("ToolPanel"), QStringLiteral("ToolBar1"));
        SaveBarToggle(Form, Registry, Section, QStringLiteral("StatusPanel"), QStringLiteral("StatusBar1"));
        SaveBarToggle(Form, Registry, Section, QStringLiteral("LargeButtons"), QStringLiteral("LargeButtons1"));
    });
}

void ApplyBarToggle(QWidget& Form, TIniMemo* Registry, const QString& Section, const QString& ControlName,
                    const QString& MenuItemName)
{
    auto* item = Form.findChild<QAction*>(MenuItemName);
    auto* control = Form.findChild<QWidget*>(ControlName);
    if (item == nullptr || control == nullptr) {
        return;
    }
    const bool shown = readBarSetting(Registry, Section, ControlName);
    item->setCheckable(true);
    item->setChecked(shown);
    const bool wasShown = control->isVisibleTo(&Form);
    control->setVisible(shown);
    const bool fixedSize = Form.minimumSize() == Form.maximumSize();
    if (!shown && wasShown && fixedSize) {
        // A bar across the window takes height, a bar down its side width.
        const bool across = control->width() >= control->height();
        const QSize size = across ? QSize(Form.width(), Form.height() - control->height())
                                  : QSize(Form.width() - control->width(), Form.height());
        Form.setFixedSize(size);
    }
}

void SaveBarToggle(QWidget& Form, TIniMemo* Registry, const QString& Section, const QString& Key,
                   const QString& MenuItemName)
{
    auto* item = Form.findChild<QAction*>(MenuItemName);
    if (item == nullptr || Registry == nullptr) {
        return;
    }
    Registry->WriteBool(Section, Key, item->isChecked());
}

namespace {

// The window manager's frame around a window; none before it was framed.
QMargins frameOf(const QWidget& form)
{
    const QRect inside = form.geometry();
    const QRect outside = form.frameGeometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
            outside.bottom() - inside.bottom()};
}

// The available area less the window manager's frame around the window
// (known once the window was framed): where the window's inside may go.
QRect insideArea(const QWidget& form)
{
    return areaOf(form).marginsRemoved(frameOf(form));
}

} // namespace

void ShowFormOnScreen(QWidget& Form)
{
    if (Form.isMinimized()) {
        Form.showNormal();
    }
    if (!Form.isMaximized() && !Form.isFullScreen()) {
        Form.setGeometry(kest::placement::OnScreenBounds(insideArea(Form), Form.geometry()));
    }
    Form.show();
}

void ShowOverOwner(QWidget& Dialog, const QWidget* Owner)
{
    QMargins frame = frameOf(Dialog);
    if (frame.isNull() && Owner != nullptr) {
        frame = frameOf(*Owner);
    }
    // Qt leaves a window it placed itself unmarked, and a window never
    // shown stands at 0,0, its title bar above the screen: the first
    // showing places it here, which marks it, and later showings keep the
    // place the user left it at.
    const bool placed = Dialog.testAttribute(Qt::WA_Moved);
    const bool overOwner = !placed && Owner != nullptr;
    if (Dialog.isMinimized()) {
        Dialog.showNormal();
    }
    const auto bounds = [&] {
        // The layouts' pending requests first (a page change, a row shown),
        // so that the dialog has the size it shows with.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QLayout* layout = Dialog.layout()) {
            layout->activate();
        }
        if (overOwner) {
            return kest::placement::OverOwnerBounds(areaOf(*Owner).marginsRemoved(frame), Dialog.size(),
                                                    Owner->geometry());
        }
        return kest::placement::OnScreenBounds(areaOf(Dialog).marginsRemoved(frame), Dialog.geometry());
    };
    if (placed || overOwner) {
        Dialog.setGeometry(bounds());
    }
    Dialog.show();
    // Showing lays the dialog out, which may change its size: placed again
    // at the size it shows with.
    if (placed || overOwner) {
        const QRect fitted = bounds();
        if (fitted != Dialog.geometry()) {
            Dialog.setGeometry(fitted);
        }
    }
}

void ResizeFormOnScreen(QWidget& Form, const QSize& Size)
{
    if (Form.isMaximized() || Form.isFullScreen()) {
        return;
    }
    const QRect wanted(Form.geometry().topLeft(), Size);
    Form.setGeometry(kest::placement::OnScreenBounds(insideArea(Form), wanted));
}

void CentreFormOnScreen(QWidget& Form)
{
    if (Form.isMaximized() || Form.isFullScreen()) {
        return;
    }
    Form.setGeometry(kest::placement::RestoredBounds(insideArea(Form), Form.size(), {}, false));
}

void ShowFormCascaded(QWidget& Form)
{
    const int step = Form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Form) + 4;
    QList<QPoint> siblings;
    const char* className = Form.metaObject()->className();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &Form || (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)) {
            siblings.append(w->geometry().topLeft());
        }
    }
    if (Form.isMinimized()) {
        Form.showNormal();
    }
    if (!Form.isMaximized() && !Form.isFullScreen()) {
        Form.setGeometry(kest::placement::CascadedBounds(areaOf(Form), Form.geometry(), siblings, step));
    }
    Form.show();
}
