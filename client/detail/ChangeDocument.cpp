/*
 * Turns the stored change rows of one work request into a readable history of labelled lines made
 * of styled runs, grouped by user and truncated time. SetItem picks the request and opens the
 * tables whose field types and labels steer the wording; Load then reads the rows in change order
 * and gives each to AddChangeRow, which renders its sections one by one. Edits and note numbers
 * gather in members, and a later row may name a note met in an earlier one, so the order of rows
 * matters. Render and Signature only read the gathered edits.
 */
#include "ChangeDocument.h"

#include "data/gui/Rules.h"
#include "data/services/GeneralUtils.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QColor>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace {

const QString addedMarker = QStringLiteral("<Added>");
const QString clearedMarker = QStringLiteral("<Cleared>");
// Stands for a removed attachment or relationship, and above a numbered note whose whole text was
// deleted. A removed value of the request itself gets the cleared marker.
const QString deletedMarker = QStringLiteral("<Deleted>");

// One "field.1" / "field.2" pair of an edits section.
struct FieldChange {
    QString Field;
    QString Old;
    QString New;
    // The two flags tell a line that is absent from one whose value is empty.
    bool HasOld = false;
    bool HasNew = false;
};

// The changes of an edits section in order. A ".2" line right after the
// ".1" line of the same field belongs to it; lines of another form are
// skipped.
QList<FieldChange> readChanges(const QStringList& lines)
{
    QList<FieldChange> changes;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        QString value;
        SplitNameValue(lines[i], name, value);
        FieldChange c;
        if (name.endsWith(QStringLiteral(".1"))) {
            c.Field = name.chopped(2);
            c.Old = value;
            c.HasOld = true;
            // Looks one line ahead: "Title.1" then "Title.2" make one change and the second line
            // is skipped, while "Title.1" then "Status.2" make two.
            if (i + 1 < lines.size()) {
                QString nextName;
                QString nextValue;
                SplitNameValue(lines[i + 1], nextName, nextValue);
                if (nextName.compare(c.Field + QStringLiteral(".2"), Qt::CaseInsensitive) == 0) {
                    c.New = nextValue;
                    c.HasNew = true;
                    ++i;
                }
            }
        } else if (name.endsWith(QStringLiteral(".2"))) {
            // No old line came before it, so this is a value set without a known former one.
            c.Field = name.chopped(2);
            c.New = value;
            c.HasNew = true;
        } else {
            continue;
        }
        changes.append(c);
    }
    return changes;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The next number of an "Inf=" list; Default when its text is empty.
int nextInfoNumber(QStringList& items, int Default)
{
    if (items.isEmpty()) {
        return Default;
    }
    // Takes the item off the list, so the calls must follow the order of the list. "5,,x" gives 5
    // and then the default twice.
    const QString item = items.takeFirst().trimmed();
    bool ok = false;
    const int n = item.toInt(&ok);
    return ok ? n : Default;
}

QList<ChangeRun> plain(const QString& text)
{
    return {ChangeRun{text, ChangeStyle::Plain}};
}

// The marker of a note flag or discussion: added to or cleared from a note,
// with the note's number when it is known.
QList<ChangeRun> noteMarker(const QString& newValue, const QString& oldValue, const QStringList& noteNumbers)
{
    QString text;
    // The value is a note ID, and "0" means no note. With "57=3" in the list, a new "57" gives
    // "<Added to Note 3>", and "0" after an old "57" gives "<Cleared from Note 3>". An ID not in
    // the list gives the bare marker.
    if (newValue != QLatin1String("0")) {
        text = QStringLiteral("<Added");
        const QString number = noteNumbers.isEmpty() ? QString() : [&] {
            for (const QString& line : noteNumbers) {
                if (line.section(u'=', 0, 0) == newValue) {
                    return line.section(u'=', 1);
                }
            }
            return QString();
        }();
        if (!number.isEmpty()) {
            text += QStringLiteral(" to Note ") + number;
        }
    } else {
        text = QStringLiteral("<Cleared");
        for (const QString& line : noteNumbers) {
            if (line.section(u'=', 0, 0) == oldValue) {
                text += QStringLiteral(" from Note ") + line.section(u'=', 1);
                break;
            }
        }
    }
    return {ChangeRun{text + QLatin1Char('>'), ChangeStyle::Marker}};
}

