/*
 * Logs what changed in a record by comparing values saved earlier with those now in the data set.
 * PostWithHistory and DeleteWithHistory wrap the table's own step and LogChanges in one savepoint,
 * so record and log row are stored or undone together. LogChanges gets its text from collectLines:
 * short fields share one section, and each changed memo gets an excerpt from MakeMemoDiff. An
 * error in collecting waits in pendingError_ until no transaction is open. SetTabChange must come
 * before any logging.
 */
#include "QuorChangeHistory.h"

#include "KestDB.h"
#include "data/services/MsgBox.h"
#include "QuorUniqueID.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

namespace {

// CR LF pairs go first: replacing lone CRs first would turn each pair into two line feeds.
QString normalisedLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString withoutTrailingBlanks(const QString& text)
{
    int n = int(text.size());
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) {
        --n;
    }
    return text.left(n);
}

// Numbers in stored text use "." whatever the locale.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The number of lines a text splits into; a last line end starts no new line.
int lineCount(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const int breaks = int(text.count(QLatin1Char('\n')));
    return text.endsWith(QLatin1Char('\n')) ? breaks : breaks + 1;
}

bool isPlainLoggedType(TFieldType t)
{
    return t >= ftString && t <= ftDateTime;
}

// The text after "name=" in the first matching item; the "=" in the key keeps Title from matching
// Title2. A missing list or name reads as an empty value.
QString valueOf(const QStringList* lines, const QString& name)
{
    if (lines == nullptr) {
        return QString();
    }
    const QString key = name + QLatin1Char('=');
    for (const QString& line : *lines) {
        if (line.startsWith(key, Qt::CaseInsensitive)) {
            return line.mid(key.size());
        }
    }
    return QString();
}

// blanks includes the one that stopped the scan; ranOut tells that the text ended before the limit
// was reached. The character touching the change is kept in text but not examined, so a blank
// there is not counted.
struct WordScan {
    QString text;
    bool ranOut = false;
    int blanks = 0;
};

// The words of Base before the change at P (1-based positions P-1 .. 1 are
// examined), stopping at the maxBlanks-th blank.
WordScan wordsBefore(const QString& base, int p, int maxBlanks)
{
    WordScan w;
    int stop = 0;   // 1-based position of the blank where the scan stopped
    for (int pos = p - 1; pos >= 1; --pos) {
        if (base.at(pos - 1) == QLatin1Char(' ')) {
            ++w.blanks;
            if (w.blanks >= maxBlanks) {
                stop = pos;
                break;
            }
        }
    }
    w.ranOut = stop == 0;
    w.text = base.mid(stop, p - stop);
    return w;
}

// The words of Base after the change, from F (the first character of the
// common suffix, 1-based); positions F+1 .. end are examined.
WordScan wordsAfter(const QString& base, int f, int maxBlanks)
{
    WordScan w;
    const int len = int(base.size());
    int stop = 0;
    for (int pos = f + 1; pos <= len; ++pos) {
        if (base.at(pos - 1) == QLatin1Char(' ')) {
            ++w.blanks;
            if (w.blanks >= maxBlanks) {
                stop = pos;
                break;
            }
        }
    }
    w.ranOut = stop == 0;
    w.text = w.ranOut ? base.mid(f - 1) : base.mid(f - 1, stop - f);
    return w;
}

} // namespace

// Null, zero, false and a zero date serial all give an empty text, so a null flag set to 0 is not
// logged as a change.
void FieldValueText(const TField& Field, QString& Text)
{
    Text.clear();
    if (Field.IsNull()) {
        return;
    }
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        if (Field.AsInteger() != 0) {
            Text = QString::number(Field.AsInteger());
        }
        break;
    case ftFloat:
        // Only an exact zero reads as empty: a change from 0 to 0.25 is a change.
        if (Field.AsFloat() != 0.0) {
            Text = numberText(Field.AsFloat());
        }
        break;
    case ftBoolean:
        if (Field.AsBoolean()) {
            Text = QStringLiteral("1");
        }
        break;
    case ftDate:
    case ftTime:
    case ftDateTime: {
        const double serial = kest::db::dateTimeToSerial(Field.AsDateTime());
        if (serial != 0.0) {
            Text = numberText(serial);
        }
        break;
    }
    case ftMemo:
        Text = normalisedLineEnds(Field.AsString());
        break;
    default:
        Text = Field.AsString();
        break;
    }
}

