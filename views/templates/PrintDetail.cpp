/*
 * Merges the records of MainTable into an RTF, HTML or text template and collects the lines in
 * Output. Render loads the template, or builds one, into work_; RenderRange walks those lines and
 * calls itself for a section; ProcessLine replaces the bracketed tokens of one line through
 * EvalToken. Markers report back through shared members (startSeen_, directive_, sectionTable_,
 * sectionPrefix_), which RenderRange clears before a line and reads right after it. MainTable,
 * TemplateFile and the options must be set before Render is called.
 */
#include "PrintDetail.h"

#include "DataSetWalk.h"

#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"
#include "data/routines/FieldRoutines.h"
#include "data/services/ShownText.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using kest::views::atEnd;
using kest::views::firstRecord;
using kest::views::nextRecord;
using kest::views::viewCount;

TPrintDetail::TPrintDetail()
{
    PrintFilters = {QStringLiteral("Text Files (*.txt)|*.txt"), QStringLiteral("RTF Files (*.rtf)|*.rtf"),
                    QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*.html")};
    // The brace opened by the first line is closed by the last line of the built-in template. The
    // \cf numbers in the pieces below index this colour table: 0 black, 1 dark red, 2 dark blue.
    RTFIntro = {
        QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2 "
                       "Symbol;}{\\f2\\fswiss\\fprq2 Arial;}{\\f3\\froman Times New Roman;}{\\f4\\fswiss MS Sans Serif;}}"),
        QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green0\\blue128;}")};
    RTFTitle = QStringLiteral("\\deflang1033\\pard\\qc\\plain\\f2\\fs20\\cf0\\b ");
    RTFLabel = QStringLiteral("\\par \\plain\\f2\\fs18\\cf2 ");
    RTFData = QStringLiteral("\\plain\\tab\\plain\\f2\\fs18\\cf0 ");
    RTFPlain = QStringLiteral("\\plain\\f2\\fs18\\cf0 ");
    // A hanging indent: the label starts at the margin, the value at the tab stop 2100 twips in,
    // and wrapped lines continue under the value.
    RTFDefaultLine = QStringLiteral("\\par \\pard\\li2100\\fi-2100\\tx2100\\plain\\f2\\fs18\\cf2 ");
    RTFFirstLabel = QStringLiteral("\\par \\pard\\li2100\\fi-2100\\tx2100\\plain\\f2\\fs20\\cf0\\b ");
    RTFFirstData = QStringLiteral("\\plain\\tab\\plain\\f2\\fs20\\cf1\\b ");
    plainFont_ = QFont(QStringLiteral("Courier"), 10);
    plainFont_.setFixedPitch(true);
    plainFont_.setStyleHint(QFont::TypeWriter);
}

TPrintDetail::~TPrintDetail() = default;

void TPrintDetail::SetTemplateDir(const QString& Dir)
{
    templateDir_ = Dir;
    // The folder is kept with a closing slash; an empty one stays empty and gives an empty list.
    if (!templateDir_.isEmpty() && !templateDir_.endsWith(QLatin1Char('/'))) {
        templateDir_ += QLatin1Char('/');
    }
    ListTemplateFiles(TemplateFiles, templateDir_);
}

void TPrintDetail::ListTemplateFiles(QStringList& Strings, const QString& Dir)
{
    // Exact extensions and files only: "x.tx" or a folder "old.htm" is no template.
    static const QStringList kinds{QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("htm"),
                                   QStringLiteral("html")};
    Strings.clear();
    if (Dir.isEmpty()) {
        return;
    }
    const QFileInfoList entries = QDir(Dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (kinds.contains(entry.suffix().toLower())) {
            Strings.append(entry.fileName());
        }
    }
}

QString TPrintDetail::TemplateExtension() const
{
    return TemplateFile.isEmpty() ? QStringLiteral("rtf") : QFileInfo(TemplateFile).suffix();
}

