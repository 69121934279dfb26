#include "controls/dialogs/QuorSavedlg.h"

#include "platform/ui/Dialogs.h"

#include <QFileInfo>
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

TSaveFileTypes TQuorSavedlg::FileTypes() const
{
    return TSaveFileTypes(nameFilters(), extensions_);
}

bool TQuorSavedlg::resolveTypedName()
{
    const QString chosen = selectedFiles().value(0);
    auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (chosen.isEmpty() || box == nullptr || QFileInfo(chosen).isDir()) {
        return false;
    }
    const TSaveFileTypes::TChoice choice = FileTypes().Resolve(box->text(), FilterIndex());
    if (choice.FilterIndex != FilterIndex()) {
        SetFilterIndex(choice.FilterIndex);
    }
    // Taking another type may have changed the box's extension to that
    // type's first one: the resolved name is set after it, as typed.
    box->setText(choice.FileName);
    return true;
}

void TQuorSavedlg::accept()
{
    (void)resolveTypedName();
    QFileDialog::accept();
}

bool TQuorSavedlg::Execute()
{
    if (kest::execDialog(*this) != QDialog::Accepted) {
        return false;
    }
    // A scripted answer never ran accept: the name is resolved here as well
    // (a name resolved already stays as it is).
    return resolveTypedName();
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