QString shortDateText(const QDateTime& value)
{
    return QLocale().toString(value.date(), kest::systemDateFormat());
}

void appendRuns(QTextCursor& cursor, const QList<ChangeRun>& runs, const QTextCharFormat& base)
{
    for (const ChangeRun& run : runs) {
        // Each run starts again from the base format, so a strike-out or underline does not run on
        // into the next one.
        QTextCharFormat f = base;
        switch (run.Style) {
        case ChangeStyle::Plain:
            break;
        case ChangeStyle::Old:
        case ChangeStyle::Removed:
            f.setForeground(QColor(0, 128, 128));
            f.setFontStrikeOut(true);
            break;
        case ChangeStyle::Marker:
            f.setForeground(QColor(0, 0, 128));
            break;
        case ChangeStyle::Inserted:
            f.setForeground(QColor(0, 0, 255));
            f.setFontUnderline(true);
            break;
        }
        cursor.insertText(run.Text, f);
    }
}

} // namespace

QString ChangeLine::Text() const
{
    QStringList out;
    for (const QList<ChangeRun>& line : Lines) {
        QString text;
        // Styles are dropped here and the label is left out; only the value's text is joined.
        for (const ChangeRun& run : line) {
            text += run.Text;
        }
        out.append(text);
    }
    return out.join(QLatin1Char('\n'));
}

QString ChangeValueText(const TDataSet* Table, const QString& Field, const QString& Value)
{
    // Without a table, or for a field the table does not have, the stored text is shown as it is.
    const TField* f = Table ? Table->FindField(Field) : nullptr;
    if (f == nullptr || Value.isEmpty()) {
        return Value;
    }
    switch (f->DataType()) {
    case ftDate: {
        const QDateTime value = TextToDateTime(Value);
        // A date that cannot be read is shown as stored, so nothing is lost from the history.
        return value.isValid() ? shortDateText(value) : Value;
    }
    case ftDateTime: {
        QString text;
        FormatDateTimeText(Value, true, text);
        return text;
    }
    case ftSmallint:
        // 1 or more shows as "Checked"; 0 or text that is no number gives an empty text, which
        // renderEdits takes as no value. A change from 1 to 0 in the request thus reads
        // "<Cleared>" with "Checked" struck through.
        return kest::textToIntDef(Value, 0) >= 1 ? QStringLiteral("Checked") : QString();
    default:
        return Value;
    }
}

// What one change row is read with.
struct TChangeDocument::Reading {
    QString User;
    QDateTime Time;
    TIniMemo Info;
    // Must be set before a section is rendered, as the hidden fields are looked up under it.
    QString TableName;   // of the table whose fields are rendered
};

TChangeDocument::TChangeDocument()
    : tabLog_(std::make_unique<TTable>()), tabAttach_(std::make_unique<TTable>()),
      tabRelated_(std::make_unique<TTable>())
{
    const std::pair<TTable*, QString> tables[] = {
        {tabLog_.get(), tblLog}, {tabAttach_.get(), tblLogAtt}, {tabRelated_.get(), tblLogRel}};
    // Only names the tables; openTables opens them when they are first needed.
    for (const auto& [table, name] : tables) {
        table->SetDatabaseName(LogDatabaseName);
        table->SetTableName(name);
    }
    // The attachment's path and the other request's number are hidden because the kind line
    // already shows them. A field left out of these lists gets a line of its own.
    const std::pair<QString, QStringList> hidden[] = {
        {tblLog, {fld_Approved, fld_Comment_Date, fld_COMMENT_ID}},
        {tblLogAtt, {fldLogAtt_ID, fld_Name, fld_Attach_Date, fld_Updated_By, fld_Object, fld_Attach_ID}},
        {tblLogRel, {fld_ID, fld_OTHER_ID}},
    };
    for (const auto& [table, fields] : hidden) {
        for (const QString& field : fields) {
            hiddenFields_.append((table + QLatin1Char('.') + field).toLower());
        }
    }
}

