#include "QuorFormSetup.h"

#include "BarToggles.h"
#include "CommandTable.h"
#include "EditUtil.h"
#include "MenuUtil.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/QuorStatus.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/ModeColors.h"
#include "controls/forms/QuorForm.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/forms/QuorHints.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/WinColors.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <cmath>

namespace {

struct MenuHint {
    const char* name;
    const char* hint;
};

constexpr MenuHint StandardHints[] = {
    {"Edit1", "Cut, copy, or paste selection"},
    {"CopyTo1", "Copies all text to a file"},
    {"PasteFrom1", "Pastes the text from a file"},
    {"Window", "Activates specified window"},
    {"Help1", "Displays information about Kest"},
};

// A menu item's hint: the short part as its tool tip, the long part for
// the status bar.
void setActionHint(QAction& action, const QString& hint)
{
    action.setToolTip(GetShortHint(hint));
    action.setStatusTip(GetLongHint(hint));
}

QAction* findAction(QWidget& form, const QString& name)
{
    if (auto* action = form.findChild<QAction*>(name)) {
        return action;
    }
    // A menu stands for its own action.
    if (auto* menu = form.findChild<QMenu*>(name)) {
        return menu->menuAction();
    }
    return nullptr;
}

} // namespace

bool InitQuorForm(TQuorForm& Form, QWidget* FirstControl)
{
    FormInfoType& info = Form.FormInfo;
    info.FocusColor = kest::winColor(controlChoices().ModeColors[mcView]);
    info.ActiveEditColor = QColor();
    info.ZoomPercent = 100;
    if (auto* status = Form.findChild<TQuorStatus*>(QStringLiteral("StatusPanel"))) {
        Form.SetStatusBar(status);
    }
    info.ToolPanel = Form.findChild<QWidget*>(QStringLiteral("ToolPanel"));
    if (info.ToolPanel) {
        info.ToolPanel->setProperty(kest::forms::ShowHintProperty, controlChoices().ToolBarHints);
    }
    Form.SetShowHint(controlChoices().FieldHints);
    info.Registry = programState().AppInfo.Registry.get();
    info.ActiveEditControl = FirstControl;
    info.FirstControl = FirstControl;
    if (FirstControl != nullptr) {
        info.ActiveEditColor = GetControlColor(FirstControl);
    }
    for (const MenuHint& h : StandardHints) {
        if (QAction* action = findAction(Form, QLatin1String(h.name))) {
            setActionHint(*action, QLatin1String(h.hint));
        }
    }
    // The shared Edit and bar items carry the command table's hints, however the window made them.
    using kest::commands::Cmd;
    for (Cmd shared : {Cmd::Undo, Cmd::Cut, Cmd::Copy, Cmd::Paste, Cmd::SelectAll, Cmd::ToolBar, Cmd::StatusBar}) {
        const kest::commands::TCommand& c = kest::commands::Command(shared);
        if (QAction* action = findAction(Form, QLatin1String(c.Item))) {
            setActionHint(*action, QLatin1String(c.Hint));
        }
    }
    BindBarToggles(Form);
    SetupStandardMenus(Form);
    return true;
}

void UpdateActiveControl(TQuorForm& Form)
{
    QWidget* active = QApplication::focusWidget();
    if (!Form.isVisible() || active == nullptr || !Form.isAncestorOf(active)) {
        return;
    }
    TField* field = GetControlField(active);
    if (field == nullptr || field->DataSet() == nullptr) {
        return;
    }
    FormInfoType& info = Form.FormInfo;
    if (info.ActiveEditControl && info.ActiveEditControl != active) {
        SetControlEditColour(info.ActiveEditControl);
    }
    if (info.Rules != nullptr && info.DataSet != nullptr) {
        info.Rules->MarkConditionalFields(*info.DataSet);
    }
    info.ActiveEditColor = GetControlColor(active);
    const QColor buttonFace = kest::winColor(kest::clBtnFace);
    QColor colour = info.FocusColor;
    const auto* dbEdit = dynamic_cast<const TKestDBEdit*>(active);
    if (!field->DataSet()->CanModify()) {
        colour = buttonFace;
    } else if (dbEdit == nullptr || !dbEdit->WindowColor()) {
        if (IsControlReadOnly(active)) {
            colour = buttonFace;
        }
    }
    SetControlColor(active, colour);
    info.ActiveEditControl = active;
}

void FollowActiveControl(TQuorForm& Form)
{
    // Only the active window has the application's focus widget, so the
    // checks of UpdateActiveControl leave every other window alone.
    QObject::connect(qApp, &QApplication::focusChanged, &Form, [form = &Form](QWidget*, QWidget* now) {
        if (now != nullptr && form->isAncestorOf(now)) {
            UpdateActiveControl(*form);
        }
    });
}

void RadioCheckMenuItem(QAction* Item)
{
    if (Item == nullptr) {
        return;
    }
    for (QObject* owner : Item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            for (QAction* a : menu->actions()) {
                a->setChecked(false);
            }
        }
    }
    Item->setCheckable(true);
    Item->setChecked(true);
}

