#include "TextDocumentLimits.h"

#include "HtmlLimits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace kest::mail {

// Named apart from the mail parser's budget, which is built in one unit
// with this file.
namespace textdocument {
namespace {

// The reader's work in units of about a nanosecond on a busy machine
// (measured: View All of 1,000 requests, 1.2 MB, in about two and a half
// seconds, 8,000 nested div in five, 2,000 pictures in one paragraph in
// three, a row of 1,000 cells over 1,000 rows in sixteen, one style rule
// over 1,000 nested div in a minute, 20,000 items of one list in ninety).
//
// Two ceilings. What a document costs once for each character, tag,
// attribute and cell it writes grows with its size alone: a long list of
// requests is such a document, and is shown when all of its work is within
// MaxDocumentWork (about 2.5 MB of a list's tables). The rest is the
// work the shape of the markup makes, beyond its size: elements walking
// the elements open around them, pictures walking their paragraph, list
// items their list, style rules every element and its ancestors, and cells
// a table is filled out with. Every costly shape lives there, and it must
// stay within MaxWork on its own.
constexpr qint64 CharWork = 500;        // a character read and inserted
constexpr qint64 TagWork = 40'000;      // a start tag: its element, formats, attributes
constexpr qint64 EndTagWork = 5'000;    // an end tag
constexpr qint64 RunWork = 5;           // a tag's run of text passing another run of its paragraph
constexpr qint64 AttributeWork = 3'000; // an attribute read and applied
constexpr qint64 LevelWork = 400;       // an element's or end tag's look at one open element
constexpr qint64 PictureWork = 250'000; // a picture (or background) looked up
constexpr qint64 BlockItemWork = 100;   // a picture's walk over one character of its paragraph
constexpr qint64 TagItems = 20;         // ... over a tag's run, in characters
constexpr qint64 CellWork = 20'000;     // a table cell made
constexpr qint64 ListItemWork = 500;    // a list item passing another item of its list
constexpr qint64 RuleWork = 300;        // a style rule (three bytes of a sheet) matched at one open element
constexpr qint64 MaxWork = 4'000'000'000;
constexpr qint64 MaxDocumentWork = 8'000'000'000;

// The layout's work, in the same units: what a cell, a character and a
// start tag cost to lay out in a table of their own, times two for each
// table around that one. A table lays out each of its cells more than once
// (to find its columns' widths, then at them), so whatever a table nested
// N deep holds is laid out about 2^(N-1) times over (measured at a window's
// width: a row of two short cells in 0.11 ms flat, 0.6 ms four tables deep,
// 9 ms eight deep; View All of 1,343 requests in 2.1 s flat, 14 s inside
// three page-frame tables and 38 s inside five).
constexpr double CellLayoutWork = 60'000;
constexpr double CharLayoutWork = 300;
constexpr double TagLayoutWork = 2'000;
constexpr double MaxLayoutWork = 6'000'000'000;

// Memory in bytes: a character (the text's copies), an element, an
// attribute (the reader keeps each element's name and value strings: about
// 140 bytes measured, however short), a cell.
constexpr qint64 CharMemory = 16;
constexpr qint64 ElementMemory = 1'000;
constexpr qint64 AttributeMemory = 160;
constexpr qint64 CellMemory = 400;
constexpr qint64 MaxMemory = 300 * 1024 * 1024;

// The most columns the reader gives one cell (it bounds colspan so).
constexpr qint64 WidestCell = 20'480;
// A style sheet the reader loads from elsewhere (a link, an @import): its
// size is not known here, so it is taken as large as a document may be.
constexpr qint64 UnknownSheet = MaxHtmlBytes;

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == QLatin1String(n)) {
            return true;
        }
    }
    return false;
}

bool isVoid(const QString& name)
{
    return oneOf(name, {"img", "br", "hr", "meta"});
}

// Elements the reader never displays, nor anything inside them.
bool isHidden(const QString& name)
{
    return oneOf(name, {"head", "link", "meta", "script", "style", "title"});
}

