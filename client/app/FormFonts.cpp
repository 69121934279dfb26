/*
 * Carries fonts and text colours between widgets and a settings section, and switches bold across
 * a window's editing controls. LoadControlFont and SaveControlFont wrap a widget's font and colour
 * in a TFontSetting and hand it to ReadRegistryFont and WriteRegistryFont, with the object name as
 * key prefix. Loading starts from the widget's present look, so a missing family or colour changes
 * nothing. ToggleFormBold takes its direction from the menu items, not from the fonts.
 */
#include "FormFonts.h"

#include "controls/grid/FilterDBGrid.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/WinColors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr int DefaultSize = 8;
constexpr int LargestSize = 64;

QString key(const QString& prefix, const char* name)
{
    return prefix + u'.' + QLatin1String(name);
}

bool isFontControl(const QWidget* c)
{
    return qobject_cast<const QTextEdit*>(c) != nullptr || qobject_cast<const QPlainTextEdit*>(c) != nullptr
           || qobject_cast<const QLineEdit*>(c) != nullptr || qobject_cast<const QAbstractItemView*>(c) != nullptr
           || dynamic_cast<const TFilterDBGrid*>(c) != nullptr;
}

// Combo boxes follow the bold toggle, but their fonts are neither loaded nor saved.
bool isEditingControl(const QWidget* c)
{
    return isFontControl(c) || qobject_cast<const QComboBox*>(c) != nullptr;
}

// The text colour role a control draws its contents in.
QPalette::ColorRole textRole(const QWidget* c)
{
    // Loading and saving both ask here, so a colour is stored from the same role it is later put
    // back into.
    return dynamic_cast<const TFilterDBGrid*>(c) != nullptr ? QPalette::WindowText : QPalette::Text;
}

// Restores the earlier setting instead of simply turning updates on, so a widget whose updates
// were already off stays that way.
class UpdatesHeld {
public:
    explicit UpdatesHeld(QWidget& w) : w_(w), was_(w.updatesEnabled()) { w_.setUpdatesEnabled(false); }
    ~UpdatesHeld() { w_.setUpdatesEnabled(was_); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    QWidget& w_;
    bool was_;
};

} // namespace

void ReadRegistryFont(TIniMemo* Registry, const QString& Section, TFontSetting& Font, const QString& Prefix)
{
    if (Registry == nullptr) {
        return;
    }
    Font.Font.setFamily(Registry->ReadString(Section, key(Prefix, "FontName"), Font.Font.family()));
    const int colour = Registry->ReadInteger(Section, key(Prefix, "FontColor"), int(kest::toWinColor(Font.Color)));
    // The colour is stored as a signed integer; the cast back to quint32 keeps its bits. A value
    // that gives no valid colour leaves Font.Color alone.
    const QColor read = kest::winColor(quint32(colour));
    if (read.isValid()) {
        Font.Color = read;
    }
    int size = Registry->ReadInteger(Section, key(Prefix, "FontSize"), DefaultSize);
    // 64 is kept, while 72 and 0 become 8. So does the -1 that QFont::pointSize returns for a font
    // sized in pixels.
    if (size > LargestSize || size <= 0) {
        size = DefaultSize;
    }
    Font.Font.setPointSize(size);
    Font.Font.setBold(Registry->ReadBool(Section, key(Prefix, "FontBold"), false));
    Font.Font.setItalic(Registry->ReadBool(Section, key(Prefix, "FontItalic"), false));
}

void WriteRegistryFont(TIniMemo* Registry, const QString& Section, const TFontSetting& Font, const QString& Prefix)
{
    if (Registry == nullptr) {
        return;
    }
    Registry->WriteAll([&] {
        Registry->WriteString(Section, key(Prefix, "FontName"), Font.Font.family());
        Registry->WriteInteger(Section, key(Prefix, "FontColor"), int(kest::toWinColor(Font.Color)));
        Registry->WriteInteger(Section, key(Prefix, "FontSize"), Font.Font.pointSize());
        Registry->WriteBool(Section, key(Prefix, "FontBold"), Font.Font.bold());
        Registry->WriteBool(Section, key(Prefix, "FontItalic"), Font.Font.italic());
    });
}

void ReadMemoFont(TIniMemo* Memo, const QString& Section, TFontSetting& Font, const QString& Prefix)
{
    ReadRegistryFont(Memo, Section, Font, Prefix);
}

void WriteMemoFont(TIniMemo* Memo, const QString& Section, const TFontSetting& Font, const QString& Prefix)
{
    WriteRegistryFont(Memo, Section, Font, Prefix);
}

void LoadControlFont(TIniMemo* Registry, const QString& Section, QWidget* Control)
{
    if (Registry == nullptr || Control == nullptr || !isFontControl(Control)) {
        return;
    }
    TFontSetting setting{Control->font(), Control->palette().color(textRole(Control))};
    ReadRegistryFont(Registry, Section, setting, Control->objectName());
    Control->setFont(setting.Font);
    // Only the text role of the copy is changed, so the control's other colours stay.
    QPalette palette = Control->palette();
    palette.setColor(textRole(Control), setting.Color);
    Control->setPalette(palette);
}

void SaveControlFont(TIniMemo* Registry, const QString& Section, QWidget* Control)
{
    if (Section.isEmpty() || Control == nullptr || Registry == nullptr || !isFontControl(Control)) {
        return;
    }
    try {
        WriteRegistryFont(Registry, Section, TFontSetting{Control->font(), Control->palette().color(textRole(Control))},
                          Control->objectName());
    } catch (const Exception& e) {
        // A font that could not be kept costs the user nothing else; the
        // trace still shows why.
        TraceLine(QStringLiteral("SaveControlFont"), QString::fromUtf8(e.what()));
    }
}

void SetMenuItemsChecked(const QList<QAction*>& Items, bool Checked)
{
    for (QAction* item : Items) {
        if (item != nullptr) {
            // A check mark needs a checkable action, so this comes before setChecked.
            item->setCheckable(true);
            item->setChecked(Checked);
        }
    }
}

void CheckBoldMenuItems(const QWidget* Control, const QList<QAction*>& Items)
{
    SetMenuItemsChecked(Items, Control != nullptr && Control->font().bold());
}

void ToggleFormBold(QWidget& Form, const QList<QAction*>& Items)
{
    // The first item speaks for the whole list, so nothing happens without it; null items further
    // on are merely skipped.
    if (Items.isEmpty() || Items.first() == nullptr) {
        return;
    }
    const bool bold = !Items.first()->isChecked();
    SetMenuItemsChecked(Items, bold);
    SetFormBold(Form, bold);
}

void SetFormBold(QWidget& Form, bool Bold)
{
    UpdatesHeld held(Form);
    // findChildren searches all levels, so controls on nested panels and tab pages are reached
    // too.
    for (QWidget* c : Form.findChildren<QWidget*>()) {
        if (isEditingControl(c)) {
            // Changing a copy of the control's own font keeps its family and size.
            QFont f = c->font();
            f.setBold(Bold);
            c->setFont(f);
        }
    }
}
