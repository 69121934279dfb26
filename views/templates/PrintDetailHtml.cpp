// The HTML side of the renderer: the pre-pass that puts every marker on a
// line of its own, the list table of all records between the table markers,
// the anchors that link it to each record's detail, and the list-only walk.

#include "PrintDetail.h"

#include "DataSetWalk.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

// The words are looked for inside a lower-cased token, so a table prefix before the word does not
// matter, and an entry with a capital letter would never match. The first entry found decides.
const QStringList& splitKeywords()
{
    static const QStringList words{QStringLiteral("!start"),        QStringLiteral("!body"),
                                   QStringLiteral("!footer"),       QStringLiteral("$table.start"),
                                   QStringLiteral("$table.title"),  QStringLiteral("$table.table"),
                                   QStringLiteral("$table.end"),    QStringLiteral("!end")};
    return words;
}

bool hasSectionKeyword(const QString& lower)
{
    return lower.contains(QStringLiteral("!start")) || lower.contains(QStringLiteral("!body")) ||
           lower.contains(QStringLiteral("!footer")) || lower.contains(QStringLiteral("!end"));
}

const QString fontTag = QStringLiteral("<font color=\"#000080\" size=\"1\" face=\"Arial\">");

} // namespace

// Attributes must come ready to write, quotes included, as nothing is escaped here. An empty list
// gives the bare tag, such as "<th>".
QString TPrintDetail::tagOpen(const QString& Name, const QStringList& Attributes) const
{
    return QLatin1Char('<') + (QStringList{Name} + Attributes).join(QLatin1Char(' ')) + QLatin1Char('>');
}

// Builds work_ from the template's lines and settles the list table before any rendering.
// Paragraph wrappers go last, because removing them shifts lines and only titleLine_, tableFirst_
// and afterTable_ are moved along, not the four marker indexes used before that.
void TPrintDetail::PrepareHtmlTemplate()
{
    work_.clear();
    // The last line of the file is left out, as templates written for this
    // renderer expect.
    for (int i = 0; i + 1 < source_.size(); ++i) {
        SplitMarkers(source_[i]);
    }
    if (tableStart_ >= 0 && tableEnd_ >= 0) {
        if (PrintAll && (Options & tpoWriteTable)) {
            QList<int> markers{tableStart_, tableTitle_, tableTable_, tableEnd_};
            markers.removeAll(-1);
            std::sort(markers.begin(), markers.end());
            // Gives the index a marker's place has once all markers are removed. With markers at
            // 4, 6, 8 and 10, the title's 6 becomes 5 and the table's 8 becomes 6.
            auto shifted = [&](int index) {
                int before = 0;
                for (int m : markers) {
                    if (m < index) {
                        ++before;
                    }
                }
                return index - before;
            };
            int title = tableTitle_ >= 0 ? shifted(tableTitle_) : -1;
            int table = tableTable_ >= 0 ? shifted(tableTable_) : -1;
            // Removed from the last marker back, so that the smaller indexes still to be used stay
            // valid.
            for (int k = int(markers.size()) - 1; k >= 0; --k) {
                work_.removeAt(markers[k]);
            }
            if (title >= 0) {
                // The title is cut before it is escaped, so the cut cannot split an escape
                // sequence. Its lines are joined into a single working line, since titleLine_ can
                // mark only one.
                QStringList lines = shownValue(TableTitle).split(QLatin1Char('\n'));
                for (QString& line : lines) {
                    line = escape(line.remove(QLatin1Char('\r')));
                }
                work_.insert(title, lines.join(QStringLiteral("\r\n<br>")));
                titleLine_ = title;
                // The inserted title pushes a table below it down by one, 6 to 7 in the example
                // above. A table above the title keeps its index, and BuildListTable then moves
                // titleLine_ instead.
                if (table >= title) {
                    ++table;
                }
            }
            if (table >= 0) {
                BuildListTable(table);
            }
        } else {
            // Without a list, both markers go together with all lines between them, whichever of
            // the two comes first.
            const int first = std::min(tableStart_, tableEnd_);
            const int last = std::max(tableStart_, tableEnd_);
            for (int k = last; k >= first; --k) {
                work_.removeAt(k);
            }
        }
    }
    removeParagraphWrappers();
}