// Elements the reader displays as blocks (a new paragraph closes inline
// elements up to the nearest of them).
bool isBlock(const QString& name)
{
    return oneOf(name, {"blockquote", "body", "caption", "center", "dd", "div", "dl",  "dt", "h1", "h2", "h3", "h4",
                        "h5",         "h6",   "hr",      "li",     "ol", "p",   "pre", "qt", "td", "th", "ul"});
}

// Block elements that always begin an empty paragraph of their own.
bool beginsParagraph(const QString& name)
{
    return oneOf(name,
                 {"p", "div", "li", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "center", "dd", "dt"});
}

// A word as the reader reads a tag name or an attribute: quoted, or up to a
// space, "<", ">", "=" or "/>". Exact is false when the reader's name for it
// may differ from its letters in lower case (quotes, entities, non-ASCII).
struct Word {
    QString name;
    bool exact = true;
    bool empty = true;
    qsizetype from = 0; // where its text begins, and ends
    qsizetype to = 0;
};

struct Entry {
    QString name;
    bool certain = true;
    bool any = false;     // a name not known: may be any element
    bool hides = false;   // may be an element never displayed, nor its content
    bool mayHide = false; // may be inside (or be) such an element
    qsizetype table = -1; // a row's or table part's table, when certain
    qint64 rows = 0;      // a table's rows placed for certain
    qint64 width = 0;     // a row's columns; a table's widest row
};

class Pass {
public:
    explicit Pass(const QString& html) : s_(html), n_(html.size()) {}

    TTextDocumentCost run()
    {
        bool within = spendFlat(n_ * CharWork, n_ * CharMemory) && read();
        if (within) {
            popTo(0);
            // Cells no row is known to hold widen every table's rows; rows
            // no table is known to hold may be as wide as any (counted in
            // floating point: the products of a hostile document overflow).
            const double cells = double(placedCells_) + double(unplacedWidth_) * double(placedRows_)
                + double(unplacedRows_) * (double(widestRow_) + double(unplacedWidth_));
            // The cells the markup writes cost as any element; the ones the
            // reader adds to fill its tables out are the shape's.
            const double filled = std::max(cells - double(writtenCells_), 0.0);
            within = filled <= double(MaxWork / CellWork)
                && spendFlat(qint64(cells - filled) * CellWork, qint64(cells - filled) * CellMemory)
                && spend(qint64(filled) * CellWork, qint64(filled) * CellMemory);
        }
        // Cells no table is known to hold may be in the deepest one.
        layout_ += (double(unplacedWidth_) * double(placedRows_)
                    + double(unplacedRows_) * (double(widestRow_) + double(unplacedWidth_)))
            * CellLayoutWork * layoutWeight(deepestTables_);
        const bool laysOut = within && layout_ <= MaxLayoutWork;
        return {within,  deepest_, deepestTables_, work_, memory_, laysOut,
                qint64(std::min(layout_, double(MaxLayoutWork) * 1000))};
    }

private:
    // How many times over the layout lays out what Tables tables hold.
    static double layoutWeight(qint64 tables)
    {
        return tables <= 1 ? 1.0 : std::ldexp(1.0, int(std::min<qint64>(tables - 1, 1000)));
    }

    // Work the shape of the markup makes.
    bool spend(qint64 work, qint64 memory)
    {
        shapeWork_ += work;
        return spendFlat(work, memory) && shapeWork_ <= MaxWork;
    }

    // Work each character, tag, attribute or cell costs once.
    bool spendFlat(qint64 work, qint64 memory)
    {
        work_ += work;
        memory_ += memory;
        return work_ <= MaxDocumentWork && memory_ <= MaxMemory && shapeWork_ <= MaxWork;
    }

    bool read()
    {
        while (i_ < n_) {
            const qsizetype lt = s_.indexOf(u'<', i_);
            const qsizetype end = lt < 0 ? n_ : lt;
            text(i_, end);
            if (lt < 0) {
                break;
            }
            i_ = lt + 1;
            if (!tag()) {
                return false;
            }
        }
        return true;
    }