// Cuts the common start and end off both texts and keeps a few words around the rest. From "one
// two three four five" to "one two three FOUR five" the common start is 14 characters and the
// common end 5: the result begins Inf=1,1,14,4,4,1 and the excerpt is "one two three fourFOUR
// five", removed text directly before added text.
void MakeMemoDiff(const QString& NewText, const QString& OldText, QString& Result, const QString& Text7,
                  const QString& Text8)
{
    const QString newText = normalisedLineEnds(NewText);
    const QString oldText = normalisedLineEnds(OldText);
    const int newLen = int(newText.size());
    const int oldLen = int(oldText.size());
    int p = 0;
    while (p < newLen && p < oldLen && newText.at(p) == oldText.at(p)) {
        ++p;
    }
    int s = 0;
    // Stops at the common start so that no character counts twice: "aa" to "aaa" has p = 2, leaves
    // s at 0 and yields one added "a".
    while (newLen - s > p && oldLen - s > p && newText.at(newLen - 1 - s) == oldText.at(oldLen - 1 - s)) {
        ++s;
    }
    const QString oldMid = oldText.mid(p, oldLen - p - s);
    const QString newMid = newText.mid(p, newLen - p - s);
    const QString& base = newText.isEmpty() ? oldText : newText;

    constexpr int maxWords = 6;
    WordScan before = wordsBefore(base, p, 3);
    int wordsBeforeCount = before.blanks + (before.text.isEmpty() ? 0 : 1);
    const int f = int(base.size()) - s + 1;
    const WordScan after = wordsAfter(base, f, maxWords - wordsBeforeCount);
    const int wordsAfterCount = after.blanks + (after.ranOut && !after.text.isEmpty() ? 1 : 0);
    // Words not used up after the change go to the front: with none after it, the limit before it
    // rises from 3 blanks to 6.
    if (wordsBeforeCount + wordsAfterCount < maxWords) {
        before = wordsBefore(base, p, maxWords - wordsAfterCount);
    }

    QString excerpt = before.text + oldMid + newMid + after.text;
    const int lines = lineCount(excerpt);
    excerpt.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // Text7 and Text8 are the seventh and eighth values of the Inf line. Passing them in one arg
    // call keeps a "%3" inside Text7 from being replaced.
    const QString tail = QStringLiteral("%1,%2,%3\r\n").arg(lines).arg(Text7, Text8) + excerpt;
    // True when the old text was empty; the three empty values keep the line count and what
    // follows in their usual places.
    if (oldMid.isEmpty() && newMid == newText) {
        Result = QStringLiteral("Inf=-1,-1,,,,") + tail;
        return;
    }
    // The three lengths count a line end as one character, though the excerpt stores CR LF;
    // whoever cuts the excerpt by them must convert the line ends back first.
    Result = QStringLiteral("Inf=%1,%2,%3,%4,%5,")
                 .arg(before.ranOut ? 1 : 0)
                 .arg(after.ranOut ? 1 : 0)
                 .arg(before.text.size())
                 .arg(oldMid.size())
                 .arg(newMid.size()) +
             tail;
}

TQuorChangeHistory::TQuorChangeHistory() : uniqueID_(std::make_unique<TQuorUniqueID>()) {}

TQuorChangeHistory::~TQuorChangeHistory() = default;

void TQuorChangeHistory::SetTabChange(TTable* table)
{
    tabChange_ = table;
    uniqueID_->SetDataset(table);
}

void TQuorChangeHistory::OpenTable()
{
    if (tabChange_ != nullptr && !tabChange_->Active()) {
        tabChange_->Open();
    }
}

// TargetField is logged by the value of TargetDateField when that is not null, so a moved date
// shows as a change even if the target itself stays the same.
void TQuorChangeHistory::GetValueText(TField& Field, QString& Text)
{
    if (&Field == TargetField && TargetDateField != nullptr && !TargetDateField->IsNull()) {
        FieldValueText(*TargetDateField, Text);
        return;
    }
    FieldValueText(Field, Text);
}

