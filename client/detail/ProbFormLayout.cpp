// The detail window's page details that its layouts do not give: the note
// tab row under the note memo, the Related grid's columns and row height,
// the focus marker of the editors, zoom, and the colours that follow the
// desktop's palette.

#include "ProbEditors.h"
#include "ProbForm.h"
#include "ProbLayout.h"

#include "client/app/FormPlacement.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/QuorFormSetup.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/FlatEdge.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorDBText.h"
#include "controls/tabs/ExtPageControl.h"
#include "controls/tabs/ExtTabControl.h"
#include "data/gui/ControlUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/WinColors.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace kest::detail;

namespace {

// The caption bevels of the Related page, in its panel at 100 %.
constexpr int RelatedFirstBevel = 65;
constexpr int RelatedSecondBevel = 360;

// A small arrow pointing at the focused editor; no theme has one.
QPixmap cursorPicture()
{
    QPixmap p(5, 8);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 0, 0));
    const QPoint points[] = {{0, 0}, {4, 4}, {0, 8}};
    painter.drawPolygon(points, 3);
    return p;
}

void setTextColour(QWidget* Control, const QColor& Colour)
{
    QPalette palette = Control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Colour);
        palette.setColor(group, QPalette::WindowText, Colour);
        palette.setColor(group, QPalette::ButtonText, Colour);
    }
    Control->setPalette(palette);
}

// Painted in button face: read-only, or its table cannot change.
bool paintedAsReadOnly(const QWidget* Control)
{
    if (IsControlReadOnly(Control)) {
        return true;
    }
    TField* field = GetControlField(const_cast<QWidget*>(Control));
    return field != nullptr && field->DataSet() != nullptr && !field->DataSet()->CanModify();
}

} // namespace

void TProbForm::buildPageExtras()
{
    CursorImage = new QLabel(LogPanel);
    CursorImage->setObjectName(QStringLiteral("CursorImage"));
    static_cast<QLabel*>(CursorImage)->setPixmap(cursorPicture());
    CursorImage->setFixedSize(5, 8);
    CursorImage->hide();
    Log_TITLE->SetCursorImage(CursorImage);
    Log_PRIORITY->SetCursorImage(CursorImage);

    TextMenu = new MyPopUpTextMenu(this);
    TextMenu->Table = &TabLog;
    for (QWidget* editor : std::initializer_list<QWidget*>{Log_TITLE, Log_PRIORITY, Log_DESCRIPT, Com_COMMENT,
                                                           Log_RESOLUTION}) {
        AttachTextMenu(editor, TextMenu);
    }

    // The note tabs lie over the space the note memo leaves below itself,
    // outside the panel's layout, so LayoutPages places them.
    QWidget* notePanel = Com_COMMENT->parentWidget();
    Comtab = new TExtTabControl(notePanel);
    Comtab->setObjectName(QStringLiteral("Comtab"));
    if (auto* l = qobject_cast<QVBoxLayout*>(notePanel->layout())) {
        l->setAlignment(Com_COMMENT, Qt::AlignTop);
    }
}

void TProbForm::LayoutPages()
{
    if (CursorImage) {
        CursorImage->setFixedSize(5, 8);
    }
    if (Comtab && Log_DESCRIPT) {
        const TNoteTabRow row = NoteTabRowLayout(Log_DESCRIPT->geometry(), QFontMetrics(Comtab->font()).height());
        Com_COMMENT->setMaximumHeight(std::max(row.Memo.height(), Com_COMMENT->minimumHeight()));
        Comtab->SetTabHeight(row.TabHeight);
        Comtab->setGeometry(row.TabRow);
        Comtab->raise();
    }
    if (auto* grid = findChild<QTableWidget*>(QStringLiteral("RelGrid"))) {
        // The rows are as high as the title editor (plus 2), at any zoom and
        // from creation on, so a restored zoom sizes them too.
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setDefaultSectionSize(Log_TITLE->sizeHint().height() + 2);
        const int zoom = FormInfo.ZoomPercent > 0 ? FormInfo.ZoomPercent : 100;
        const QList<int> widths = RelatedColumnWidths(grid->x(), grid->viewport()->width(),
                                                      Zoomed(RelatedFirstBevel, zoom),
                                                      Zoomed(RelatedSecondBevel, zoom));
        QHeaderView* header = grid->horizontalHeader();
        for (int i = 0; i < widths.size() && i < grid->columnCount(); ++i) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            header->resizeSection(i, widths[i]);
        }
        // The relation column takes the rest, also when the page is laid out
        // before its grid has its final width.
        if (grid->columnCount() == widths.size()) {
            header->setSectionResizeMode(widths.size() - 1, QHeaderView::Stretch);
        }
    }
}

void TProbForm::ZoomClick(QAction* Item)
{
    // The limits would hold the old size while the window scales.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ApplyZoom(*this, Item);
    FormResize();
    // A larger zoom grows the window from where it stands: it is brought
    // back onto the screen, never past its edges.
    ResizeFormOnScreen(*this, size());
    Notebook->update();
    kest::controls::HideCursorImage(CursorImage);
}

void TProbForm::ApplyColours()
{
    TSystemColours system;
    system.WindowText = kest::winColor(kest::clWindowText);
    system.Window = kest::winColor(kest::clWindow);
    system.ButtonFace = kest::winColor(kest::clBtnFace);
    system.ButtonText = kest::winColor(kest::clBtnText);
    const TDetailColours colours = DetailColours(system);

    QPalette id = log_ID->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        id.setColor(group, QPalette::Base, colours.IdBackground);
        id.setColor(group, QPalette::Window, colours.IdBackground);
        id.setColor(group, QPalette::Text, colours.IdText);
        id.setColor(group, QPalette::WindowText, colours.IdText);
    }
    log_ID->setPalette(id);
    log_ID->setAutoFillBackground(true);

    QList<QWidget*> editors;
    for (auto* e : findChildren<TKestDBEdit*>()) {
        editors.append(e);
    }
    for (auto* c : findChildren<TKestDBComboEdit*>()) {
        editors.append(c);
    }
    for (QWidget* e : editors) {
        setTextColour(e, paintedAsReadOnly(e) ? colours.ReadOnlyText : colours.EditorText);
    }
}

void TProbForm::TabbedMemosClick()
{
    if (!isVisible() || !Notebook->isVisible()) {
        return;
    }
    QWidget* page = Notebook->ActivePage();
    TKestDBMemo* memo = page == DescPage ? Log_DESCRIPT : page == NotesPage ? Com_COMMENT
                                                      : page == ResPage   ? Log_RESOLUTION
                                                                          : nullptr;
    if (memo != nullptr && memo->isEnabled()) {
        memo->setFocus();
    }
}