// The table name that section markers carry, in lower case and without extension: "Request.db"
// gives "request", for markers such as [request!start]. A crosstab goes by the table it is built
// from.
QString TPrintDetail::mainPrefix() const
{
    QString name;
    if (auto* crosstab = dynamic_cast<TCrosstab*>(MainTable)) {
        name = crosstab->SourceDataSet().TableName();
    } else if (auto* table = dynamic_cast<TTable*>(MainTable)) {
        name = table->TableName();
    } else {
        name = MainTableName;
    }
    return name.section(QLatin1Char('.'), 0, 0).toLower();
}

void TPrintDetail::loadTemplate()
{
    QFile file(TemplateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(TemplateFile, file.errorString()));
    }
    QString text = kest::decodeText(file.readAll());
    // Lines are split at the line feed alone, so a carriage return left in would end up inside the
    // template lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source_ = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no empty one.
    if (!source_.isEmpty() && source_.last().isEmpty()) {
        source_.removeLast();
    }
    const QString ext = QFileInfo(TemplateFile).suffix().toLower();
    if (ext == QLatin1String("txt")) {
        TemplateKind = tkText;
    } else if (ext == QLatin1String("rtf")) {
        TemplateKind = tkRTF;
    } else if (ext == QLatin1String("htm") || ext == QLatin1String("html")) {
        TemplateKind = tkHTML;
    } else {
        work_ = source_;
        throw Exception(QStringLiteral("Unknown template format: ") + TemplateFile);
    }
    // escape goes by this kind, formatText by TemplateKind.
    escapeKind_ = TemplateKind;
    if (TemplateKind == tkHTML) {
        PrepareHtmlTemplate();
    } else {
        work_ = source_;
    }
}

// Writes the fields of MainTable as an ordinary RTF template, so the built-in layout renders
// through the same code as a file. A field Status becomes a line with [Status!Label]: and
// [Status].
void TPrintDetail::BuildDefaultTemplate()
{
    TemplateKind = tkRTF;
    escapeKind_ = tkRTF;
    work_ = RTFIntro;
    work_.append(RTFTitle + escape(shownValue(DetailTitle)) + RTFPlain);
    work_.append(QStringLiteral("\\par "));
    work_.append(QLatin1Char('[') + mainPrefix_ + QStringLiteral("!Start]"));
    int first = 0;
    // A hidden first field gives up its place as the highlighted heading line to the second one,
    // if there is one.
    if (MainTable->FieldCount() > 1 && !MainTable->Fields(0)->Visible()) {
        first = 1;
    }
    if (first < MainTable->FieldCount()) {
        const QString name = MainTable->Fields(first)->FieldName();
        work_.append(RTFPlain + RTFFirstLabel + QLatin1Char('[') + name + QStringLiteral("!Label]:") + RTFPlain +
                     RTFFirstData + QLatin1Char('[') + name + QLatin1Char(']'));
    }
    for (int i = first + 1; i < MainTable->FieldCount(); ++i) {
        const TField* field = MainTable->Fields(i);
        // Render makes hidden fields visible only after this has run, so the columns hidden by the
        // user stay out of the built-in layout.
        if (field->Visible()) {
            work_.append(RTFLabel + QLatin1Char('[') + field->FieldName() + QStringLiteral("!Label]:") + RTFPlain +
                         RTFData + QLatin1Char('[') + field->FieldName() + QLatin1Char(']'));
        }
    }
    work_.append(QStringLiteral("\\par ") + QString(44, QLatin1Char('-')));
    work_.append(QStringLiteral("\\par "));
    work_.append(QLatin1Char('[') + mainPrefix_ + QStringLiteral("!End]"));
    // Closes the RTF group. Render appends this line itself, after the walk.
    work_.append(QStringLiteral("}"));
}