TChangeDocument::~TChangeDocument() = default;

void TChangeDocument::openTables()
{
    for (TTable* t : {tabLog_.get(), tabAttach_.get(), tabRelated_.get()}) {
        // Tables already open are left alone, so both SetItem and Load can call this.
        if (!t->Active()) {
            t->Open();
        }
    }
}

void TChangeDocument::SetItem(const QString& ItemID)
{
    itemID_ = ItemID.trimmed();
    // The gathered edits belong to the former request; Load has to follow to fill them for this
    // one.
    edits_.clear();
    openTables();
    bool ok = false;
    const int id = itemID_.toInt(&ok);
    // Rereads the rows first, so a title changed since the table was opened is found.
    tabLog_->Refresh();
    if (ok && tabLog_->Locate(fld_ID, id, {})) {
        itemTitle_ = tabLog_->FieldByName(fld_Title)->AsString();
    } else {
        itemTitle_ = QStringLiteral("New Work Request");
    }
}

QString TChangeDocument::Caption() const
{
    return QStringLiteral("Change History - ") + itemID_ + QLatin1Char(' ') + kest::CaptionValue(itemTitle_);
}

void TChangeDocument::Load()
{
    // Both lists start empty, or a second Load would show each edit twice.
    edits_.clear();
    noteNumbers_.clear();
    bool ok = false;
    const int id = itemID_.toInt(&ok);
    // An item ID that is no number has no stored rows to ask for, so the history stays empty.
    if (!ok) {
        return;
    }
    openTables();
    // Ordered by change number: the order the rows were written, on every
    // driver.
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = :ID ORDER BY %6")
                 .arg(fld_UPDATED, fld_UPDATED_BY, fld_Change_Info, tblLogChg, fld_ID, fld_Change_Id));
    q.ParamByName(QStringLiteral("ID")).SetValue(id);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // The query gives time before user, while AddChangeRow takes the user first.
        AddChangeRow(q.Fields(1)->AsString(), q.Fields(0)->AsDateTime(), q.Fields(2)->AsString());
    }
}

void TChangeDocument::AddChangeRow(const QString& User, const QDateTime& Time, const QString& ChangeInfo)
{
    Reading r;
    r.User = User;
    r.Time = Time;
    r.Info.SetText(ChangeInfo);
    r.TableName = tblLog;
    // Field edits come before the memo texts. Note numbers are gathered by the memo calls below,
    // so a flag or discussion marker here finds the notes of earlier rows.
    renderEdits(r, QStringLiteral("Log.Edits"), *tabLog_);
    renderEdits(r, QStringLiteral("Comment.Edits"), *tabLog_);
    // Notes are written under their own table's name.
    renderEdits(r, tblLogCmt + QStringLiteral(".Edits"), *tabLog_);
    // The last argument is a second section name, tried when the first is not found. An empty
    // label means that the label comes from the field.
    renderMemoChange(r, QStringLiteral("Log"), fld_DESCRIPTION, QString(), QStringLiteral("_Description"));
    renderMemoChange(r, QStringLiteral("Log"), fld_Resolution, QString(), QStringLiteral("_Resolution"));
    renderMemoChange(r, QStringLiteral("Comment"), fld_Comments, QStringLiteral("Note"), QStringLiteral("_Comments"));
    renderMemoChange(r, tblLogCmt, fld_Comments, QStringLiteral("Note"), QString());
    // Goes together with the table passed on the next line: one picks the hidden fields, the other
    // the types and labels.
    r.TableName = tblLogRel;
    renderEdits(r, tblLogRel + QStringLiteral(".Edits"), *tabRelated_);
    r.TableName = tblLogAtt;
    renderEdits(r, tblLogAtt + QStringLiteral(".Edits"), *tabAttach_);
}

