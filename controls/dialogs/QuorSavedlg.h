#pragma once
// A save dialog that keeps the typed file name's extension in step with the
// chosen file type: one extension per file type, in the order of the types.
// The name chosen is the file's whole name: an extension that a type owns
// picks that type, any other name gets the chosen type's extension (see
// TSaveFileTypes), so callers set no default suffix.

#include "controls/dialogs/SaveFileTypes.h"

#include <QFileDialog>
#include <QStringList>

class TQuorSavedlg : public QFileDialog {
    Q_OBJECT
public:
    explicit TQuorSavedlg(QWidget* Parent = nullptr);

    // One extension per file type (".csv"); assigning copies the list.
    const QStringList& FileExtensions() const { return extensions_; }
    void SetFileExtensions(const QStringList& Value) { extensions_ = Value; }
    // The chosen file type, counted from 1 (0 without file types); after
    // Execute, the type of the file chosen.
    int FilterIndex() const;
    void SetFilterIndex(int Value);
    // The extension of the chosen file type; empty when the type is beyond
    // FileExtensions.
    QString CurrentExtension() const;
    // Gives the name typed in the dialog the current extension; an empty
    // name stays empty. Runs when the dialog shows and when the file type
    // changes.
    void FixExtension();
    // The dialog's types with their extensions.
    TSaveFileTypes FileTypes() const;
    // Shows the dialog modally; true when the user chose a file. The typed
    // name is then resolved against the types: FileName and FilterIndex
    // give the file to write and its type.
    bool Execute();
    // The chosen file (empty before a choice).
    QString FileName() const;

    // Name with its extension (from the last "." after the last path
    // separator) replaced by Extension; an empty Extension removes it.
    static QString ChangeFileExt(const QString& Name, const QString& Extension);

    // Resolves the typed name first, so that the overwrite question asks
    // about the file that will be written.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Takes the resolved name and type; false when the typed name is a
    // folder (the dialog then opens it).
    bool resolveTypedName();

    QStringList extensions_;
};