void TPrintDetail::Render()
{
    // A call made while a render is under way, from a callback for instance, returns at once and
    // leaves Output alone.
    if (busy_ || !MainTable) {
        return;
    }
    Output.clear();
    work_.clear();
    source_.clear();
    openSections_.clear();
    tableStart_ = tableTitle_ = tableTable_ = tableEnd_ = afterTable_ = -1;
    titleLine_ = tableFirst_ = -1;
    valuesCut_ = false;
    busy_ = true;
    auto* filterTable = dynamic_cast<TFilterTable*>(MainTable);
    if (PrintAll && filterTable) {
        filterTable->SetScanning(true);
    }
    // Fields are remembered by name and looked up again when their visibility is put back, so one
    // that is gone by then is skipped.
    QList<FieldShown> shown;
    try {
        mainPrefix_ = mainPrefix();
        builtIn_ = TemplateFile.isEmpty();
        if (builtIn_) {
            BuildDefaultTemplate();
        } else {
            loadTemplate();
        }
        // viewCount is also 0 for a closed data set, which therefore ends here as well.
        if (viewCount(*MainTable) == 0) {
            throw Exception(QStringLiteral("There are not records to print."));
        }
        for (int i = 0; i < MainTable->FieldCount(); ++i) {
            TField* field = MainTable->Fields(i);
            shown.append({field->FieldName(), field->Visible()});
            // For the run, visibility depends on the tag alone, whatever the user has hidden; both
            // ways out put the old state back.
            field->SetVisible((field->Tag() & NeverShownTag) == 0);
        }
        if (PrintAll) {
            firstRecord(*MainTable);
        } else {
            MainTable->Refresh();
        }
        if (Options & tpoNoDetail) {
            RenderListOnly();
        } else {
            // In the built-in template of n lines, n - 2 is the [..!End] line and n - 1 the
            // closing brace. The range stops before its last index, so neither is written by this
            // call itself.
            RenderRange(*MainTable, mainPrefix_, 0, int(work_.size()) - 2, PrintAll);
        }
    } catch (...) {
        // The same steps as after the try block. Whatever Render changes for the run must be
        // undone in both places; if busy_ stayed set, later calls would do nothing.
        for (const FieldShown& f : shown) {
            if (TField* field = MainTable->FindField(f.name)) {
                field->SetVisible(f.visible);
            }
        }
        if (filterTable) {
            filterTable->SetScanning(false);
        }
        busy_ = false;
        throw;
    }
    for (const FieldShown& f : shown) {
        if (TField* field = MainTable->FindField(f.name)) {
            field->SetVisible(f.visible);
        }
    }
    if (filterTable) {
        filterTable->SetScanning(false);
    }
    // The walk stops short of the last template line; for RTF that line ends the document, so it
    // is added here.
    if (TemplateKind == tkRTF && !Output.isEmpty() && !work_.isEmpty()) {
        Output.append(work_.last());
    }
    busy_ = false;
}