bool TChangeDocument::IsHiddenField(const QString& Table, const QString& Field) const
{
    // Lowered like the stored names, so the case of a field in the change text does not matter.
    return hiddenFields_.contains((Table + QLatin1Char('.') + Field).toLower());
}

QString TChangeDocument::kindField(const TDataSet& table) const
{
    // Tables are told apart by address, so this works only for the object's own three. The
    // request's table has no kind field and gives an empty name.
    return &table == tabAttach_.get() ? fld_Type : &table == tabRelated_.get() ? fld_Relation : QString();
}

bool TChangeDocument::isKindField(const TDataSet& table, const QString& field) const
{
    const QString kind = kindField(table);
    return !kind.isEmpty() && sameName(field, kind);
}

ChangeEdit& TChangeDocument::editFor(const Reading& r)
{
    const QDateTime minute = TruncDateTime(r.Time, false);
    // Only the last block is compared. Edits by A, B and A again at the same time make three
    // blocks, which keeps the order of the rows.
    if (edits_.isEmpty() || edits_.last().User != r.User || edits_.last().Time != minute) {
        edits_.append(ChangeEdit{r.User, minute, {}});
    }
    // Points into the list, so it must be used before another block is appended.
    return edits_.last();
}

QString TChangeDocument::changeLabel(const QString& field, TDataSet& table) const
{
    const TField* f = table.FindField(field);
    if (&table == tabLog_.get()) {
        if (guiState().LogRules != nullptr) {
            // For the request, a label from the rules wins, then a display label that differs from
            // the field name, and last one made from the field name. The rules may be absent.
            const QString label = guiState().LogRules->GetLabel(field);
            if (!label.isEmpty()) {
                return label;
            }
        }
        if (f != nullptr && f->DisplayLabel() != f->FieldName()) {
            return f->DisplayLabel();
        }
        return TFilterTable::FieldNameToLabel(field);
    }
    return TFilterTable::FieldNameToLabel(f != nullptr ? f->DisplayLabel() : field);
}

