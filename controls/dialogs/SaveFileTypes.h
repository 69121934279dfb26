#pragma once
// The file types a save dialog offers, and the file a typed name becomes
// under them: the written file's name always ends in the extension of what
// is written, so a name and its content never disagree.
//
//     const TSaveFileTypes types({"Charts (*.qkc)", "Bitmap Files (*.bmp)"}, {".qkc", ".bmp"});
//     types.Resolve("pie", 2);      // {"pie.bmp", 2}; "x.bmp" under type 1 gives {"x.bmp", 2}

#include <QList>
#include <QString>
#include <QStringList>

class TSaveFileTypes {
public:
    // Filters: one per type as the dialog shows it ("HTML Files (*.htm
    // *.html)", patterns may also be separated by ";"); the "*.ext" patterns
    // are the extensions the type owns. Extensions: the one each type gives
    // a name without any owned extension (".htm"), in the same order; a type
    // beyond the list or with an empty entry (All Files) gives none.
    TSaveFileTypes(const QStringList& Filters, const QStringList& Extensions);

    // A file to write and its type, counted from 1 (0: none).
    struct TChoice {
        QString FileName;
        int FilterIndex = 0;
        bool operator==(const TChoice&) const = default;
    };

    // What is written for the name Typed under the chosen type: an extension
    // that a type owns selects that type (the chosen one first) and the
    // name stays; any other name gets the chosen type's extension added. An
    // empty name stays empty.
    TChoice Resolve(const QString& Typed, int ChosenIndex) const;

    // The first type (from 1) that owns the name's extension, ignoring case;
    // 0 when none does.
    int TypeOwning(const QString& FileName) const;

private:
    bool owns(int Index, const QString& Extension) const;

    QList<QStringList> owned_;  // per type, lower case, without the dot
    QStringList extensions_;
};