// Gives the first line from From to To, both included, that contains Marker in any case, or -1. A
// negative To searches to the end of the template.
int TPrintDetail::findMarker(const QString& Marker, int From, int To) const
{
    const int last = To < 0 ? int(work_.size()) - 1 : std::min(To, int(work_.size()) - 1);
    for (int i = std::max(From, 0); i <= last; ++i) {
        if (work_[i].contains(Marker, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

// Renders the lines from FirstLine up to, but not including, LastLine. With Iterate, the body
// lines are repeated for each record of Table, while lines before and after the body are written
// once.
void TPrintDetail::RenderRange(TDataSet& Table, const QString& Prefix, int FirstLine, int LastLine, bool Iterate)
{
    if (atEnd(Table) && PrintAll) {
        return;
    }
    // The section's own markers lie within its lines; a later section over
    // the same table must not lend it its body or footer.
    const int bodyMarker = findMarker(QLatin1Char('[') + Prefix + QStringLiteral("!body]"), FirstLine, LastLine);
    const int footerMarker = findMarker(QLatin1Char('[') + Prefix + QStringLiteral("!footer]"), FirstLine, LastLine);
    int bodyStart = bodyMarker >= 0 ? bodyMarker + 1 : FirstLine;
    int bodyEnd = footerMarker >= 0 ? footerMarker : LastLine;
    // A footer marker above the body marker leaves no usable body, so the whole range repeats.
    if (bodyEnd < bodyStart) {
        bodyStart = FirstLine;
        bodyEnd = LastLine;
    }
    const bool mainAll = &Table == MainTable && PrintAll;
    // Steps to the next record; false at the end.
    const auto step = [&] {
        nextRecord(Table);
        // Progress is reported for the walk over the main table, not for detail sections.
        if (mainAll && OnPercentChange) {
            OnPercentChange(*MainTable);
        }
        return !atEnd(Table);
    };
    // A body without lines repeats nothing: its records are stepped through
    // at once, leaving the table at its end as a written body does. Left on
    // an earlier record, a repeat of the same table around this section
    // would start it over from the first record, without end.
    const bool emptyBody = bodyStart >= bodyEnd;
    if (Iterate && FirstLine >= LastLine) {
        while (step()) {
        }
        return;
    }
    int i = FirstLine;
    while (i < LastLine) {
        // ProcessLine gets the text alone, so the line's index is handed over in this member. The
        // flags below must be cleared for each line, since EvalToken only sets them.
        lineIndex_ = i;
        sectionTable_ = nullptr;
        startSeen_ = false;
        directive_ = false;
        const QString line = ProcessLine(work_[i]);
        int next = i + 1;
        if (startSeen_ && sectionTable_) {
            // Table and prefix are copied to locals because the nested RenderRange overwrites both
            // members.
            TDataSet& section = *sectionTable_;
            const QString prefix = sectionPrefix_;
            // The search runs to the end of the template, not to LastLine.
            int endLine = findMarker(QLatin1Char('[') + prefix + QStringLiteral("!end]"), i + 1);
            if (endLine < 0) {
                // A section without its end marker runs to the last line.
                endLine = int(work_.size()) - 1;
            }
            const bool isMain = &section == MainTable;
            bool linked = false;
            if (!isMain) {
                auto* table = dynamic_cast<TTable*>(&section);
                // A table with a master source already follows the main record; others are limited
                // to its key here. The link comes before firstRecord, so that the walk starts
                // inside the range.
                if (!table || !table->MasterSource()) {
                    linked = LinkDetail(*MainTable, section);
                }
                firstRecord(section);
            } else if (PrintAll) {
                if (TemplateKind == tkHTML) {
                    AddDetailAnchor();
                }
                firstRecord(section);
            }
            if (isMain && !PrintAll) {
                // Nothing repeats: the following lines are processed once.
            } else {
                if (TemplateKind == tkHTML) {
                    // In HTML the text around the start marker is written once ahead of the
                    // records, without its first line break. In the other kinds the start line is
                    // dropped.
                    QString start = line;
                    const int br = start.indexOf(QStringLiteral("<br>"), 0, Qt::CaseInsensitive);
                    if (br >= 0) {
                        start.remove(br, 4);
                    }
                    Output.append(start);
                }
                // A section without records writes none of its lines, not even its header or end
                // line.
                if (viewCount(section) > 0 && endLine > i) {
                    // While a table is on this list, a record count inside its section reads the
                    // current range instead of linking again. It must come off when an exception
                    // passes too.
                    openSections_.append(&section);
                    try {
                        RenderRange(section, prefix, i + 1, endLine, true);
                    } catch (...) {
                        openSections_.removeLast();
                        throw;
                    }
                    openSections_.removeLast();
                    // The nested lines may have left these set, and ProcessLine would then stop at
                    // the first token of the end line.
                    sectionTable_ = nullptr;
                    startSeen_ = false;
                    directive_ = false;
                    lineIndex_ = endLine;
                    // The end marker itself turns into nothing, but text beside it on the line is
                    // kept.
                    Output.append(ProcessLine(work_[endLine]));
                }
                next = endLine + 1;
                // Lifts only a range that was set above.
                if (linked) {
                    unlinkDetail(section);
                }
            }
        } else if (!directive_) {
            Output.append(line);
        }
        // Equality matters. In the built-in template a list's inner call has walked all records
        // when next jumps from the start line to n - 1, past bodyEnd at n - 2, so the outer call
        // does not repeat them.
        if (next == bodyEnd && Iterate) {
            bool more = step();
            while (more && emptyBody) {
                more = step();
            }
            if (more) {
                if (mainAll && TemplateKind == tkHTML) {
                    AddDetailAnchor();
                }
                next = bodyStart;
            }
        }
        i = next;
    }
}

// Remembers the indent and character format in force, so that formatText can continue a value of
// several lines in the same look. From "\pard\li2100\fi-2100\plain\f2\fs18 Text" it keeps
// "\li2100" and "\plain\f2\fs18".
void TPrintDetail::trackRtfFormatting(const QString& Line)
{
    const int plain = Line.lastIndexOf(QStringLiteral("\\plain"));
    if (plain >= 0) {
        const QString after = Line.mid(plain + 6);
        const int blank = after.indexOf(QLatin1Char(' '));
        lastPlain_ = QStringLiteral("\\plain") + (blank >= 0 ? after.left(blank) : after);
    }
    int at = Line.indexOf(QStringLiteral("\\li"));
    while (at >= 0) {
        const QString after = Line.mid(at + 3);
        int stop = after.indexOf(QLatin1Char('\\'));
        if (stop < 0) {
            stop = after.indexOf(QLatin1Char(' '));
        }
        lastIndent_ = QStringLiteral("\\li") + (stop >= 0 ? after.left(stop) : after);
        at = Line.indexOf(QStringLiteral("\\li"), at + 3);
    }
}

QString TPrintDetail::ProcessLine(const QString& Line)
{
    if (TemplateKind == tkRTF) {
        // Runs before the tokens are filled in, because formatText needs the format of this very
        // line.
        trackRtfFormatting(Line);
    }
    // Lines that writtenLine names go out unchanged, brackets included.
    if (writtenLine(lineIndex_)) {
        return Line;
    }
    QString result;
    QString rest = Line;
    int open = rest.indexOf(QLatin1Char('['));
    while (open >= 0) {
        const int close = rest.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            break;
        }
        result += rest.left(open);
        const QString token = rest.mid(open + 1, close - open - 1);
        QString value;
        // A token that cannot be evaluated stays in the text with its brackets. A value goes
        // straight to the result and is not scanned again, so brackets inside data are not taken
        // for tokens.
        result += EvalToken(token, value) ? value : rest.mid(open, close - open + 1);
        rest = rest.mid(close + 1);
        // After a marker the rest of the line is added as it stands, with its tokens unevaluated.
        if (startSeen_ || directive_) {
            break;
        }
        open = rest.indexOf(QLatin1Char('['));
    }
    result += rest;
    // Tabs are set last, since the columns depend on the length of the values.
    if (TemplateKind == tkText && !tabs_.isEmpty()) {
        result = ApplyTabs(result);
    }
    return result;
}

// True means the token is replaced by Result, which may be empty; false leaves it as written.
// Markers also set the members that RenderRange reads.
bool TPrintDetail::EvalToken(const QString& Token, QString& Result)
{
    QString t = Token.toLower();
    Result.clear();
    if (t.contains(QStringLiteral("$tabs"))) {
        readTabs(t);
        // This flag keeps the line out of the output, although false leaves the token in its text.
        directive_ = true;
        return false;
    }
    if (t.endsWith(QStringLiteral("!recordcount"))) {
        // 12 is the length of "!recordcount": "request!recordcount" leaves "request".
        TDataSet* table = FindTable(t.left(t.size() - 12));
        if (!table) {
            return false;
        }
        // A table inside its own section is linked already: linking it again
        // would lift its range in the middle of the walk.
        const bool linked = table == sectionTable_ || table == MainTable || openSections_.contains(table);
        Result = QString::number(linked ? viewCount(*table) : linkedCount(*table));
        return true;
    }
    if (t.endsWith(QStringLiteral("!start"))) {
        const QString prefix = t.left(t.size() - 6);
        // With no such table the marker is tried as a field name further down.
        if (TDataSet* table = FindTable(prefix)) {
            sectionTable_ = table;
            sectionPrefix_ = prefix;
            startSeen_ = true;
            directive_ = true;
            return true;
        }
    }
    if (t.contains(QStringLiteral("!body")) || t.contains(QStringLiteral("!footer")) || t.contains(QStringLiteral("!end"))) {
        directive_ = true;
        return true;
    }
    const bool label = t.endsWith(QStringLiteral("!label"));
    QString name = Token;
    if (label) {
        name = name.left(name.indexOf(QLatin1Char('!')));
    }
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        TDataSet* table = FindTable(name.left(dot).toLower());
        if (!table || !table->Active()) {
            return false;
        }
        // A table that has run out gives a blank, not the bare token.
        if (atEnd(*table)) {
            return true;
        }
        return evalFieldToken(*table, name.mid(dot + 1), label, Result);
    }
    // A name without a table belongs to the main table, also inside a detail section.
    return evalFieldToken(*MainTable, name, label, Result);
}

// Resolves "Field" or "Field:Column". In the second form the field's value is the key, and the
// result is that column of the record the cache holds for it.
bool TPrintDetail::evalFieldToken(TDataSet& Table, const QString& Name, bool Label, QString& Result)
{
    QString fieldName = Name;
    QString lookupField;
    const int colon = Name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        fieldName = Name.left(colon);
        lookupField = Name.mid(colon + 1);
    }
    ConvertFieldName(fieldName);
    TField* field = Table.FindField(fieldName);
    if (!field) {
        return false;
    }
    if (colon < 0) {
        Result = Label ? escape(field->DisplayLabel()) : FormatValue(*field);
        return true;
    }
    TQuorTableCache* cache = OnFindFieldCache ? OnFindFieldCache(*MainTable, field->FieldName()) : nullptr;
    if (!cache) {
        return false;
    }
    if (LookupCache) {
        const QString key = cache->Name() + QLatin1Char('.') + field->FieldName().toLower() + QLatin1Char('=');
        for (const QString& entry : LookupCache->LookupMap()) {
            // An entry such as "name.field=" bars the lookup when something follows the equals
            // sign; an entry with nothing after it does not.
            if (entry.startsWith(key, Qt::CaseInsensitive) && entry.size() > key.size()) {
                return false;
            }
        }
    }
    if (Label) {
        Result = QStringLiteral("LABEL NEEDED HERE");
        return true;
    }
    ConvertFieldName(lookupField);
    Result = formatText(shownValue(cache->GetFieldValue(field->AsString(), lookupField, QString()).toString()));
    return true;
}

void TPrintDetail::readTabs(const QString& Token)
{
    const int at = Token.indexOf(QStringLiteral("$tabs"));
    // Skips "$tabs" and the one character after it: "$tabs 10,25" gives 10 and 25. A bare "$tabs"
    // leaves no stops, which turns tab setting off.
    const QStringList parts = Token.mid(at + 5 + 1).split(QLatin1Char(','));
    tabs_.clear();
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        // Bounded: at most MaxTabStops stops, none past MaxTabColumn, so a
        // stray token cannot pad a line without end.
        if (ok && value >= 1 && value <= MaxTabColumn && tabs_.size() < MaxTabStops) {
            tabs_.append(value);
        }
    }
}