void TChangeDocument::renderEdits(Reading& r, const QString& section, TDataSet& table)
{
    QStringList lines;
    r.Info.ReadSectionValues(section, lines);
    QList<FieldChange> changes = readChanges(lines);
    const bool isLog = &table == tabLog_.get();
    // The change that names the other request or the attached file; it may
    // stand before or after the kind line, as the table orders its fields.
    const QString partnerField = &table == tabAttach_.get()    ? fld_Name
                                 : &table == tabRelated_.get() ? fld_OTHER_ID
                                                                : QString();
    int partner = -1;
    bool hasKind = false;
    // For the request's own table the partner name is empty and the loop does not run.
    for (int i = 0; !partnerField.isEmpty() && i < changes.size(); ++i) {
        if (sameName(changes[i].Field, partnerField)) {
            partner = i;
        }
        hasKind = hasKind || isKindField(table, changes[i].Field);
    }
    // A peer relationship (kind 0) and a linked attachment (type 0) have no
    // kind line, 0 being written as nothing: the partner line stands for it.
    if (partner >= 0 && !hasKind) {
        const FieldChange& p = changes[partner];
        // The added kind line takes over the partner's flags, so it reads as added or deleted just
        // as the partner does. It goes in front and moves the partner one place on, hence the step
        // below. A new partner 12 alone in a relationship gives "<Added> Peer of 12".
        changes.insert(partner, FieldChange{kindField(table), QStringLiteral("0"), QStringLiteral("0"), p.HasOld, p.HasNew});
        ++partner;
    }
    // A note's request ID is the request this history is of: it never
    // tells the reader anything.
    const bool noteSection = section.startsWith(QStringLiteral("Comment."), Qt::CaseInsensitive) ||
                             section.startsWith(tblLogCmt + QLatin1Char('.'), Qt::CaseInsensitive);
    for (int i = 0; i < changes.size(); ++i) {
        const FieldChange& c = changes[i];
        // Skipped changes stay in the list, so the partner's position and the look at the next
        // change still hold.
        if (IsHiddenField(r.TableName, c.Field) || (noteSection && sameName(c.Field, fld_ID))) {
            continue;
        }
        const FieldChange* next = i + 1 < changes.size() ? &changes[i + 1] : nullptr;
        QString label = changeLabel(c.Field, table);
        QString typeField = c.Field;
        QString oldText = c.Old;
        QString newText = c.New;
        bool hasOld = c.HasOld;
        bool hasNew = c.HasNew;
        QList<ChangeRun> newRuns;
        bool formatted = false;

        // A target with its own date shows the date.
        if (isLog && sameName(c.Field, fld_Target) && next && sameName(next->Field, fld_Target_Date)) {
            // "0" stands for no date and leaves the target's own text. Old and new are replaced
            // separately, as only one of them may have a date.
            if (next->HasNew && next->New != QLatin1String("0")) {
                newText = next->New;
                hasNew = true;
            }
            if (next->HasOld && next->Old != QLatin1String("0")) {
                oldText = next->Old;
                hasOld = true;
            }
            // The type is now looked up under the date field, so the borrowed value is shown as a
            // date.
            typeField = fld_Target_Date;
        }
        const TField* typed = table.FindField(typeField);
        if (isKindField(table, c.Field)) {
            // A removed row has only its old kind. Text that is no number counts as 0, a link or a
            // peer.
            const int kind = kest::textToIntDef(hasNew ? newText : oldText, 0);
            QString text;
            if (&table == tabAttach_.get()) {
                label = QStringLiteral("Attachment");
                text = kind != 0 ? QStringLiteral("Copied from: ") : QStringLiteral("Linked to: ");
            } else {
                text = kind == 1 ? QStringLiteral("Child of ")
                                 : kind == 2 ? QStringLiteral("Parent of ") : QStringLiteral("Peer of ");
            }
            if (partner >= 0) {
                text += changes[partner].HasNew ? changes[partner].New : changes[partner].Old;
            }
            if (hasNew) {
                // Added: the whole wording becomes the new value and a former kind is not shown.
                newRuns = {ChangeRun{addedMarker, ChangeStyle::Marker}, ChangeRun{QLatin1Char(' ') + text}};
                hasOld = false;
            } else {
                // Removed: the wording becomes the old value, which is struck through below after
                // the deleted marker.
                oldText = text;
                hasOld = true;
            }
            // Keeps the wording from the value conversion below, which would turn a small number
            // into "Checked".
            formatted = true;
        }
        const bool typedValue = typed != nullptr && (typed->DataType() == ftDate ||
                                                     typed->DataType() == ftDateTime ||
                                                     typed->DataType() == ftSmallint);
        if (formatted) {
            // An attachment or a relationship, worded above.
        } else if (typedValue) {
            oldText = ChangeValueText(&table, typeField, oldText);
            newText = ChangeValueText(&table, typeField, newText);
            // A value whose shown text is empty counts as absent, so a cleared box is rendered as
            // a removal.
            hasOld = hasOld && !oldText.isEmpty();
            hasNew = hasNew && !newText.isEmpty();
        } else if (isLog) {
            if (sameName(c.Field, fld_Discuss) || sameName(c.Field, fld_Discuss_Cmt) || sameName(c.Field, fld_Flag_Cmt)) {
                label = sameName(c.Field, fld_Flag_Cmt) ? QStringLiteral("Flag") : QStringLiteral("Discuss");
                // A missing new line counts as "0", a clearing. The old text is passed on to find
                // the note and then not shown, as it is only an ID.
                newRuns = noteMarker(hasNew ? newText : QStringLiteral("0"), oldText, noteNumbers_);
                hasOld = false;
                formatted = true;
            } else if (sameName(c.Field, fld_Comment_Type)) {
                // 1 marks a discussion and 100 a flag. The new type decides first: 0 to 100 gives
                // "Flag Note" as added, 1 to 0 gives "Discuss Note" as cleared, and 0 to 0 gives a
                // plain "Note" as added.
                const int newType = hasNew ? kest::textToIntDef(newText, 0) : 0;
                const int oldType = hasOld ? kest::textToIntDef(oldText, 0) : 0;
                QString marker = addedMarker;
                if (newType == 1 || newType == 100) {
                    label = newType == 1 ? QStringLiteral("Discuss Note") : QStringLiteral("Flag Note");
                } else if (oldType == 1 || oldType == 100) {
                    label = oldType == 1 ? QStringLiteral("Discuss Note") : QStringLiteral("Flag Note");
                    marker = clearedMarker;
                } else {
                    label = QStringLiteral("Note");
                }
                newRuns = {ChangeRun{marker, ChangeStyle::Marker}};
                hasOld = false;
                formatted = true;
            }
        }
        if (!formatted && hasNew) {
            newRuns = plain(newText);
        }
        // Nothing is left to show, as when a new row stores 0 in a check box field.
        if (newRuns.isEmpty() && !hasOld) {
            continue;
        }

        // The change line: the new value, the old one struck through after
        // it; a value removed shows what it was after a marker.
        QList<ChangeRun> value = newRuns;
        // From "Low" to "High" reads "High  Low" with "Low" struck through; "Low" removed from the
        // request reads "<Cleared>  Low".
        if (hasOld) {
            if (newRuns.isEmpty()) {
                value = {ChangeRun{isLog ? clearedMarker : deletedMarker, ChangeStyle::Marker}};
            }
            value.append(ChangeRun{QStringLiteral("  ")});
            value.append(ChangeRun{oldText, ChangeStyle::Old});
        }
        // The block is asked for only now, so a row whose changes are all skipped leaves no empty
        // block.
        editFor(r).Lines.append(ChangeLine{label, {value}});
    }
}

