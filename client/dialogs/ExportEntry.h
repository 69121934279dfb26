#pragma once
// Printing one memo field as plain, word-wrapped, fixed-pitch text under a
// title, on the program's printer.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class TField;

// Lines := Text cut into paragraphs at each line break (CR LF, CR or LF),
// each paragraph wrapped to Width (WrapLine); an empty paragraph gives one
// empty line.
void WrapBlob(const QString& Text, int Width, QStringList& Lines);
// Appends Paragraph cut into lines of at most Width characters: a longer
// rest ends after the last blank within its first Width characters (the
// blank stays at the line's end), or hard at Width when there is none.
void WrapLine(const QString& Paragraph, int Width, QStringList& Lines);

class TExportEntry : public QObject {
    Q_OBJECT
public:
    explicit TExportEntry(QObject* Owner = nullptr) : QObject(Owner) {}

    // Characters per printed line, the indent included.
    int MaxWidth = 70;
    // Fired after the title lines are queued, before the field's text.
    std::function<void(TExportEntry*)> BeforeClose;

    // The lines PrintMemo prints: Title, an empty line, then Text wrapped
    // to MaxWidth less the indent, each line after the three-blank indent.
    QStringList MemoLines(const QString& Title, const QString& Text);
    // Prints the field's text so on Printer, in 10-point fixed-pitch black,
    // with Title as the document's name; the busy cursor meanwhile. A
    // printer that cannot start or a failed page raises Exception.
    void PrintMemo(const QString& Title, const TField& Field, QPrinter& Printer);
};