// The result serves later as OldValues, so it must be taken before the record changes. Calculated
// fields are included here and skipped by collectLines.
QStringList TQuorChangeHistory::RecordValues(TDataSet& DataSet)
{
    QStringList lines;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        QString text;
        GetValueText(*f, text);
        lines.append(f->FieldName() + QLatin1Char('=') + text);
    }
    return lines;
}

// With OldValues null, whatever is filled counts as new; with NewValuesEmpty the data set's values
// are not read and the old ones count as removed. A Title going from "A" to "B" gives Title.1=A
// and Title.2=B; an empty side gets no line.
void TQuorChangeHistory::collectLines(const QStringList* OldValues, bool NewValuesEmpty, const QString& Text7,
                                      const QString& Text8, const QString& Prefix, TDataSet& DataSet,
                                      QStringList& lines)
{
    QStringList memoLines;
    bool headerDone = false;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        if (f->Calculated()) {
            continue;
        }
        const bool memo = f->DataType() == ftMemo;
        if (!memo && !isPlainLoggedType(f->DataType())) {
            continue;
        }
        if (!memo && (f->FieldName().compare(fld_UPDATED, Qt::CaseInsensitive) == 0 ||
                      f->FieldName().compare(fld_UPDATED_BY, Qt::CaseInsensitive) == 0)) {
            continue;
        }
        QString oldText = withoutTrailingBlanks(valueOf(OldValues, f->FieldName()));
        QString newText;
        if (!NewValuesEmpty) {
            GetValueText(*f, newText);
        }
        // Both sides lose trailing blanks, so padding alone is not a change.
        newText = withoutTrailingBlanks(newText);
        if (memo) {
            oldText = normalisedLineEnds(oldText);
        }
        if (oldText == newText) {
            continue;
        }
        if (memo) {
            QString block;
            MakeMemoDiff(newText, oldText, block, Text7, Text8);
            memoLines.append(QStringLiteral("[%1.%2]").arg(Prefix, f->FieldName()));
            memoLines.append(block.split(QStringLiteral("\r\n")));
            continue;
        }
        if (!headerDone) {
            lines.append(QStringLiteral("[%1.Edits]").arg(Prefix));
            headerDone = true;
        }
        if (!oldText.isEmpty()) {
            lines.append(f->FieldName() + QStringLiteral(".1=") + oldText);
        }
        if (!newText.isEmpty()) {
            lines.append(f->FieldName() + QStringLiteral(".2=") + newText);
        }
    }
    // Memo sections come last: a memo's header among the short fields would draw the field lines
    // after it into its own section.
    lines.append(memoLines);
}

// A row that cannot be started or posted throws, which makes the savepoint of the calling methods
// undo the record as well; an Exception while collecting the text does not. OpenTable opens the
// change table when needed, and it is closed again after the post.
void TQuorChangeHistory::LogChanges(int RecordID, const QStringList* OldValues, bool NewValuesEmpty,
                                    const QString& Text7, const QString& Text8, const QString& Prefix,
                                    TDataSet& DataSet)
{
    TTable& t = *tabChange_;
    try {
        OpenTable();
        t.Insert();
        t.FieldByName(fld_ID)->SetAsInteger(RecordID);
        TField* updated = DataSet.FindField(fld_UPDATED);
        t.FieldByName(fld_UPDATED)->SetValue(updated != nullptr ? updated->Value() : QVariant(kest::now()));
        t.FieldByName(fld_UPDATED_BY)->SetAsString(LoginId);
    } catch (...) {
        if (t.State() == dsInsert) {
            t.Cancel();
        }
        t.Close();
        throw;
    }

    // A failure from here on still writes the row, with what was collected:
    // other programs must see the change counter move. The box waits until
    // the row is stored and no transaction is open: a modal box must not
    // hold the database.
    QString error;
    QStringList lines;
    try {
        collectLines(OldValues, NewValuesEmpty, Text7, Text8, Prefix, DataSet, lines);
    } catch (const Exception& e) {
        error = e.Message;
    }
    try {
        QString info;
        for (const QString& line : lines) {
            info += line + QStringLiteral("\r\n");
        }
        t.FieldByName(fld_Change_Info)->SetAsString(info);
        if (kest::hasTraceSink()) {
            for (const QString& line : lines) {
                TraceLine(QStringLiteral("Changed %1").arg(RecordID), line);
            }
        }
    } catch (const Exception& e) {
        if (error.isEmpty()) {
            error = e.Message;
        }
    }
    // Set only on a new error, so one still waiting from an earlier row of the same transaction is
    // not wiped.
    if (!error.isEmpty()) {
        pendingError_ = error;
    }
    try {
        t.Post();
    } catch (...) {
        if (t.State() == dsInsert) {
            t.Cancel();
        }
        t.Close();
        showErrorUnlessInTransaction();
        throw;
    }
    t.Close();
    showErrorUnlessInTransaction();
}