// Each tab takes the next stop in turn, whatever the current column. Columns count from 1: stop 10
// pads to 9 characters, so the next one stands in column 10. Tabs beyond the last stop stay as
// they are.
QString TPrintDetail::ApplyTabs(const QString& Line) const
{
    QString result;
    int stop = 0;
    for (const QChar c : Line) {
        if (c == QLatin1Char('\t') && stop < tabs_.size()) {
            const int column = tabs_[stop++];
            while (result.size() < column - 1) {
                result += QLatin1Char(' ');
            }
        } else {
            result += c;
        }
    }
    return result;
}

QString TPrintDetail::escape(const QString& Text) const
{
    QString out;
    out.reserve(Text.size());
    switch (escapeKind_) {
    case tkRTF:
        for (const QChar c : Text) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() > 127) {
                // Unicode escape with "?" for readers that do not know it.
                out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
            } else {
                out += c;
            }
        }
        return out;
    case tkHTML:
        for (const QChar c : Text) {
            switch (c.unicode()) {
            case '&': out += QStringLiteral("&amp;"); break;
            case '<': out += QStringLiteral("&lt;"); break;
            case '>': out += QStringLiteral("&gt;"); break;
            case '"': out += QStringLiteral("&quot;"); break;
            default: out += c;
            }
        }
        return out;
    default:
        return Text;
    }
}

