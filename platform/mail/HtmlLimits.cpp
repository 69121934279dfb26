#include "HtmlLimits.h"

#include "TextDocumentLimits.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>

namespace kest::mail {

namespace {

// The parser's work in units of about a nanosecond on a busy machine,
// where it reads plain text at two MB a second, and the ceiling on it.
constexpr qint64 ByteWork = 500;        // reading one byte
constexpr qint64 TagWork = 40'000;      // a tag: its token, element and attribute list
constexpr qint64 AttributeWork = 3'000; // an attribute, compared with the tag's others
constexpr qint64 LevelWork = 20;        // a tag's look at one open element (scopes, end tags)
constexpr qint64 TextLevelWork = 3;     // a character's or a reopening's look at one open element
constexpr qint64 CloneWork = 20'000;    // a formatting element opened again
constexpr qint64 AttributeCopyWork = 1'000; // and each of its attributes copied with it
constexpr qint64 AttributeCompareWork = 50;  // one attribute looked up among another element's
constexpr qint64 MergeLookupWork = 200;      // among the attributes gathered by html and body tags
constexpr qint64 AdoptionRounds = 8;    // a misnested formatting end tag's rounds over the open elements
constexpr qint64 AdoptionClones = 32;   // and the elements it makes on the way
constexpr qint64 MaxWork = 4'000'000'000;

// Memory in bytes: the document's copies, an element, an attribute (the
// parser's record of it and its name and value, each allocated apart:
// about 190 bytes measured, however short the attribute).
constexpr qint64 ByteMemory = 16;
constexpr qint64 ElementMemory = 400;
constexpr qint64 AttributeMemory = 200;
constexpr qint64 MaxMemory = 300 * 1024 * 1024;

// A formatting element is copied each time it is opened again: one whose
// tag is longer than this is not worth the copies. An html or body tag
// longer than this is taken to have all the attributes a tag may have.
constexpr qsizetype MaxFormattingTag = 4096;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The tokenizer's states inside a tag, from its name to its ">".
enum State : int {
    EndTagOpen, // "</", before the name
    TagName,
    BeforeName,
    Name,
    AfterName,
    BeforeValue,
    DoubleQuoted,
    SingleQuoted,
    Unquoted,
    AfterQuoted,
    SelfClosing,
    StateCount,
    Ended = -1
};

struct Step {
    int state;
    bool attribute; // the character starts an attribute
};

// One character of a tag as the tokenizer reads it. A tag read from a
// given "<" always goes the same way, whatever stands before it.
Step step(int state, char c)
{
    const bool space = isSpace(c);
    switch (state) {
    case EndTagOpen:
        return {TagName, false};
    case TagName:
        return {space ? BeforeName : c == '/' ? SelfClosing : c == '>' ? Ended : TagName, false};
    case BeforeName:
    case SelfClosing: // anything but ">" is read again as before a name
    case AfterQuoted: // likewise
        if (space) {
            return {BeforeName, false};
        }
        if (c == '/') {
            return {SelfClosing, false};
        }
        if (c == '>') {
            return {Ended, false};
        }
        return {Name, true};
    case Name:
    case AfterName:
        if (space) {
            return {AfterName, false};
        }
        if (c == '/') {
            return {SelfClosing, false};
        }
        if (c == '=') {
            return {BeforeValue, false};
        }
        if (c == '>') {
            return {Ended, false};
        }
        return {Name, state == AfterName};
    case BeforeValue:
        if (space) {
            return {BeforeValue, false};
        }
        if (c == '"') {
            return {DoubleQuoted, false};
        }
        if (c == '\'') {
            return {SingleQuoted, false};
        }
        return {c == '>' ? Ended : Unquoted, false};
    case DoubleQuoted:
        return {c == '"' ? AfterQuoted : DoubleQuoted, false};
    case SingleQuoted:
        return {c == '\'' ? AfterQuoted : SingleQuoted, false};
    case Unquoted:
        return {space ? BeforeName : c == '>' ? Ended : Unquoted, false};
    default:
        return {Ended, false};
    }
}

// What a start tag's name may do, whatever the context: the elements it
// may leave open (with those the parser adds around it), whether it is a
// formatting element (opened again when closed early).
struct NameKind {
    int opens = 1;
    bool formatting = false;
    bool adopts = false; // a, nobr: its start tag closes an open one of its name first
    bool merges = false; // html, body: its attributes are added to the element's first
};

NameKind kindOf(const char* name, qsizetype length)
{
    char lower[8];
    if (length > qsizetype(sizeof lower)) {
        return {};
    }
    for (qsizetype i = 0; i < length; ++i) {
        lower[i] = char(name[i] | 0x20);
    }
    const auto is = [&](const char* n) {
        return qsizetype(std::strlen(n)) == length && std::memcmp(lower, n, size_t(length)) == 0;
    };
    // Void in every context (the others are opened inside svg and math).
    for (const char* n : {"img", "br", "embed", "meta"}) {
        if (is(n)) {
            return {0};
        }
    }
    // A table may hold a table body and row the parser adds for its
    // cells, or a column group for its columns, open at once.
    if (is("table")) {
        return {3};
    }
    if (is("html") || is("body")) {
        return {1, false, false, true};
    }
    for (const char* n :
         {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"}) {
        if (is(n)) {
            return {1, true, is("a") || is("nobr")};
        }
    }
    return {};
}

// The pass: the counts and the bounds of the parser's work they give.
// Every "<" followed by a letter, "/", "!" or "?" is taken for a tag (or
// comment), in text, raw text and attribute values alike.
class Budget {
public:
    explicit Budget(const QByteArray& html) : begin_(html.constData()), end_(html.constData() + html.size())
    {
        live_.fill(-1);
    }

    bool run()
    {
        if (!spend(qint64(end_ - begin_) * ByteWork, qint64(end_ - begin_) * ByteMemory)) {
            return false;
        }
        const char* p = begin_;
        while (p < end_) {
            if (!anyLive_) {
                p = static_cast<const char*>(std::memchr(p, '<', size_t(end_ - p)));
                if (p == nullptr) {
                    break;
                }
            } else if (!scan(*p)) {
                return false;
            }
            if (*p == '<' && p + 1 < end_ && !tagLike(p)) {
                return false;
            }
            ++p;
        }
        return text(end_);
    }

private:
    // The elements that may be open: those tags open (and the parser adds
    // for them), and the formatting elements opened again or left behind.
    qint64 depth() const { return 3 + opened_ + 2 * formatting_; }

    bool spend(qint64 work, qint64 memory)
    {
        work_ += work;
        memory_ += memory;
        return work_ <= MaxWork && memory_ <= MaxMemory;
    }

    // The characters since the last tag: with a formatting element about,
    // each looks whether it must be opened again.
    bool text(const char* upTo)
    {
        const qint64 length = upTo - textFrom_;
        textFrom_ = upTo;
        return formatting_ == 0 || spend(length * TextLevelWork * depth(), 0);
    }

    // Every tag read from any "<" at once: for each tokenizer state, the
    // most attributes any of the tags in it has so far.
    bool scan(char c)
    {
        std::array<int, StateCount> next;
        next.fill(-1);
        bool attribute = false;
        anyLive_ = false;
        for (int s = 0; s < StateCount; ++s) {
            if (live_[s] < 0) {
                continue;
            }
            const Step to = step(s, c);
            if (to.state == Ended) {
                continue;
            }
            const int count = live_[s] + (to.attribute ? 1 : 0);
            if (count > MaxHtmlAttributes) {
                return false;
            }
            attribute = attribute || to.attribute;
            next[to.state] = std::max(next[to.state], count);
            anyLive_ = true;
        }
        live_ = next;
        return !attribute || spend(AttributeWork, AttributeMemory);
    }

    void startScan(int state)
    {
        live_[state] = std::max(live_[state], 0);
        anyLive_ = true;
    }

    // The tag whose name starts at Name, read to its ">": its length and
    // its attributes (duplicates included); a length of -1 when it is
    // longer than a formatting tag may be.
    struct TagText {
        qsizetype length = -1;
        qint64 attributes = 0;
    };
    TagText readTag(const char* name) const
    {
        TagText tag;
        int state = TagName;
        for (const char* p = name; p < end_ && p - name < MaxFormattingTag; ++p) {
            const Step to = step(state, *p);
            tag.attributes += to.attribute ? 1 : 0;
            state = to.state;
            if (state == Ended) {
                tag.length = p + 1 - name;
                return tag;
            }
        }
        if (end_ - name < MaxFormattingTag) {
            tag.length = end_ - name;
        }
        return tag;
    }

    bool tagLike(const char* lt)
    {
        const char next = lt[1];
        const bool start = isLetter(next);
        const bool end = next == '/' && lt + 2 < end_ && isLetter(lt[2]);
        if (!start && next != '/' && next != '!' && next != '?') {
            return true;
        }
        if (!text(lt)) {
            return false;
        }
        if (!spend(TagWork + LevelWork * depth(), ElementMemory)) {
            return false;
        }
        if (!start && !end) {
            return true;
        }
        startScan(start ? TagName : EndTagOpen);
        const char* name = start ? lt + 1 : lt + 2;
        const char* nameEnd = name;
        while (nameEnd < end_ && !isSpace(*nameEnd) && *nameEnd != '/' && *nameEnd != '>') {
            ++nameEnd;
        }
        const NameKind kind = kindOf(name, nameEnd - name);
        const bool adoption = kind.formatting && (end || kind.adopts);
        if (start) {
            opened_ += kind.opens;
            // The elements a tag makes: its own, those the parser adds around it.
            if (!spend(0, 2 * ElementMemory) || depth() > MaxHtmlNesting) {
                return false;
            }
            if (kind.formatting && !formattingTag(lt, name, nameEnd - name)) {
                return false;
            }
            if (kind.merges && !mergeTag(name)) {
                return false;
            }
        }
        // A misnested formatting element is cloned with its attributes, and
        // what it leaves closed is opened again after it as well as after
        // the tag.
        if (adoption
            && !(spend(AdoptionRounds * LevelWork * (depth() + formatting_) + AdoptionClones * largestClone_.work,
                       AdoptionClones * largestClone_.memory)
                 && reopen())) {
            return false;
        }
        return reopen();
    }

    // What one copy of a formatting element costs: the element, each
    // attribute, and the attributes' names and values (character references
    // may spell more than they take).
    struct Clone {
        qint64 work = 0;
        qint64 memory = 0;
    };
    static Clone cloneOf(const TagText& tag)
    {
        return {CloneWork + tag.attributes * AttributeCopyWork,
                ElementMemory + tag.attributes * AttributeMemory + 2 * qint64(tag.length)};
    }

    // An html or body start tag adds each of its attributes the element
    // does not have yet, looking each up among all it has: the more such
    // tags, the longer each look. Documents have one or two; the work is
    // counted generously, as the names are compared by a slow routine.
    bool mergeTag(const char* name)
    {
        const TagText tag = readTag(name);
        const qint64 attributes = tag.length < 0 ? MaxHtmlAttributes : tag.attributes;
        mergedAttributes_ += attributes;
        return spend(attributes * mergedAttributes_ * MergeLookupWork, 0);
    }

    // A formatting start tag: how many different ones there are (the
    // parser keeps at most three alike of each to open again, and one "a"),
    // and what a copy of each costs. To tell whether it is alike, the
    // parser compares its attributes with those of every one it keeps.
    bool formattingTag(const char* lt, const char* name, qsizetype nameLength)
    {
        const TagText tag = readTag(name);
        if (tag.length < 0) {
            return false;
        }
        ++formatting_;
        const Clone clone = cloneOf(tag);
        largestClone_.work = std::max(largestClone_.work, clone.work);
        largestClone_.memory = std::max(largestClone_.memory, clone.memory);
        mostAttributes_ = std::max(mostAttributes_, tag.attributes);
        if (nameLength == 1 && (*name | 0x20) == 'a') {
            anchor_ = true;
            anchorClone_.work = std::max(anchorClone_.work, clone.work);
            anchorClone_.memory = std::max(anchorClone_.memory, clone.memory);
        } else {
            const QByteArray written(lt + 1, tag.length);
            if (!distinct_.contains(written)) {
                distinct_.insert(written);
                distinctClones_.work += clone.work;
                distinctClones_.memory += clone.memory;
            }
        }
        return spend(kept() * tag.attributes * mostAttributes_ * AttributeCompareWork, 0);
    }

    // The formatting elements the parser may hold to open again since the
    // last marker: at most three of each different one and one "a".
    qint64 kept() const
    {
        return std::min<qint64>(formatting_, 3 * qint64(distinct_.size()) + (anchor_ ? 1 : 0));
    }

    // After a tag has closed elements, the next tag or text has the parser
    // open again the formatting elements it keeps, each a copy of its
    // element with every attribute: the kept ones at their largest, and no
    // more than three copies of each different one.
    bool reopen()
    {
        const qint64 clones = kept();
        if (clones == 0) {
            return true;
        }
        const qint64 work = std::min(clones * largestClone_.work, 3 * distinctClones_.work + anchorClone_.work);
        const qint64 memory =
            std::min(clones * largestClone_.memory, 3 * distinctClones_.memory + anchorClone_.memory);
        return spend(work + clones * TextLevelWork * depth() + TextLevelWork * depth(), memory);
    }

    const char* begin_;
    const char* end_;
    const char* textFrom_ = begin_;
    std::array<int, StateCount> live_;
    bool anyLive_ = false;
    qint64 work_ = 0;
    qint64 memory_ = 0;
    qint64 opened_ = 0;
    qint64 formatting_ = 0;
    qint64 mostAttributes_ = 0; // of a formatting tag
    Clone largestClone_;        // of any formatting element
    bool anchor_ = false;       // an "a" was seen
    Clone anchorClone_;         // of the largest "a"
    QSet<QByteArray> distinct_; // the formatting tags but "a", as written
    Clone distinctClones_;      // one copy of each of them
    qint64 mergedAttributes_ = 0; // written to html and body tags
};

} // namespace

bool WithinHtmlLimits(const QByteArray& Utf8, THtmlReader Reader)
{
    if (Utf8.size() > MaxHtmlBytes) {
        return false;
    }
    if (Reader == THtmlReader::TextDocument) {
        return TextDocumentCost(QString::fromUtf8(Utf8)).Within;
    }
    return Budget(Utf8).run();
}

} // namespace kest::mail