void TQuorChangeHistory::ShowLogError()
{
    if (pendingError_.isEmpty()) {
        return;
    }
    const QString message = pendingError_;
    // Emptied before the box opens, so a call arriving while it is up finds nothing to show again.
    pendingError_.clear();
    ShowMsgBox(QStringLiteral("Change Log Error"), message, mtError, 0, mbOK);
}

// Inside a transaction the message stays in pendingError_ until a later call here or to
// ShowLogError finds it.
void TQuorChangeHistory::showErrorUnlessInTransaction()
{
    if (pendingError_.isEmpty()) {
        return;
    }
    TDatabase* database = tabChange_->Database();
    if (database == nullptr || !database->InTransaction()) {
        ShowLogError();
    }
}

// OldValues must date from before the edit, since the new values are read from DataSet after the
// post. State and entries are noted first because Post ends the edit and an undone post would lose
// what the user typed.
void TQuorChangeHistory::PostWithHistory(TTable& DataSet, int RecordID, const QStringList& OldValues,
                                         const QString& Prefix)
{
    const TDataSetState state = DataSet.State();
    QVector<QVariant> entered;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        entered.append(DataSet.Fields(i)->Calculated() ? QVariant() : DataSet.Fields(i)->Value());
    }
    kest::db::Connection& c = DataSet.Database()->connection();
    c.releaseStreams();
    try {
        kest::db::Savepoint sp(c);
        DataSet.Post();
        // Read after Post, when a new record has its number; a RecordID of 0 needs the ID to be
        // the first field.
        LogChanges(RecordID > 0 ? RecordID : DataSet.Fields(0)->AsInteger(), &OldValues, false, QString(), QString(),
                   Prefix, DataSet);
        sp.commit();
    } catch (...) {
        showErrorUnlessInTransaction();
        // The record shown is the one posted, which is gone again: show the
        // stored record and give the user's entries back for another try.
        if (DataSet.State() == dsBrowse && (state == dsEdit || state == dsInsert)) {
            DataSet.Refresh();
            state == dsEdit ? DataSet.Edit() : DataSet.Insert();
            for (int i = 0; i < DataSet.FieldCount(); ++i) {
                TField* f = DataSet.Fields(i);
                if (!f->Calculated() && f->Value() != entered.at(i)) {
                    f->SetValue(entered.at(i));
                }
            }
        }
        throw;
    }
    showErrorUnlessInTransaction();
}

// The values are read before Delete and the new side is declared empty, because DataSet no longer
// stands on the deleted record when LogChanges runs. On failure the savepoint brings the record
// back and Refresh shows it again.
void TQuorChangeHistory::DeleteWithHistory(TTable& DataSet, int RecordID, const QString& Prefix)
{
    const QStringList old = RecordValues(DataSet);
    kest::db::Connection& c = DataSet.Database()->connection();
    c.releaseStreams();
    try {
        kest::db::Savepoint sp(c);
        DataSet.Delete();
        LogChanges(RecordID, &old, true, QString(), QString(), Prefix, DataSet);
        sp.commit();
    } catch (...) {
        showErrorUnlessInTransaction();
        DataSet.Refresh();
        throw;
    }
    showErrorUnlessInTransaction();
}