QString TPrintDetail::FormatValue(const TField& Field) const
{
    // A float is written in full: the field's display precision is for
    // the screen, and a rounded value would read back as another number.
    if (Field.DataType() == ftFloat && !Field.OnGetText && !Field.IsNull()) {
        return formatText(FullFloatText(Field.AsFloat()));
    }
    // A memo is written whole; other values are subject to ShownValueLimit. A float with its own
    // text handler also comes this way and keeps the handler's text.
    return formatText(Field.DataType() == ftMemo ? Field.AsString() : shownValue(Field.DisplayText()));
}

// A limit of 0 or less means no limit. valuesCut_ records that something was shortened, until the
// next Render clears it.
QString TPrintDetail::shownValue(const QString& Text) const
{
    if (ShownValueLimit <= 0 || Text.size() <= ShownValueLimit) {
        return Text;
    }
    valuesCut_ = true;
    return kest::CutText(Text, ShownValueLimit);
}

QString TPrintDetail::formatText(const QString& Text) const
{
    if (Text.isEmpty() || TemplateKind == tkText) {
        return Text;
    }
    // The pair comes first, so that it counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = Text.split(breaks);
    QString result = escape(lines.first());
    // In RTF the first break starts a new paragraph in the remembered indent and format, and later
    // ones are line breaks within it: three lines give one \par and one \line.
    for (int i = 1; i < lines.size(); ++i) {
        result += QStringLiteral("\r\n");
        if (TemplateKind == tkHTML) {
            result += QStringLiteral("<br>");
        } else if (i == 1) {
            result += QStringLiteral("\\par \\pard") + lastIndent_ + lastPlain_ + QLatin1Char(' ');
        } else {
            result += QStringLiteral("\\line ");
        }
        result += escape(lines[i]);
    }
    // The new paragraph above has replaced the hanging indent of the built-in layout; this sets it
    // up again for what follows.
    if (builtIn_ && lines.size() > 1) {
        result += QStringLiteral("\r\n") + RTFDefaultLine;
    }
    return result;
}