    // Text between tags: in a style element it is the style sheet.
    void text(qsizetype from, qsizetype to)
    {
        if (from >= to) {
            return;
        }
        blockItems_ += to - from;
        layout_ += double(to - from) * CharLayoutWork * layoutWeight(tables_);
        if (inStyle_) {
            const QStringView sheet = QStringView(s_).mid(from, to - from);
            sheetBytes_ += to - from;
            // A sheet can load pictures and other sheets; an entity may spell either.
            if (sheet.contains(u'@') || sheet.contains(u'&') || sheet.contains(u'\\')) {
                sheetBytes_ += UnknownSheet;
            }
            if (sheet.contains(QLatin1String("url"), Qt::CaseInsensitive)) {
                sheetLoads_ = true;
            }
        }
    }

    void eatSpace()
    {
        while (i_ < n_ && isSpace(s_[i_]) && s_[i_] != QChar::ParagraphSeparator) {
            ++i_;
        }
    }

    bool at(QChar c, qsizetype ahead = 0) const { return i_ + ahead < n_ && s_[i_ + ahead] == c; }

    Word word()
    {
        Word w;
        if (at(u'"') || at(u'\'')) {
            const QChar quote = s_[i_];
            ++i_;
            w.from = i_;
            while (i_ < n_) {
                const QChar c = s_[i_++];
                // A single quote after a backslash does not end the word.
                if (c == quote && (quote == u'"' || s_[i_ - 2] != u'\\')) {
                    break;
                }
                w.empty = false;
            }
            w.to = i_;
            w.exact = false;
            return w;
        }
        w.from = i_;
        while (i_ < n_) {
            const QChar c = s_[i_++];
            if (c == u'>' || (c == u'/' && at(u'>')) || c == u'<' || c == u'=' || isSpace(c)) {
                --i_;
                break;
            }
            if (c.unicode() >= 0x80 || c == u'&') {
                w.exact = false;
            }
            w.empty = false;
        }
        w.to = i_;
        if (w.exact) {
            w.name = s_.mid(w.from, w.to - w.from).toLower();
        }
        return w;
    }

    // After "<": a comment, an end tag or a start tag.
    bool tag()
    {
        eatSpace();
        blockItems_ += TagItems;
        if (at(u'!')) {
            ++i_;
            if (at(u'-') && at(u'-', 1)) {
                const qsizetype end = s_.indexOf(QLatin1String("-->"), i_ + 2);
                i_ = end < 0 ? n_ : end + 3;
            } else {
                skipPastTagEnd();
            }
            return true;
        }
        inStyle_ = false;
        // The element (or the text after an end tag) walks the open
        // elements; its run of text walks the runs of its paragraph.
        const bool end = at(u'/');
        if (!spendFlat(end ? EndTagWork : TagWork, ElementMemory)
            || !spend(LevelWork * (qint64(open_.size()) + 3) + RunWork * blockTags_, 0)) {
            return false;
        }
        ++blockTags_;
        if (end) {
            ++i_;
            const Word name = word();
            skipPastTagEnd();
            endTag(name);
            return true;
        }
        return startTag();
    }

    void skipPastTagEnd()
    {
        while (i_ < n_) {
            if (s_[i_++] == u'>') {
                break;
            }
        }
    }

