#pragma once
// The change history of one work request as a document: the change rows of
// the change table read in the order they were written, each edit under a
// header with who made it and when, each changed field with its new value
// and its old value struck through, the differences inside long texts,
// note flags, relationships and attachments. Builds a QTextDocument; the
// window (TChangeInfoForm) only shows it.
//
//     TChangeDocument doc;
//     doc.Load(QStringLiteral("42"));  doc.Render(*richEdit->document());

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QTextDocument;
class TDataSet;
class TIniMemo;
class TTable;

// How a run of a value's text is drawn.
enum class ChangeStyle {
    Plain,
    Old,       // an old value: teal, struck through
    Marker,    // "<Added>", "<Cleared>", "<Deleted>" and note markers: navy
    Inserted,  // text inserted into a long text: blue, underlined
    Removed,   // text deleted from a long text: teal, struck through
};

struct ChangeRun {
    QString Text;
    ChangeStyle Style = ChangeStyle::Plain;
    bool operator==(const ChangeRun&) const = default;
};

// One change: the field's label and its value, one or more lines (a long
// text's excerpt may span several).
struct ChangeLine {
    QString Label;
    QList<QList<ChangeRun>> Lines;
    // The value's lines as plain text, joined by "\n".
    QString Text() const;
};

// The changes one user made within one minute, under one header.
struct ChangeEdit {
    QString User;
    QDateTime Time;   // to the minute
    QList<ChangeLine> Lines;
};

class TChangeDocument {
public:
    // Binds the field-definition tables to the work-request database
    // (LogDatabaseName); opens nothing yet.
    TChangeDocument();
    ~TChangeDocument();
    TChangeDocument(const TChangeDocument&) = delete;
    TChangeDocument& operator=(const TChangeDocument&) = delete;

    // Sets ItemID and ItemTitle (the request's title, "New Work Request"
    // when there is no such request) and forgets the edits.
    void SetItem(const QString& ItemID);
    // Reads every change row of ItemID in the order written and builds the
    // edits. An empty ItemID gives no edits. Database errors pass on.
    void Load();
    // The same, from one row's values (the writer's INI text).
    void AddChangeRow(const QString& User, const QDateTime& Time, const QString& ChangeInfo);

    QString ItemID() const { return itemID_; }
    QString ItemTitle() const { return itemTitle_; }
    // "Change History - " + ID + " " + title.
    QString Caption() const;
    const QList<ChangeEdit>& Edits() const { return edits_; }
    // The document as text: equal texts are equal documents, so the window
    // reloads only when this changes. Empty without edits.
    QString Signature() const;
    // Replaces Document's contents with the title and the edits; an empty
    // document without edits.
    void Render(QTextDocument& Document) const;

    // Whether Table.Field (any case) is never shown.
    bool IsHiddenField(const QString& Table, const QString& Field) const;

private:
    struct Reading;
    void renderEdits(Reading& r, const QString& section, TDataSet& table);
    void renderMemoChange(Reading& r, const QString& section, const QString& field, const QString& label,
                          const QString& oldField);
    ChangeEdit& editFor(const Reading& r);
    // The field that says what kind of attachment or relationship a row is;
    // empty for the work-request table.
    QString kindField(const TDataSet& table) const;
    bool isKindField(const TDataSet& table, const QString& field) const;
    QString changeLabel(const QString& field, TDataSet& table) const;
    void openTables();

    std::unique_ptr<TTable> tabLog_;
    std::unique_ptr<TTable> tabAttach_;
    std::unique_ptr<TTable> tabRelated_;
    QStringList hiddenFields_;
    QString itemID_;
    QString itemTitle_;
    QList<ChangeEdit> edits_;
    // Note ID -> note number, as the memo sections give them.
    QStringList noteNumbers_;
};

// A stored value's display text by field type: dates as short dates,
// date-times as date and time, small integers as "Checked" (1 and more) or
// nothing; anything else as it is.
QString ChangeValueText(const TDataSet* Table, const QString& Field, const QString& Value);
