#include "controls/dialogs/QuorSavedlg.h"

#include "platform/ui/Dialogs.h"

#include <QLineEdit>

TQuorSavedlg::TQuorSavedlg(QWidget* Parent) : QFileDialog(Parent)
{
    // The dialog's own widgets, so the typed name can be reached.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    connect(this, &QFileDialog::filterSelected, this, [this] { FixExtension(); });
}

int TQuorSavedlg::FilterIndex() const
{
    const int index = nameFilters().indexOf(selectedNameFilter());
    return index < 0 ? 0 : index + 1;
}

void TQuorSavedlg::SetFilterIndex(int Value)
{
    if (Value >= 1 && Value <= nameFilters().size()) {
        selectNameFilter(nameFilters().at(Value - 1));
    }
}

QString TQuorSavedlg::CurrentExtension() const
{
    const int index = FilterIndex();
    return index >= 1 && index <= extensions_.size() ? extensions_.at(index - 1) : QString();
}

QString TQuorSavedlg::ChangeFileExt(const QString& Name, const QString& Extension)
{
    const int dot = Name.lastIndexOf(u'.');
    const int separator = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    const QString stem = dot > separator ? Name.left(dot) : Name;
    return stem + Extension;
}

void TQuorSavedlg::FixExtension()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!box) {
        return;
    }
    const QString text = box->text();
    if (!text.isEmpty()) {
        box->setText(ChangeFileExt(text, CurrentExtension()));
    }
}

bool TQuorSavedlg::Execute()
{
    return kest::execDialog(*this) == QDialog::Accepted;
}

QString TQuorSavedlg::FileName() const
{
    return selectedFiles().value(0);
}

void TQuorSavedlg::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    FixExtension();
}