    bool startTag()
    {
        const Word name = word();
        bool colspan = false;
        bool rowspan = false;
        bool loads = false;
        bool styled = false;
        if (i_ < n_ && isSpace(s_[i_])) {
            int attributes = 0;
            while (i_ < n_) {
                eatSpace();
                if (at(u'>') || at(u'/')) {
                    break;
                }
                const Word key = word();
                if (key.empty) {
                    break;
                }
                if (++attributes > MaxHtmlAttributes || !spendFlat(AttributeWork, AttributeMemory)) {
                    return false;
                }
                eatSpace();
                Word value;
                if (at(u'=')) {
                    ++i_;
                    eatSpace();
                    value = word();
                }
                const auto is = [&](const char* n) { return !key.exact || key.name == QLatin1String(n); };
                colspan = colspan || is("colspan");
                rowspan = rowspan || is("rowspan");
                styled = styled || is("style");
                const QStringView v = QStringView(s_).mid(value.from, value.to - value.from);
                loads = loads || is("background")
                    || (is("style")
                        && (v.contains(QLatin1String("url"), Qt::CaseInsensitive) || v.contains(u'&')
                            || v.contains(u'\\')));
            }
        }
        bool closed = false;
        while (i_ < n_ && s_[i_] != u'>') {
            closed = closed || s_[i_] == u'/';
            ++i_;
        }
        ++i_;

        layout_ += TagLayoutWork * layoutWeight(tables_);
        const bool any = !name.exact;
        const QString& n = name.name;
        const bool picture = any || n == QLatin1String("img");
        if (picture || loads || sheetLoads_) {
            if (!spend(PictureWork + (picture ? BlockItemWork * blockItems_ : 0), 0)) {
                return false;
            }
        }
        // Each rule is matched at the element and at every element around
        // it, and each match may walk up to the top.
        const qint64 levels = qint64(open_.size()) + 4;
        if (sheetBytes_ > 0 && !spend(RuleWork * levels * levels * (sheetBytes_ / 3 + 1), 0)) {
            return false;
        }
        // A list item is added to its list past every item before it. The
        // count starts again with a list that surely has no list around it.
        if (oneOf(n, {"ul", "ol"}) && topmost({"ul", "ol"}) < 0) {
            listItems_ = 0;
        }
        if (any || n == QLatin1String("li")) {
            if (!spend(ListItemWork * listItems_, 0)) {
                return false;
            }
            ++listItems_;
        }
        // A new paragraph, when surely shown and surely new. A cell is one
        // unless spans or styles may leave the reader without a cell for
        // it: it then keeps the paragraph it is in current, and so does any
        // paragraph after it until a picture ends that one.
        irregularCells_ = irregularCells_ || any || colspan || rowspan || styled || sheetBytes_ > 0;
        const bool cell = any || oneOf(n, {"td", "th"});
        writtenCells_ += cell ? 1 : 0;
        if (cell && irregularCells_) {
            cellPending_ = true;
        } else if ((cell || beginsParagraph(n)) && hidden_ == 0 && !cellPending_) {
            blockItems_ = 0;
            blockTags_ = 0;
        }
        if (picture && hidden_ == 0) {
            cellPending_ = false;
        }
        if (any || n == QLatin1String("style")) {
            inStyle_ = true;
        }
        if (any || n == QLatin1String("link")) {
            sheetBytes_ += UnknownSheet;
        }
        if (any) {
            anyTag(closed, colspan ? WidestCell : 1);
        } else if (!n.isEmpty() && !isVoid(n)) {
            place(n, closed, (colspan ? WidestCell : 1), rowspan);
        }
        deepest_ = std::max<qint64>(deepest_, qint64(open_.size()));
        return qint64(open_.size()) <= MaxHtmlNesting;
    }

    // A tag whose name is not known: it may be any element, a cell
    // included, and close anything the reader closes for one.
    void anyTag(bool closed, qint64 width)
    {
        forget(0);
        push(QStringLiteral("table"), false);
        push(QStringLiteral("tr"), false);
        unplacedRows_ += 1;
        unplacedWidth_ += width;
        if (!closed) {
            push(QString(), false);
            open_.back().any = true;
        }
    }

    void place(const QString& n, bool closed, qint64 width, bool rowspan)
    {
        if (rowspan && oneOf(n, {"td", "th"})) {
            unplacedWidth_ += width;
        }
        qsizetype table = -1; // the table a row or table part goes into, when known
        if (oneOf(n, {"td", "th"})) {
            placeCell(width);
        } else if (n == QLatin1String("tr")) {
            table = placeRow();
        } else if (oneOf(n, {"thead", "tbody", "tfoot", "caption"})) {
            table = placeUnder({"table"});
        } else if (oneOf(n, {"dd", "dt"})) {
            (void)placeUnder({"dl"});
        } else if (n == QLatin1String("li")) {
            placeListItem();
        } else if (n == QLatin1String("p")) {
            placeParagraph();
        } else if (oneOf(n, {"body", "qt"})) {
            placeBody();
        }
        if (!closed) {
            push(n, true);
            open_.back().table = table;
        }
    }