// Cuts one template line into text, marker, text and so on: "a[X!start]<br>b" becomes "a",
// "[X!start]" and "b". Other tokens stay inside their text. The text pieces are appended even when
// empty, so each marker has a working line before and after it, which removeParagraphWrappers
// compares.
void TPrintDetail::SplitMarkers(const QString& Line)
{
    QString rest = Line;
    int from = 0;
    for (;;) {
        const int open = rest.indexOf(QLatin1Char('['), from);
        if (open < 0) {
            break;
        }
        const int close = rest.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            break;
        }
        const QString token = rest.mid(open, close - open + 1);
        const QString lower = token.toLower();
        QString keyword;
        for (const QString& word : splitKeywords()) {
            if (lower.contains(word)) {
                keyword = word;
                break;
            }
        }
        if (keyword.isEmpty()) {
            // Moves past this bracket only, not the whole token, so a bracket nested in it is
            // still looked at.
            from = open + 1;
            continue;
        }
        work_.append(rest.left(open));
        const int index = int(work_.size());
        work_.append(token);
        if (keyword == QLatin1String("$table.start")) {
            tableStart_ = index;
        } else if (keyword == QLatin1String("$table.title")) {
            tableTitle_ = index;
        } else if (keyword == QLatin1String("$table.table")) {
            tableTable_ = index;
        } else if (keyword == QLatin1String("$table.end")) {
            tableEnd_ = index;
        }
        rest = rest.mid(close + 1);
        from = 0;
        // A line break straight after a marker would show as an empty line, so one is dropped.
        // After an end marker it is kept, as it belongs to the text that follows.
        const bool endMarker = keyword == QLatin1String("!end") || keyword == QLatin1String("$table.end");
        if (!endMarker && rest.startsWith(QStringLiteral("<br>"), Qt::CaseInsensitive)) {
            rest.remove(0, 4);
        }
    }
    work_.append(rest);
}

void TPrintDetail::removeWorkLine(int Index)
{
    work_.removeAt(Index);
    // An index of -1 is never above Index and so stays unset. An index equal to Index is kept and
    // then names the line that moved up.
    for (int* line : {&titleLine_, &tableFirst_, &afterTable_}) {
        if (*line > Index) {
            --*line;
        }
    }
}

bool TPrintDetail::writtenLine(int Index) const
{
    // The test for 0 matters because an unset titleLine_ is -1 and would match an Index of -1.
    // With no list table the range from -1 up to -1 is empty.
    return Index >= 0 && (Index == titleLine_ || (Index >= tableFirst_ && Index < afterTable_));
}

// Drops the paragraph tags around a section marker that stood alone in its paragraph, which would
// otherwise remain as an empty paragraph. The line after must match exactly, so a paragraph with
// more text behind the marker is kept.
void TPrintDetail::removeParagraphWrappers()
{
    for (int i = 1; i + 1 < work_.size(); ++i) {
        if (!hasSectionKeyword(work_[i].toLower())) {
            continue;
        }
        const QString before = work_[i - 1].toLower();
        const QString after = work_[i + 1].toLower();
        const int firstP = before.indexOf(QStringLiteral("<p>"));
        const bool wrapped = (before.startsWith(QStringLiteral("<p><font")) && after == QLatin1String("</font></p>")) ||
                             (before == QLatin1String("<p>") && after == QLatin1String("</p>")) ||
                             (firstP >= 0 && firstP == before.size() - 3 && after == QLatin1String(" </p>"));
        if (wrapped) {
            // The later line goes first so that i - 1 still names the right one. The marker then
            // stands at i - 1, and stepping i back lets the loop go on with the line after it.
            removeWorkLine(i + 1);
            removeWorkLine(i - 1);
            --i;
        }
    }
}