void TChangeDocument::renderMemoChange(Reading& r, const QString& section, const QString& field,
                                       const QString& label, const QString& oldField)
{
    QString fieldName = field;
    int header = r.Info.FindSection(section + QLatin1Char('.') + field);
    if (header < 0 && !oldField.isEmpty()) {
        header = r.Info.FindSection(section + QLatin1Char('.') + oldField);
        // The label below must come from the name that was found.
        fieldName = oldField;
    }
    const QStringList& lines = r.Info.Lines;
    // The numbers must stand right under the header; a section without them is passed over.
    if (header < 0 || header + 1 >= lines.size() ||
        !lines[header + 1].startsWith(QStringLiteral("Inf="), Qt::CaseInsensitive)) {
        return;
    }
    // The items are read strictly in order: start flag, end flag, offset, deleted and inserted
    // lengths, line count, note number, note ID. "Inf=1,0,6,3,4,1" means that the text's start is
    // shown, its end is cut off, 6 characters are unchanged, 3 deleted and 4 inserted, all in one
    // line.
    QStringList items = lines[header + 1].mid(4).split(QLatin1Char(','));
    const int atStart = nextInfoNumber(items, -1);
    const int atEnd = nextInfoNumber(items, 0);
    const int offset = std::max(nextInfoNumber(items, -1), 0);
    const int deleted = std::max(nextInfoNumber(items, 0), 0);
    const int inserted = std::max(nextInfoNumber(items, 0), 0);
    const int lineCount = nextInfoNumber(items, -1);
    const int noteNumber = nextInfoNumber(items, -1);
    const int noteID = nextInfoNumber(items, 0);
    // Recorded before the returns below, so that a note without an excerpt can still be named by
    // later markers.
    if (noteID != 0 && noteNumber > 0) {
        noteNumbers_.append(QStringLiteral("%1=%2").arg(noteID).arg(noteNumber));
    }
    // A missing start flag, or both flags at 1, means that the excerpt is the complete text.
    const bool wholeText = atStart == -1 || (atStart == 1 && atEnd == 1);

    QStringList excerptLines;
    for (int i = header + 2; i < lines.size(); ++i) {
        // With a known count, exactly that many lines are taken at most, so a text line starting
        // with "[" is kept. Without one, such a line ends the excerpt.
        if (lineCount == -1 ? lines[i].startsWith(QLatin1Char('[')) : excerptLines.size() >= lineCount) {
            break;
        }
        excerptLines.append(lines[i]);
    }
    if (excerptLines.isEmpty()) {
        return;
    }
    // Positions count a line end as one character, as the writer counts them.
    const QString excerpt = excerptLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The excerpt has one more line end than the counted text: "abc" deleted whole is 4 characters
    // here against a count of 3.
    const bool deletedAll = wholeText && inserted == 0 && excerpt.size() == deleted + 1;

    // The excerpt cut into its unchanged, deleted and inserted parts.
    const int len = int(excerpt.size());
    // Each cut is held to the excerpt's length, as the counts may reach beyond it. "The old new
    // text" with offset 4, deleted 4 and inserted 4 is cut at 4, 8 and 12: "The " stays, "old " is
    // removed, "new " is inserted and "text" is the rest.
    const int delStart = std::min(offset, len);
    const int insStart = std::min(delStart + deleted, len);
    const int insEnd = std::min(insStart + inserted, len);
    QList<ChangeRun> runs;
    auto add = [&runs](const QString& text, ChangeStyle style) {
        // Empty parts make no run, so the last run below is one with text.
        if (!text.isEmpty()) {
            runs.append(ChangeRun{text, style});
        }
    };
    // A flag of 0 means that text was left out on this side.
    if (atStart == 0) {
        add(QStringLiteral("..."), ChangeStyle::Plain);
    }
    add(excerpt.left(delStart), ChangeStyle::Plain);
    add(excerpt.mid(delStart, insStart - delStart), ChangeStyle::Removed);
    add(excerpt.mid(insStart, insEnd - insStart), ChangeStyle::Inserted);
    QString rest = excerpt.mid(insEnd);
    // The excerpt's own last line end is not shown.
    if (rest.endsWith(QLatin1Char('\n'))) {
        // The line end is normally in the unchanged rest. When the deleted or inserted part
        // reaches to the end, the rest is empty and the line end is taken from the last run
        // instead.
        rest.chop(1);
    } else if (!runs.isEmpty() && runs.last().Text.endsWith(QLatin1Char('\n'))) {
        runs.last().Text.chop(1);
    }
    add(rest, ChangeStyle::Plain);
    if (atEnd == 0) {
        add(QStringLiteral("..."), ChangeStyle::Plain);
    }

    // Split into lines at the line ends inside the runs.
    QList<QList<ChangeRun>> valueLines{QList<ChangeRun>()};
    for (const ChangeRun& run : std::as_const(runs)) {
        const QStringList parts = run.Text.split(QLatin1Char('\n'));
        for (int i = 0; i < parts.size(); ++i) {
            // The list starts with one empty line, and each line end opens another. A removed run
            // of two lines becomes two runs of the same style, and a blank line stays as an empty
            // list.
            if (i > 0) {
                valueLines.append(QList<ChangeRun>());
            }
            if (!parts[i].isEmpty()) {
                valueLines.last().append(ChangeRun{parts[i], run.Style});
            }
        }
    }

    QString caption = label.isEmpty() ? changeLabel(fieldName, *tabLog_) : label;
    if (noteNumber > 0) {
        caption += QLatin1Char(' ') + QString::number(noteNumber);
        // The marker gets a line above the struck-through text, so a deleted note is told from one
        // that was only shortened.
        if (deletedAll) {
            valueLines.prepend({ChangeRun{deletedMarker, ChangeStyle::Marker}});
        }
    }
    editFor(r).Lines.append(ChangeLine{caption, valueLines});
}

