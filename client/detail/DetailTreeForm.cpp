/*
 * Turns the flat, 1-based line list of tree_ into nested outline items and runs the commands on
 * the selected line. Each item carries its line number, which the handlers pass back to tree_ to
 * get an ID, a button rule or a delete target. Rebuild refills both tree_ and the outline, so
 * handlers take the IDs they need first and rebuild last. ShowProjectTree makes the single window
 * on demand and holds Building true around its rebuild, during which OutlineClick opens nothing.
 */
#include "DetailTreeForm.h"

#include "ProbForm.h"
#include "RelatedList.h"

#include "client/app/FormPlacement.h"
#include "client/app/ClientState.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/WorkData.h"
#include "controls/bars/SpeedBtn.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Role under which an item keeps its 1-based line; line i is entry i - 1 of Lines() and
// Statuses().
constexpr int LineRole = Qt::UserRole + 1;
const QString PlacementSection = QStringLiteral("ProjectView");

// Disables a window for as long as it lives.
class Disabled {
public:
    explicit Disabled(QWidget& w) : w_(&w) { w.setEnabled(false); }
    ~Disabled()
    {
        // The window is enabled whatever its state was before, so of two nested guards on one
        // window the inner one would already enable it.
        if (w_) {
            w_->setEnabled(true);
        }
    }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    // Guarded, because the window may be destroyed while this object lives; the destructor then
    // finds null.
    QPointer<QWidget> w_;
};

} // namespace