// Walks all records of MainTable and does not restore its position, so the caller has to position
// it again. Header and cells skip the same invisible fields, which keeps the columns aligned.
void TPrintDetail::BuildListTable(int Position)
{
    QStringList lines;
    lines.append(tagOpen(QStringLiteral("table"), {QStringLiteral("border=\"1\""), QStringLiteral("cellpadding=\"2\""),
                                                   QStringLiteral("cellspacing=\"0\""), QStringLiteral("align=center")}));
    QStringList thAttributes;
    if (MinColWidth > 0) {
        thAttributes.append(QStringLiteral("Width=\"%1\"").arg(MinColWidth));
    }
    const QString th = tagOpen(QStringLiteral("th"), thAttributes);
    kest::views::firstRecord(*MainTable);
    // The header cells make the table's first row.
    lines.append(QStringLiteral("<tr>"));
    for (int i = 0; i < MainTable->FieldCount(); ++i) {
        const TField* field = MainTable->Fields(i);
        if (!field->Visible()) {
            continue;
        }
        QString label = escape(field->DisplayLabel());
        if (label.isEmpty()) {
            label = QStringLiteral("&nbsp;");
        }
        lines.append(th + fontTag + QStringLiteral("&nbsp;") + label + QStringLiteral("&nbsp;</font></th>"));
    }
    lines.append(QStringLiteral("</tr>"));
    while (!kest::views::atEnd(*MainTable)) {
        lines.append(QStringLiteral("<tr>"));
        bool first = true;
        for (int i = 0; i < MainTable->FieldCount(); ++i) {
            const TField* field = MainTable->Fields(i);
            if (!field->Visible()) {
                continue;
            }
            QString text = FormatValue(*field);
            if (text.isEmpty()) {
                text = QStringLiteral("&nbsp;");
            }
            if (first && !(Options & tpoNoDetail)) {
                // Both values are filled in by one arg call, so a "%1" inside the text is not
                // replaced in turn. Prefix "Ord" and text "17" link to "#Ord.Det.17".
                text = QStringLiteral("<a href=\"#%1.Det.%2\">").arg(mainPrefix_, text) + text + QStringLiteral("</a>");
            }
            first = false;
            QString td = QStringLiteral("<TD>");
            if (field->Alignment() == taRightJustify) {
                td = QStringLiteral("<TD align=\"right\">");
            } else if (field->Alignment() == taCenter) {
                td = QStringLiteral("<TD align=\"center\">");
            }
            lines.append(td + fontTag + text + QStringLiteral("</font></TD>"));
        }
        lines.append(QStringLiteral("</tr>"));
        kest::views::nextRecord(*MainTable);
    }
    lines.append(QStringLiteral("</table>"));
    for (int k = 0; k < lines.size(); ++k) {
        work_.insert(Position + k, lines[k]);
    }
    if (titleLine_ >= Position) {
        titleLine_ += int(lines.size());
    }
    // The range excludes afterTable_. Two visible fields and three records make 18 lines, so a
    // table at 7 ends before 25.
    tableFirst_ = Position;
    afterTable_ = Position + int(lines.size());
}

void TPrintDetail::AddDetailAnchor()
{
    // The same text as the list table's link, escaped alike, so the two match.
    // The anchor is closed at once: left open, each record's anchor would
    // hold every record after it, and a list of a thousand records would be
    // read as markup nested a thousand deep.
    const QString value = MainTable->FieldCount() > 0 ? FormatValue(*MainTable->Fields(0)) : QString();
    Output.append(QStringLiteral("<a name=\"%1.Det.%2\"></a>").arg(mainPrefix_, value));
}

// Writes the page around the list without walking the records' detail. The first working line and
// the last two are left out: of 10 lines, 1 to 7 are walked.
void TPrintDetail::RenderListOnly()
{
    const int last = int(work_.size()) - 3;
    const int footer = findMarker(QLatin1Char('[') + mainPrefix_ + QStringLiteral("!footer]"), 0);
    // A footer marker above the table's end means the list stands in the footer, so no jump is
    // made.
    const bool skipDetail = afterTable_ >= 0 && afterTable_ < last && !(footer >= 0 && footer < afterTable_);
    int i = 1;
    while (i <= last) {
        lineIndex_ = i;
        sectionTable_ = nullptr;
        startSeen_ = false;
        // Cleared for each line, since a value left from the line before would keep this one out
        // of Output.
        directive_ = false;
        const QString line = ProcessLine(work_[i]);
        if (!directive_) {
            Output.append(line);
        }
        // The line right after the table is still written; then the walk jumps behind the main
        // table's end marker, or stops if there is none.
        if (skipDetail && i == afterTable_) {
            const int end = findMarker(QLatin1Char('[') + mainPrefix_ + QStringLiteral("!end]"), afterTable_ + 1);
            i = end >= 0 ? end + 1 : int(work_.size());
        } else {
            ++i;
        }
    }
}