QString TChangeDocument::Signature() const
{
    // Without edits the signature is empty, even when a request is set.
    if (edits_.isEmpty()) {
        return QString();
    }
    QString s = Caption();
    for (const ChangeEdit& e : edits_) {
        s += QStringLiteral("\n#") + e.User + u'@' + e.Time.toString(Qt::ISODate);
        for (const ChangeLine& line : e.Lines) {
            s += u'\n' + line.Label + u'\t';
            for (const QList<ChangeRun>& runs : line.Lines) {
                for (const ChangeRun& run : runs) {
                    // The style is written as its number, so the same text in another style gives
                    // another signature. The separators after each run and each line keep "ab",
                    // "c" apart from "a", "bc".
                    s += QString::number(int(run.Style)) + u':' + run.Text + u'\x1f';
                }
                s += u'\x1e';
            }
        }
    }
    return s;
}

void TChangeDocument::Render(QTextDocument& Document) const
{
    // Cleared first, so a request without changes leaves an empty document and not the former one.
    Document.clear();
    if (edits_.isEmpty()) {
        return;
    }
    QTextCursor cursor(&Document);
    QFont body = Document.defaultFont();
    body.setPointSize(8);
    QTextCharFormat text;
    text.setFont(body);

    // Labels hang in a column of their own; values start at its right edge.
    constexpr qreal labelLeft = 24;
    constexpr qreal valueLeft = 126;
    QTextBlockFormat lineFormat;
    lineFormat.setLeftMargin(valueLeft);
    // The indent is 24 - 126 = -102 from the margin, so the label starts at 24. The tab stop at
    // 126 then puts the value on the same edge as its wrapped lines.
    lineFormat.setTextIndent(labelLeft - valueLeft);
    lineFormat.setTabPositions({QTextOption::Tab(valueLeft, QTextOption::LeftTab)});
    QTextBlockFormat continuation;
    // Further value lines have no label, so they start at the value edge without indent or tab.
    continuation.setLeftMargin(valueLeft);

    QTextBlockFormat titleFormat;
    titleFormat.setAlignment(Qt::AlignHCenter);
    QTextCharFormat title = text;
    title.setFontFamilies({QStringLiteral("Liberation Sans")});
    title.setFontPointSize(9);
    title.setFontWeight(QFont::Bold);
    title.setForeground(QColor(0, 0, 128));
    // A cleared document already has one empty block, which takes the title; inserting a block
    // would leave a blank line above.
    cursor.setBlockFormat(titleFormat);
    // Cut as every document shows a one-line value: a megabyte of title
    // took seconds to lay out.
    cursor.insertText(QStringLiteral("Change History: ") + itemID_ + QLatin1Char(' ')
                          + kest::CutText(itemTitle_, kest::ShownValueLength),
                      title);

    QTextCharFormat header = text;
    header.setFontWeight(QFont::Bold);
    QTextCharFormat column = text;
    column.setForeground(QColor(128, 0, 0));
    column.setFontUnderline(true);
    const QLocale locale;
    for (const ChangeEdit& e : edits_) {
        // An empty block parts the edits. The formats are given each time, as a new block would
        // otherwise take over the margins of the line before.
        cursor.insertBlock(QTextBlockFormat(), text);
        cursor.insertBlock(QTextBlockFormat(), header);
        cursor.insertText(locale.toString(e.Time.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                              locale.toString(e.Time.time(), QLocale::ShortFormat) + QStringLiteral(" edit by ") +
                              e.User,
                          header);
        cursor.insertBlock(lineFormat, text);
        cursor.insertText(QStringLiteral("Field"), column);
        cursor.insertText(QStringLiteral("\t"), text);
        cursor.insertText(QStringLiteral("Change"), column);
        for (const ChangeLine& line : e.Lines) {
            cursor.insertBlock(lineFormat, text);
            // The tab is needed even for a short label, as it alone moves the value to its column.
            cursor.insertText(line.Label + QLatin1Char('\t'), text);
            for (int i = 0; i < line.Lines.size(); ++i) {
                // The first value line shares the block of its label; each further one needs a
                // block of its own.
                if (i > 0) {
                    cursor.insertBlock(continuation, text);
                }
                appendRuns(cursor, line.Lines[i], text);
            }
        }
    }
}