int ZoomItemPercent(const QString& Caption)
{
    QString text = Caption;
    text.remove(u'&');
    if (text.endsWith(u'%')) {
        text.chop(1);
    }
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    return ok && percent > 0 ? percent : 0;
}

void RestoreZoom(TQuorForm& Form, const QString& Section)
{
    const FormInfoType& info = Form.FormInfo;
    if (!info.ZoomMenu) {
        return;
    }
    const int stored = info.Registry != nullptr ? info.Registry->ReadInteger(Section, QStringLiteral("ZoomScale"), 100)
                                                : 100;
    for (QAction* item : info.ZoomMenu->actions()) {
        if (ZoomItemPercent(item->text()) == stored) {
            ApplyZoom(Form, item);
            return;
        }
    }
}

namespace {

// Bars keep their own size at every zoom; a field panel scales itself.
bool keepsItsSize(const QWidget* Control)
{
    for (const QWidget* w = Control; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const TButtonPanel*>(w) != nullptr || dynamic_cast<const TQuorStatus*>(w) != nullptr
            || qobject_cast<const TQuorFormPanel*>(w) != nullptr || qobject_cast<const QMenuBar*>(w) != nullptr) {
            return true;
        }
    }
    return false;
}

// What layouts cannot grow by themselves: a control given a fixed width or
// height takes it times Ratio, as everything on a zoomed window scales.
void scaleFixedSizes(QWidget& Form, double Ratio)
{
    for (QWidget* control : Form.findChildren<QWidget*>()) {
        if (control->isWindow() || keepsItsSize(control)) {
            continue;
        }
        const QSize least = control->minimumSize();
        const QSize most = control->maximumSize();
        if (least.width() == most.width() && most.width() > 0) {
            control->setFixedWidth(int(std::lround(most.width() * Ratio)));
        }
        if (least.height() == most.height() && most.height() > 0) {
            control->setFixedHeight(int(std::lround(most.height() * Ratio)));
        }
    }
}

} // namespace

void ApplyZoom(TQuorForm& Form, QAction* Item)
{
    if (Item == nullptr) {
        return;
    }
    RadioCheckMenuItem(Item);
    const int percent = ZoomItemPercent(Item->text());
    FormInfoType& info = Form.FormInfo;
    if (percent <= 0 || percent == info.ZoomPercent) {
        return;
    }
    const double ratio = double(percent) / double(info.ZoomPercent);
    scaleFixedSizes(Form, ratio);
    QFont font = Form.font();
    font.setPointSizeF(font.pointSizeF() * ratio);
    Form.setFont(font);
    const QPoint at = Form.pos();
    Form.resize(int(std::lround(Form.width() * ratio)), int(std::lround(Form.height() * ratio)));
    Form.move(at);
    info.ZoomPercent = percent;
    // Layouts follow the larger font by themselves; a field panel places
    // its editors by pixels and takes the zoom as a scale.
    for (TQuorFormPanel* panel : Form.findChildren<TQuorFormPanel*>()) {
        panel->SetZoom(percent);
    }
}

void SetTopMost(QWidget& Form, bool OnTop)
{
    Qt::WindowFlags flags = Form.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (flags == Form.windowFlags()) {
        return;
    }
    // Qt's setWindowFlags makes a shown window anew, which hides it: a
    // dialog that asks a question while it lowers itself would vanish. The
    // window system is told directly instead, so the window stays shown,
    // where it is, with its focus.
    QWindow* window = Form.windowHandle();
    if (Form.isVisible() && window != nullptr) {
        Form.overrideWindowFlags(flags);
        window->setFlags(flags);
        return;
    }
    // A hidden window keeps its place, but only a place it was given: a
    // window never placed stands at 0,0, and setting that would pin it
    // there with its title bar above the screen.
    const QRect at = Form.geometry();
    const bool placed = Form.testAttribute(Qt::WA_Moved);
    Form.setWindowFlags(flags);
    if (placed) {
        Form.setGeometry(at);
    } else {
        Form.resize(at.size());
    }
}

void CopyFieldLabels(TDataSet& Target, const TDataSet& Source)
{
    for (int i = 0; i < Source.FieldCount(); ++i) {
        const TField* from = Source.Fields(i);
        if (TField* to = Target.FindField(from->FieldName())) {
            to->SetDisplayLabel(from->DisplayLabel());
        }
    }
}

void RegisterFieldControl(TQuorForm& Form, QWidget* Control)
{
    FormInfoType& info = Form.FormInfo;
    if (!info.FieldControls) {
        info.FieldControls = std::make_unique<QList<QPair<QString, QPointer<QWidget>>>>();
    }
    TField* field = GetControlField(Control);
    if (field == nullptr) {
        return;
    }
    for (const auto& entry : *info.FieldControls) {
        if (entry.first.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    info.FieldControls->append({field->FieldName(), Control});
}
