/*
 * Offers the columns TCustWorkLogic allows and hands back the one picked. Each list entry carries
 * its zero-based column as item data, which is what the methods compare and return; the row number
 * is never used as a column. OK is enabled only while an entry is selected, and ChooseColumn runs
 * the form modally and turns a cancel into -1.
 */
#include "AddColForm.h"

#include "client/admin/CustWorkLogic.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorListBox.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A negative CurrentColumn means the field is being added. It selects the help context here and
// the wording of the title and label below.
TAddColForm::TAddColForm(const QString& FieldLabel, int CurrentColumn, QWidget* parent)
    : QDialog(parent), helpContext_(CurrentColumn < 0 ? 850 : 851)
{
    setObjectName(QStringLiteral("AddColForm"));
    const QString verb = CurrentColumn < 0 ? QStringLiteral("Add") : QStringLiteral("Move");
    setWindowTitle(FieldLabel + QStringLiteral(" - ") + verb);
    resize(295, 220);

    AddLabel = new QLabel(verb + QStringLiteral(" '") + FieldLabel + u'\'', this);
    AddLabel->setObjectName(QStringLiteral("AddLabel"));
    ListBox = new TQuorListBox(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    for (int column : TCustWorkLogic::ColumnChoices(CurrentColumn)) {
        // Shown counting from 1 but stored from 0: "Column 1" carries 0.
        auto* item = new QListWidgetItem(QStringLiteral("Column %1").arg(column + 1), ListBox);
        item->setData(Qt::UserRole, column);
    }
    // Nothing is selected at the start, so Enter cannot accept a column the user did not choose.
    ListBox->setCurrentRow(-1);
    ListBox->clearSelection();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKButton, CancelButton, HelpButton}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddLabel);
    layout->addWidget(ListBox);
    layout->addLayout(buttons);

    connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] { updateOK(); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click follows the same rule as the OK button, so the form is not accepted
        // without a selection.
        if (OKButton->isEnabled()) {
            accept();
        }
    });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowWhatsThisHelp(helpContext_); });
    // No selection signal has arrived yet, so the button's first state is set by hand.
    updateOK();
}

int TAddColForm::SelectedColumn() const
{
    const QList<QListWidgetItem*> selected = ListBox->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
}

bool TAddColForm::SelectColumn(int Column)
{
    for (int row = 0; row < ListBox->count(); ++row) {
        if (ListBox->item(row)->data(Qt::UserRole).toInt() == Column) {
            ListBox->setCurrentRow(row);
            // Selected explicitly as well as made current, because SelectedColumn reads the
            // selection and not the current row. The change of selection also enables OK through
            // updateOK.
            ListBox->item(row)->setSelected(true);
            return true;
        }
    }
    return false;
}

void TAddColForm::updateOK()
{
    OKButton->setEnabled(SelectedColumn() >= 0);
}

int ChooseColumn(const QString& FieldLabel, int LastColumn, int CurrentColumn)
{
    (void)LastColumn;  // the user picks every time: a preselected column invites a wrong Enter
    TAddColForm form(FieldLabel, CurrentColumn, QApplication::activeWindow());
    // The result is checked before the selection, since a cancelled form may still have an entry
    // selected.
    if (kest::execDialog(form) != QDialog::Accepted) {
        return -1;
    }
    return form.SelectedColumn();
}