// Finds a section's table by the name in its marker. The main table needs no lookup; other names
// are mapped to a physical table first. Null makes the callers treat the token as unknown.
TDataSet* TPrintDetail::FindTable(const QString& Name)
{
    if (Name.compare(mainPrefix_, Qt::CaseInsensitive) == 0) {
        return MainTable;
    }
    if (!LookupCache || !OnFindTable) {
        return nullptr;
    }
    QString physical;
    LookupCache->MapTableName(Name, physical);
    TDataSet* table = OnFindTable(physical);
    // A closed table is opened here and stays open after the render.
    if (table && !table->Active()) {
        if (auto* filterTable = dynamic_cast<TFilterTable*>(table)) {
            filterTable->SetActive(true);
        } else {
            table->Open();
        }
    }
    return table;
}

// Limits Detail to the records of the master's current record, whose first field is taken as the
// key. True means a range was set that unlinkDetail has to lift; a query needs no undoing.
bool TPrintDetail::LinkDetail(TDataSet& Master, TDataSet& Detail)
{
    const QVariant key = Master.Fields(0)->Value();
    if (auto* query = dynamic_cast<TQuery*>(&Detail)) {
        // The query is closed and opened again so that it runs with the new key as its first
        // parameter.
        query->Close();
        if (query->Params().Count() > 0) {
            query->Params().Items(0).SetValue(key);
        }
        query->Open();
        return false;
    }
    if (auto* table = dynamic_cast<TTable*>(&Detail)) {
        // The same key at both ends keeps just the records that match it.
        table->SetRange({key}, {key});
        return true;
    }
    return false;
}

void TPrintDetail::unlinkDetail(TDataSet& Detail)
{
    try {
        if (auto* table = dynamic_cast<TTable*>(&Detail)) {
            table->CancelRange();
        }
    } catch (const std::exception&) {
        // The range goes with the table; a failure to lift it changes no output.
    }
}

int TPrintDetail::linkedCount(TDataSet& Table)
{
    const bool linked = LinkDetail(*MainTable, Table);
    // Counted while the range is in force; lifted first, the count would cover the whole table.
    const int count = viewCount(Table);
    if (linked) {
        unlinkDetail(Table);
    }
    return count;
}