    // A cell goes into the nearest row, or a table and row made for it.
    void placeCell(qint64 width)
    {
        const qsizetype row = topmost({"tr"});
        if (row < 0) {
            const qsizetype table = push(QStringLiteral("table"), true);
            open_[table].rows = 1;
            const qsizetype made = push(QStringLiteral("tr"), true);
            open_[made].table = table;
            open_[made].width = width;
        } else if (open_[row].certain) {
            popTo(row + 1);
            open_[row].width += width;
        } else {
            forget(lowest({"tr"}) + 1);
            push(QStringLiteral("table"), false);
            push(QStringLiteral("tr"), false);
            unplacedRows_ += 1;
            unplacedWidth_ += width;
        }
    }

    // A row goes into the nearest table or table part, or a table made for
    // it; returns its table when known.
    qsizetype placeRow()
    {
        const qsizetype table = topmost({"table"});
        if (table < 0) {
            const qsizetype made = push(QStringLiteral("table"), true);
            open_[made].rows = 1;
            return made;
        }
        const qsizetype parent = topmost({"table", "thead", "tbody", "tfoot"});
        if (open_[table].certain && open_[parent].certain) {
            popTo(parent + 1);
            const qsizetype owner = open_[parent].name == QLatin1String("table") ? parent : open_[parent].table;
            if (owner >= 0) {
                open_[owner].rows += 1;
                return owner;
            }
        } else if (open_[table].certain) {
            forget(table + 1);
        } else {
            forget(lowest({"table", "thead", "tbody", "tfoot"}) + 1);
            push(QStringLiteral("table"), false);
        }
        unplacedRows_ += 1;
        return -1;
    }

    // Table parts and definitions go into the nearest element they belong
    // in, or to the top of the document when there is none.
    qsizetype placeUnder(std::initializer_list<const char*> parents)
    {
        const qsizetype parent = topmost(parents);
        if (parent < 0) {
            popTo(0);
        } else if (open_[parent].certain) {
            popTo(parent + 1);
            return parent;
        } else {
            forget(0);
        }
        return -1;
    }

    // A list item closes the list item it is in.
    void placeListItem()
    {
        if (open_.empty()) {
            return;
        }
        if (open_.back().certain) {
            if (open_.back().name == QLatin1String("li")) {
                popTo(open_.size() - 1);
            }
            return;
        }
        for (qsizetype k = qsizetype(open_.size()) - 1; k >= 0; --k) {
            if (open_[k].certain) {
                if (open_[k].name == QLatin1String("li")) {
                    open_[k].certain = false;
                }
                return;
            }
        }
    }

    // A paragraph closes the inline elements it is in, and the paragraph
    // that is the nearest block around them.
    void placeParagraph()
    {
        for (qsizetype k = qsizetype(open_.size()) - 1; k >= 0; --k) {
            const Entry& e = open_[k];
            if (!e.certain || e.mayHide) {
                const qsizetype p = lowest({"p"});
                if (p >= 0) {
                    forget(p);
                }
                return;
            }
            if (isBlock(e.name)) {
                if (e.name == QLatin1String("p")) {
                    popTo(k);
                }
                return;
            }
        }
    }

    // A body is never placed inside a head.
    void placeBody()
    {
        while (!open_.empty() && open_.back().certain && open_.back().name == QLatin1String("head")) {
            popTo(open_.size() - 1);
        }
        if (!open_.empty() && !open_.back().certain) {
            const qsizetype head = lowest({"head"});
            if (head >= 0) {
                forget(head);
            }
        }
    }

    // An end tag closes the nearest open element of its name.
    void endTag(const Word& name)
    {
        if (!name.exact) {
            forget(0);
            return;
        }
        const QString n = name.name.trimmed();
        if (n.isEmpty() || isVoid(n)) {
            return;
        }
        for (qsizetype j = qsizetype(open_.size()) - 1; j >= 0; --j) {
            const Entry& e = open_[j];
            if (!e.any && e.name != n) {
                continue;
            }
            if (e.certain) {
                popTo(j);
            } else {
                forget(lowestNamed(n) + 1);
            }
            return;
        }
    }

    bool matches(const Entry& e, std::initializer_list<const char*> names) const
    {
        if (e.any) {
            return true;
        }
        for (const char* n : names) {
            if (e.name == QLatin1String(n)) {
                return true;
            }
        }
        return false;
    }