TDetailTreeForm::TDetailTreeForm(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("DetailTreeForm"));
    setWindowTitle(QStringLiteral("Project Tree"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("view-list-tree")));
    resize(535, 360);
    auto* layout = new QHBoxLayout(this);

    Outline = new QTreeWidget(this);
    Outline->setObjectName(QStringLiteral("Outline"));
    Outline->setColumnCount(2);
    Outline->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Status")});
    Outline->header()->setObjectName(QStringLiteral("Header"));
    // Otherwise the last column would stretch and ignore the 120 given to it below; the item
    // column takes the spare width instead.
    Outline->header()->setStretchLastSection(false);
    Outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    Outline->header()->resizeSection(1, 120);
    // A double click opens the request through GotoRelated, so it must not fold the branch as
    // well.
    Outline->setExpandsOnDoubleClick(false);
    Outline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Outline, 1);

    auto* buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    OpenButton =
        button(QStringLiteral("OpenButton"), QStringLiteral("Open"), QStringLiteral("Opens the current Work Request"));
    OpenButton->setDefault(true);
    AddRelButton = button(QStringLiteral("AddRelButton"), QStringLiteral("Add"), QStringLiteral("Add Relationship"));
    DelRelButton =
        button(QStringLiteral("DelRelButton"), QStringLiteral("Delete"), QStringLiteral("Delete Parent Relationship"));
    buttons->addStretch(1);
    CloseButton = button(QStringLiteral("CloseButton"), QStringLiteral("Close"), QString());
    HelpButton = button(QStringLiteral("HelpButton"), QStringLiteral("Help"), QString());
    layout->addLayout(buttons);

    connect(Outline, &QTreeWidget::itemClicked, this, [this] { OutlineClick(); });
    // Arrow keys move the current item without a click, so the buttons are refreshed from here
    // too.
    connect(Outline, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(Outline, &QTreeWidget::itemDoubleClicked, this, [this] { GotoRelated(); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { GotoRelated(); });
    connect(AddRelButton, &QPushButton::clicked, this, [this] { AddRelButtonClick(); });
    connect(DelRelButton, &QPushButton::clicked, this, [this] { DelRelButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(174); });
    TIniMemo* registry = programState().AppInfo.Registry.get();
    // Comes after the resize above, so that a stored placement can replace the default size.
    RestoreFormPlacement(*this, registry, PlacementSection, true);
}

TDetailTreeForm::~TDetailTreeForm()
{
    WriteSettingsOnClose(
        [this] { SaveFormPlacement(*this, programState().AppInfo.Registry.get(), PlacementSection, true); });
}

void TDetailTreeForm::Rebuild(int ID)
{
    Disabled off(*this);
    // The old items go before tree_ changes, since their line numbers mean nothing in the new
    // tree.
    Outline->clear();
    try {
        tree_.Rebuild(ID);
    } catch (const Exception& e) {
        setWindowTitle(QStringLiteral("Project Tree - ") + TProjectTree::WorkRequestName(ID));
        // The outline is empty here, so SelectedLine gives 0 and the buttons follow the rule for
        // no selection.
        UpdateButtons();
        ShowMsgBox(QStringLiteral("Project Tree"), e.Message, mtError, 0, mbOK);
        return;
    }
    // Each line hangs below the nearest line above it with a smaller level.
    QList<QTreeWidgetItem*> stack;
    for (int i = 1; i <= tree_.Lines().size(); ++i) {
        const int level = tree_.Level(i);
        while (!stack.isEmpty() && tree_.Level(stack.last()->data(0, LineRole).toInt()) >= level) {
            stack.removeLast();
        }
        auto* item = stack.isEmpty() ? new QTreeWidgetItem(Outline) : new QTreeWidgetItem(stack.last());
        item->setText(0, tree_.Lines().at(i - 1).trimmed());
        // value() gives an empty status when the list is shorter than the lines, where at() would
        // fail.
        item->setText(1, tree_.Statuses().value(i - 1));
        item->setData(0, LineRole, i);
        stack.append(item);
    }
    Outline->expandAll();
    SelectLine(tree_.SelectedIndex());
    // Selecting a line already refreshes the buttons through currentItemChanged; this call covers
    // a selected index that matches no item.
    UpdateButtons();
    setWindowTitle(QStringLiteral("Project Tree - ") + TProjectTree::WorkRequestName(ID));
}

int TDetailTreeForm::SelectedLine() const
{
    QTreeWidgetItem* item = Outline->currentItem();
    return item ? item->data(0, LineRole).toInt() : 0;
}

void TDetailTreeForm::SelectLine(int Index)
{
    // Line numbers are unique, so the first match ends the walk. An Index without an item leaves
    // the selection as it was.
    for (QTreeWidgetItemIterator it(Outline); *it; ++it) {
        if ((*it)->data(0, LineRole).toInt() == Index) {
            Outline->setCurrentItem(*it);
            return;
        }
    }
}

void TDetailTreeForm::UpdateButtons()
{
    // The rights are read at each call, so a change in them shows at the next refresh.
    const TProjectTree::TButtons b = tree_.UpdateButtons(SelectedLine(), programState().Permissions.Rights());
    OpenButton->setEnabled(b.Open);
    AddRelButton->setEnabled(b.Add);
    DelRelButton->setEnabled(b.Delete);
}

void TDetailTreeForm::OutlineClick()
{
    UpdateButtons();
    const int line = SelectedLine();
    if (Building || tree_.IsHeaderLine(line) || (tree_.PeersIndex() > 0 && line >= tree_.PeersIndex())
        || !clientState().ProbForm) {
        return;
    }
    const kest::TRequestRef clicked = kest::TRequestRef::fromIDText(tree_.LineID(line));
    ShowWorkRequest(nullptr, clicked, false);
    // The detail window follows the click; the tree follows it back.
    const int id = clicked.requestID();
    // Rebuilding for the request already shown would only repeat the work and unfold branches the
    // user has closed.
    if (id != tree_.CurrentID()) {
        Rebuild(id);
    }
}

void TDetailTreeForm::GotoRelated()
{
    const int line = SelectedLine();
    // Unlike OutlineClick, this takes peer lines as well and leaves the tree as it is.
    if (tree_.IsHeaderLine(line)) {
        return;
    }
    ShowWorkRequest(nullptr, kest::TRequestRef::fromIDText(tree_.LineID(line)), true);
}

void TDetailTreeForm::AddRelButtonClick()
{
    // Shortcuts and window messages reach the command too: the rule again.
    if (!tree_.UpdateButtons(SelectedLine(), programState().Permissions.Rights()).Add) {
        return;
    }
    // The relation is added to the request the tree was built for, not to the selected line, and
    // the same ID is rebuilt afterwards.
    const int id = tree_.CurrentID();
    {
        // The inner block ends this guard before Rebuild sets its own on the same window.
        Disabled off(*this);
        AddRelationTo(id);
    }
    Rebuild(id);
}

void TDetailTreeForm::DelRelButtonClick()
{
    const int line = SelectedLine();
    QString id;
    QString other;
    int kind = 0;
    // The rule is tested first; DeleteTarget then fills id, other and kind, which are used only
    // when it succeeds.
    if (!tree_.UpdateButtons(line, programState().Permissions.Rights()).Delete
        || !tree_.DeleteTarget(line, id, other, kind)) {
        return;
    }
    // Kept apart from id, because the relationship to delete may belong to another request than
    // the one the tree shows.
    const int current = tree_.CurrentID();
    {
        Disabled off(*this);
        clientState().WorkData->DeleteRelationship(id, other, kind);
    }
    Rebuild(current);
}

void ShowProjectTree(int ItemID, bool Show)
{
    if (!clientState().DetailTreeForm) {
        if (!Show) {
            return;
        }
        clientState().DetailTreeForm = new TDetailTreeForm;
        // A window without a parent: it goes (keeping its placement) when
        // the program ends its event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, clientState().DetailTreeForm,
                         [] { delete clientState().DetailTreeForm.data(); });
    }
    TDetailTreeForm& form = *clientState().DetailTreeForm;
    // A hidden window skips the rebuild, so its content may be out of date until the next call
    // with Show.
    if (!form.isVisible() && !Show) {
        return;
    }
    form.Building = true;
    // Done before show(), so a window that was hidden appears with its tree complete.
    form.Rebuild(ItemID);
    if (Show) {
        form.show();
        form.raise();
        form.activateWindow();
    }
    form.Building = false;
}
