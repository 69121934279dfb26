/*
 * Builds and runs a modal dialog that edits one lookup table's labels and access level. The
 * constructor takes a snapshot of the cache's values into the logic object, fills the controls
 * from it and then connects them. From then on each edit runs EnableControls, which asks the logic
 * object what may be changed and whether OK is available. OK tests the values again, looks for a
 * label clash among the other cached tables, and only then writes to the cache and the shared
 * settings. Cancel leaves the cache untouched, because nothing is written before that point.
 */
#include "TablePropForm.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/bars/DlgButtonPanel.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/edits/QuorEdit.h"
#include "data/gui/ControlUtils.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QPushButton>

namespace {

// The layout is in fixed pixels with a margin of 24 on both sides: an edit is 357 - 48 = 309 wide,
// and the button panel starts at 415 - 45 = 370.
constexpr int FormWidth = 357;
constexpr int FormHeight = 415;
constexpr int HelpContext = 387;

// The order matters: an item's index is the access level itself, so 0 is User, 1 Admin and 2
// System. Reordering the items would change the meaning of stored levels.
const QStringList AccessItems = {QStringLiteral("User"), QStringLiteral("Admin"), QStringLiteral("System")};

// Places a caption at the left margin and ties it to its input, so that the letter after "&" in a
// caption moves the focus there. Callers pass a top 18 pixels above the input's, for example 58
// for the edit at 76.
QLabel* addLabel(QWidget* parent, const QString& caption, int top, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->move(24, top);
    label->setBuddy(buddy);
    return label;
}

QString firstUpper(const QString& name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

} // namespace

TTablePropForm::TTablePropForm(TQuorTableCache& Cache, QWidget* parent) : QDialog(parent), cache_(Cache)
{
    setObjectName(QStringLiteral("TablePropForm"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    setFont(font);
    resize(FormWidth, FormHeight);

    // These values are the baseline for "something has changed". They are copied once, so OK is
    // judged against what the dialog opened with.
    const TTableProps stored{cache_.GetTableLabel(), cache_.GetFieldLabel(), cache_.AccessLevel()};
    const TTableProps defaults{cache_.DefaultLabel(), cache_.DefaultFieldLabel(), 1};
    // Must exist before the first EnableControls call, which dereferences it without a check.
    logic_ = std::make_unique<TTablePropLogic>(cache_.Name(), stored, defaults, programState().Permissions.Rights());

    DispLabel = new QLabel(this);
    DispLabel->setObjectName(QStringLiteral("DispLabel"));
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(16);
    DispLabel->setFont(bold);
    DispLabel->setStyleSheet(QStringLiteral("color: navy"));
    DispLabel->setGeometry(24, 16, FormWidth - 48, 24);

    auto makeEdit = [this](const char* name, int top) {
        auto* edit = new TQuorEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(24, top, FormWidth - 48, 22);
        return edit;
    };
    TableNameEdit = makeEdit("TableNameEdit", 76);
    addLabel(this, QStringLiteral("Table Name:"), 58, TableNameEdit);
    TableEdit = makeEdit("TableEdit", 128);
    TableEdit->setMaxLength(40);
    addLabel(this, QStringLiteral("&Table Label:"), 110, TableEdit);
    FieldEdit = makeEdit("FieldEdit", 180);
    FieldEdit->setMaxLength(40);
    addLabel(this, QStringLiteral("&Field Label:"), 162, FieldEdit);

    auto* permission = new QLabel(QStringLiteral("Permission Required to Edit Records"), this);
    permission->move(24, 222);
    AccessEdit = new TQuorIncCombo(this);
    AccessEdit->setObjectName(QStringLiteral("AccessEdit"));
    AccessEdit->setGeometry(24, 262, 150, 22);
    addLabel(this, QStringLiteral("&Access Level:"), 244, AccessEdit);

    DefaultButton = new QPushButton(QStringLiteral("Default"), this);
    DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    DefaultButton->setGeometry(FormWidth - 124, 300, 100, 27);

    buttons_ = new TDlgButtonPanel(this);
    buttons_->setObjectName(QStringLiteral("DlgButtonPanel1"));
    buttons_->setGeometry(0, FormHeight - 45, FormWidth, 45);
    buttons_->SetButtonWidth(90);
    buttons_->SetButtonsAlign(CenterButtons);
    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, buttons_);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    OKButton = makeButton("OKButton", QStringLiteral("OK"));
    CancelButton = makeButton("CancelButton", QStringLiteral("Cancel"));
    HelpButton = makeButton("HelpButton", QStringLiteral("Help"));
    OKButton->setDefault(true);
    buttons_->ArrangeButtons();

    // Showing.
    DispLabel->setText(QStringLiteral("'") + stored.TableLabel + QStringLiteral("' Table"));
    setWindowTitle(stored.TableLabel + QStringLiteral(" - Table Properties"));
    TableNameEdit->setText(firstUpper(cache_.Name()));
    SetControlEditable(TableNameEdit, false);
    AccessEdit->SetItems(AccessItems);
    // The clamp keeps the index within the three items. A stored level of 5 is shown as System
    // (2), and since the logic object keeps the unclamped 5, the level then already counts as
    // changed.
    AccessEdit->SetItemIndex(std::clamp(stored.AccessLevel, 0, 2));
    TableEdit->setText(stored.TableLabel);
    FieldEdit->setText(stored.FieldLabel);

    // Connected only after the controls are filled, so the initial values do not trigger
    // EnableControls one by one. The explicit call below makes the first pass over the complete
    // set.
    connect(TableEdit, &QLineEdit::textChanged, this, [this] { EnableControls(); });
    connect(FieldEdit, &QLineEdit::textChanged, this, [this] { EnableControls(); });
    AccessEdit->OnChange = [this](TCustomIncCombo*) { EnableControls(); };
    connect(DefaultButton, &QPushButton::clicked, this, [this] { SetToDefaults(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(HelpContext); });
    // Has to precede the choice of focus, which depends on whether the table label ended up
    // read-only. If it did, as for the People table, the access level gets the focus instead.
    EnableControls();
    (TableEdit->isReadOnly() ? static_cast<QWidget*>(AccessEdit) : TableEdit)->setFocus();
}

TTablePropForm::~TTablePropForm() = default;

// Reads the texts as typed, without trimming, and takes the combo's index as the access level.
TTableProps TTablePropForm::Current() const
{
    return {TableEdit->text(), FieldEdit->text(), AccessEdit->ItemIndex()};
}

// Safe to repeat at any time, since it derives every state afresh from the logic object and the
// present inputs. The two label edits and Default share one condition, while the access level has
// its own, so a table with fixed labels can still have its level changed.
void TTablePropForm::EnableControls()
{
    const bool labels = logic_->LabelsEditable();
    SetControlEditable(TableEdit, labels);
    SetControlEditable(FieldEdit, labels);
    DefaultButton->setEnabled(labels);
    SetControlEditable(AccessEdit, logic_->AccessEditable());
    OKButton->setEnabled(logic_->OKEnabled(Current()));
}

void TTablePropForm::SetToDefaults()
{
    if (!logic_->LabelsEditable()) {
        return;
    }
    // Only the inputs change here; the cache keeps its values until OK, so Cancel still undoes
    // this.
    const TTableProps d = logic_->Defaults();
    TableEdit->setText(d.TableLabel);
    FieldEdit->setText(d.FieldLabel);
    AccessEdit->SetItemIndex(d.AccessLevel);
    // The text signals fire before the level is set, so this last call judges OK on all three
    // values together.
    EnableControls();
}

void TTablePropForm::OKButtonClick()
{
    // The enabling may be stale (Enter reaches the default button too).
    const TTableProps now = Current();
    if (!logic_->OKEnabled(now)) {
        return;
    }
    QList<TOtherTable> others;
    // Collects the other tables' names and labels afresh at each press, so the check sees their
    // present labels. Names without a cache are passed over, and so is the table being edited,
    // which is recognised by its address.
    for (const QString& name : LookupTables) {
        TQuorTableCache* other = sharedLookupCache() ? sharedLookupCache()->GetTableCache(name) : nullptr;
        if (other != nullptr && other != &cache_) {
            others.append({other->Name(), other->GetTableLabel()});
        }
    }
    // Tested before any setter runs, so a refused label leaves the cache as it was and the user
    // can correct the text in the open dialog.
    if (const auto clash = logic_->FindClash(now.TableLabel, others)) {
        ShowErrorBox(QStringLiteral("Duplicate Table Name"), TTablePropLogic::ClashText(*clash), 0);
        TableEdit->setFocus();
        return;
    }
    // The cache takes the new values first because saving is done by the cache itself. Without
    // system settings the values stay in the cache alone, and the dialog still closes with OK.
    cache_.SetAccessLevel(now.AccessLevel);
    cache_.SetDisplayType(0);
    cache_.SetLabel(now.TableLabel);
    cache_.SetFieldLabel(now.FieldLabel);
    if (programState().SystemSettings) {
        cache_.SaveTableSettings(*programState().SystemSettings);
    }
    accept();
}

bool ShowTableProperties(const QString& TableName)
{
    if (!sharedLookupCache()) {
        return false;
    }
    // The form holds a reference to this cache, not a copy, so the cache has to stay alive until
    // the dialog has closed.
    TQuorTableCache* cache = sharedLookupCache()->GetTableCache(TableName);
    if (cache == nullptr) {
        return false;
    }
    TTablePropForm form(*cache, QApplication::activeWindow());
    return kest::execDialog(form) == QDialog::Accepted;
}