    qsizetype topmost(std::initializer_list<const char*> names) const
    {
        for (qsizetype k = qsizetype(open_.size()) - 1; k >= 0; --k) {
            if (matches(open_[k], names)) {
                return k;
            }
        }
        return -1;
    }

    qsizetype lowest(std::initializer_list<const char*> names) const
    {
        for (qsizetype k = 0; k < qsizetype(open_.size()); ++k) {
            if (matches(open_[k], names)) {
                return k;
            }
        }
        return -1;
    }

    qsizetype lowestNamed(const QString& name) const
    {
        for (qsizetype k = 0; k < qsizetype(open_.size()); ++k) {
            if (open_[k].any || open_[k].name == name) {
                return k;
            }
        }
        return -1;
    }

    qsizetype push(const QString& name, bool certain)
    {
        Entry e;
        e.name = name;
        e.certain = certain;
        e.hides = name.isEmpty() || isHidden(name);
        e.mayHide = hidden_ > 0 || e.hides;
        if (e.hides) {
            ++hidden_;
        }
        if (name.isEmpty() || name == QLatin1String("table")) {
            ++tables_;
            deepestTables_ = std::max(deepestTables_, tables_);
        }
        open_.push_back(e);
        return qsizetype(open_.size()) - 1;
    }

    // Pops the entries from From up, a row's width going to its table and
    // a table's cells to the count.
    void popTo(qsizetype from)
    {
        while (qsizetype(open_.size()) > from) {
            const Entry e = open_.back();
            open_.pop_back();
            if (e.hides) {
                --hidden_;
            }
            if (e.name.isEmpty() || e.name == QLatin1String("table")) {
                --tables_;
            }
            if (e.name == QLatin1String("tr") && e.table >= 0) {
                open_[e.table].width = std::max(open_[e.table].width, e.width);
            } else if (e.name == QLatin1String("tr")) {
                widestRow_ = std::max(widestRow_, e.width);
            }
            if (e.name == QLatin1String("table")) {
                // tables_ now counts the tables around this one.
                layout_ += double(e.rows) * double(e.width) * CellLayoutWork * layoutWeight(tables_ + 1);
                placedCells_ += e.rows * e.width;
                placedRows_ += e.rows;
                widestRow_ = std::max(widestRow_, e.width);
            }
        }
    }

    // The reader may have closed the elements from From up: they stay
    // counted, but no longer as surely open.
    void forget(qsizetype from)
    {
        for (qsizetype k = std::max<qsizetype>(from, 0); k < qsizetype(open_.size()); ++k) {
            open_[k].certain = false;
        }
    }

    const QString& s_;
    const qsizetype n_;
    qsizetype i_ = 0;
    std::vector<Entry> open_;
    qint64 hidden_ = 0; // entries that may hide what is inside them
    qint64 tables_ = 0;
    qint64 deepest_ = 0;
    qint64 deepestTables_ = 0;
    qint64 work_ = 0;      // all of it
    qint64 shapeWork_ = 0; // the part the shape of the markup makes
    qint64 memory_ = 0;
    qint64 blockItems_ = 0; // written since a paragraph surely began
    qint64 blockTags_ = 0;  // tags since then
    bool cellPending_ = false;
    bool irregularCells_ = false;
    qint64 listItems_ = 0; // list items since a list began with no list around it
    bool inStyle_ = false;
    qint64 sheetBytes_ = 0;
    bool sheetLoads_ = false;
    qint64 placedCells_ = 0;
    qint64 placedRows_ = 0;
    qint64 widestRow_ = 0;
    qint64 unplacedRows_ = 0;
    qint64 unplacedWidth_ = 0;
    qint64 writtenCells_ = 0;
    double layout_ = 0; // the layout's work, weighted by the tables around it
};

} // namespace
} // namespace textdocument

TTextDocumentCost TextDocumentCost(const QString& Html)
{
    if (Html.size() > MaxHtmlBytes) {
        return {};
    }
    return textdocument::Pass(Html).run();
}

} // namespace kest::mail
