/*
 * Finds the img tags of an HTML document in one pass over its bytes and reports where each tag and
 * its src value lie as offsets into that input, so the rest can stay untouched. Scan pairs a
 * tokenizer with a reduced tree construction: nextTag reads a tag, startTag or endTag updates a
 * stack of open elements, and that stack decides whether a tag counts as an HTML picture. Control
 * also flows back, since the tree construction sets the tokenizer's text state; each tag must
 * therefore be handled before the next is read. No tree is kept, and Gumbo is called only to
 * decode a src value that holds more than plain ASCII.
 */
#include "PictureScan.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <gumbo.h>
#include <vector>

namespace kest::mail {

// Named, not anonymous: the library is built as one unit with files that
// have helpers of the same names.
namespace scan {

// The blanks of HTML syntax, tested by hand: std::isspace would also take a vertical tab, depend
// on the locale and be undefined for negative char values.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ASCII only, by setting bit 0x20: 'A' (0x41) becomes 'a' (0x61). Bytes of UTF-8 sequences pass
// unchanged, so the length stays the same.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// The values count from zero because key() turns them into a one-digit prefix.
enum Namespace : quint8 { Html, Svg, Math };

// What the tree construction makes of an HTML element's name.
enum Kind : quint32 {
    Void = 1 << 0,        // never open: no end tag closes it
    Special = 1 << 1,     // an end tag of another name stops at it
    Boundary = 1 << 2,    // of the default scope
    Formatting = 1 << 3,  // closed early by moving it, not the elements in it
    Breakout = 1 << 4,    // a start tag that leaves foreign content
    ClosesP = 1 << 5,     // a start tag that closes an open p first
    TablePart = 1 << 6,   // table, caption, colgroup, tbody, thead, tfoot, tr, td, th
    ScopedEnd = 1 << 7,   // an end tag that closes its element when in scope
    NotFrameset = 1 << 8, // a start tag after which a frameset is ignored
};

// A name may stand in several lists, and its bits are joined: "p" ends up Special, Breakout,
// ClosesP and ScopedEnd. The table is built at the first call. Names must come in lower case, as
// readTag gives them.
quint32 kindOf(const QByteArray& name)
{
    static const QHash<QByteArray, quint32> kinds = [] {
        QHash<QByteArray, quint32> k;
        const auto add = [&k](std::initializer_list<const char*> names, quint32 kind) {
            for (const char* n : names) {
                k[QByteArray(n)] |= kind;
            }
        };
        add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
             "link", "meta", "param", "source", "track", "wbr"},
            Void);
        add({"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body",
             "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt",
             "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3",
             "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li",
             "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
             "object", "ol", "p", "param", "plaintext", "pre", "script", "section", "select", "source", "style",
             "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track",
             "ul", "wbr", "xmp"},
            Special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}, Boundary);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
            Formatting);
        add({"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1",
             "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol",
             "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul",
             "var"},
            Breakout);
        add({"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p",
             "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "hr", "xmp",
             "plaintext", "dd", "dt", "li"},
            ClosesP);
        add({"table", "caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"}, TablePart);
        add({"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div", "dl",
             "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol",
             "pre", "section", "summary", "ul", "form", "p", "li", "dd", "dt", "h1", "h2", "h3", "h4", "h5", "h6",
             "applet", "marquee", "object"},
            ScopedEnd);
        add({"applet", "area", "br", "button", "dd", "dt", "embed", "hr", "iframe", "img", "image", "input", "keygen",
             "li", "listing", "marquee", "object", "pre", "select", "table", "textarea", "wbr", "xmp"},
            NotFrameset);
        return k;
    }();
    // An unlisted name gives 0, an ordinary element such as span that falls through to the general
    // rules.
    return kinds.value(name);
}

bool isOneOf(const QByteArray& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// A start or end tag as the tokenizer gives it, with the attributes the
// scan asks about (the first of each name counts, as with the parser).
struct Tag {
    const char* start = nullptr; // its "<"
    const char* end = nullptr;   // after its ">"
    QByteArray name;             // lower case
    bool endTag = false;
    bool selfClosing = false;
    const char* source = nullptr; // the src value as written, quotes included
    const char* sourceEnd = nullptr;
    bool hasSource = false;
    bool sourceValued = false; // else the span is the attribute's name
    QByteArray encoding, type; // lower case, as written
    bool hasEncoding = false, hasType = false;
    bool fontBreakout = false; // color, face or size
};

// An open element.
struct Open {
    QByteArray name;
    Namespace ns = Html;
    bool dead = false;        // taken off by a misnested formatting end tag
    bool htmlPoint = false;   // an HTML integration point
    bool mathText = false;    // a MathML text integration point
    // Set when the select was opened with a table part as its context; table tags then end the
    // select instead of being ignored in it.
    bool selectInTable = false;
    // The nearest element at or below this one of each sort (-1: none).
    int boundary = -1, button = -1, special = -1, html = -1, context = -1, tableScope = -1;
};

// One Scan reads one document once. It holds pointers into the caller's bytes, which must outlive
// it. Pointers and references to stack entries, as top() and context() give them, are void after a
// push or after a pop of that entry.
class Scan {
public:
    Scan(const QByteArray& html, bool utf8)
        : begin_(html.constData()), p_(begin_), end_(begin_ + html.size()), utf8_(utf8)
    {
    }

    QList<THtmlImage> run();

private:
    enum TextState { Data, RcData, RawText, ScriptData, PlainText };

    // The tokenizer.
    bool nextTag(Tag& tag);
    bool readTag(Tag& tag, bool endTag);
    void readAttributes(Tag& tag);
    void markupDeclaration();
    void comment();
    void skipTo(char c);
    void noteText(const char* from, const char* to);
    bool appropriateEndTag(const char* at) const;
    bool scriptText(Tag& tag);

    // The tree construction.
    void startTag(const Tag& tag);
    void endTag(const Tag& tag);
    void htmlStart(const Tag& tag);
    bool selectStart(const Tag& tag, const Open& select);
    void tablePartStart(const Tag& tag);
    void foreignStart(const Tag& tag);
    void htmlEnd(const Tag& tag);
    void picture(const Tag& tag);
    void push(const QByteArray& name, Namespace ns, const Tag* tag = nullptr);
    void pop();
    void popTo(int index);
    int innermost(const QByteArray& name, Namespace ns = Html) const;
    const Open* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
    const Open* context() const;
    void closeP();
    void text(TextState state, const QByteArray& name = {});

    // Tags carry raw pointers into this buffer; subtracting begin_ in picture() turns them into
    // offsets.
    const char* const begin_;
    const char* p_;
    const char* const end_;
    const bool utf8_;
    TextState state_ = Data;
    QByteArray textName_; // the element whose end tag ends raw text or RCDATA
    // Holds only elements whose nesting matters. Void elements, html, head, body and elements read
    // as raw text are not pushed, so an index of -1 in an entry stands for the document itself.
    std::vector<Open> stack_;
    // Each list ascends, its last index being the innermost open element of that name. Entries
    // marked dead are missing from it. push, pop and the misnesting branch of htmlEnd must keep it
    // in step with stack_.
    QHash<QByteArray, std::vector<int>> byName_; // namespace byte + name -> indexes
    // Goes from true to false once and is not set back.
    bool framesetOk_ = true;
    // Once set, every later start tag is dropped, except that noframes still switches the
    // tokenizer to raw text.
    bool frameset_ = false;
    QList<THtmlImage> images_;
};

// The prefix keeps an HTML "a" ("0a") apart from an SVG "a" ("1a"), so an end tag cannot close an
// element of the wrong namespace.
QByteArray key(const QByteArray& name, Namespace ns)
{
    return char('0' + ns) + name;
}

// The pictures come out in document order, since picture() appends them as their tags are read.
QList<THtmlImage> Scan::run()
{
    Tag tag;
    while (nextTag(tag)) {
        if (tag.endTag) {
            endTag(tag);
        } else {
            startTag(tag);
        }
    }
    return images_;
}

// ---- The tokenizer -------------------------------------------------------

void Scan::skipTo(char c)
{
    const void* at = p_ < end_ ? std::memchr(p_, c, size_t(end_ - p_)) : nullptr;
    p_ = at ? static_cast<const char*>(at) : end_;
}

// Text before a tag: a character other than a blank in the body makes a
// later frameset ignored.
void Scan::noteText(const char* from, const char* to)
{
    // The answer can no longer change in either case, so long text is not searched again.
    if (!framesetOk_ || frameset_) {
        return;
    }
    const Open* ctx = context();
    if (ctx && ctx->name == "select" && ctx->ns == Html) {
        return;
    }
    for (const char* c = from; c < to; ++c) {
        if (!isSpace(*c) && *c != '\0') {
            framesetOk_ = false;
            return;
        }
    }
}

// "</" and the name of the element whose text this is, ended as a name ends.
bool Scan::appropriateEndTag(const char* at) const
{
    const qsizetype length = textName_.size();
    // Compares against at's own remaining bytes, so a name cut off by the document's end does not
    // match.
    if (end_ - at < 2 + length || at[0] != '<' || at[1] != '/') {
        return false;
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (lower(at[2 + i]) != textName_[i]) {
            return false;
        }
    }
    const char* after = at + 2 + length;
    // Without this check "</titlex>" would end a title.
    return after < end_ && (isSpace(*after) || *after == '/' || *after == '>');
}

// The next tag the tree construction is given; comments, doctypes, CDATA
// and text are read past. False at the document's end.
bool Scan::nextTag(Tag& tag)
{
    // The parser counts a "</>" just before a tag as the tag's first bytes.
    const char* nothing = nullptr;
    // Moves the tag's start back over any "</>" directly before it: in "</></><img>" the tag
    // starts at offset 0, not 6. A false result means the document ended within the tag, which
    // also ends the loop.
    const auto read = [&](bool endTag) {
        const char* start = nothing ? nothing : p_;
        if (!readTag(tag, endTag)) {
            return false;
        }
        tag.start = start;
        return true;
    };
    while (p_ < end_) {
        if (state_ == PlainText) {
            // Plaintext has no end tag, so the rest of the document holds no tags.
            p_ = end_;
            return false;
        }
        if (state_ == ScriptData) {
            if (scriptText(tag)) {
                return true;
            }
            continue;
        }
        const char* from = p_;
        skipTo('<');
        // Text in between breaks the adjacency; the next tag then starts at its own "<".
        if (p_ != from) {
            nothing = nullptr;
        }
        if (state_ == Data) {
            noteText(from, p_);
        }
        if (p_ >= end_) {
            return false;
        }
        const char* lt = p_;
        if (state_ == RcData || state_ == RawText) {
            // Only the end tag of the element that started this text counts. An "<img>" in a
            // textarea or style is stepped over as characters.
            if (appropriateEndTag(lt)) {
                state_ = Data;
                return read(true);
            }
            ++p_;
            continue;
        }
        ++p_;
        if (p_ >= end_) {
            return false;
        }
        // Any other token between a "</>" and the next tag, such as a comment, also ends the run.
        // "</" counts only before a letter or ">".
        const bool tagOrNothing = isLetter(*p_) || (*p_ == '/' && p_ + 1 < end_ && (isLetter(p_[1]) || p_[1] == '>'));
        if (!tagOrNothing) {
            nothing = nullptr;
        }
        if (*p_ == '!') {
            ++p_;
            markupDeclaration();
        } else if (*p_ == '?') {
            skipTo('>'); // a bogus comment
            p_ = p_ < end_ ? p_ + 1 : end_;
        } else if (*p_ == '/') {
            if (p_ + 1 < end_ && isLetter(p_[1])) {
                p_ = lt;
                if (read(true)) {
                    return true;
                }
            } else if (p_ + 1 < end_ && p_[1] == '>') {
                p_ += 2; // "</>" is nothing
                // Keeps the first of several in a row.
                nothing = nothing ? nothing : lt;
                continue;
            } else if (p_ + 1 < end_) {
                skipTo('>'); // a bogus comment
                p_ = p_ < end_ ? p_ + 1 : end_;
            } else {
                p_ = end_;
            }
        } else if (isLetter(*p_)) {
            p_ = lt;
            if (read(false)) {
                return true;
            }
        } else {
            // The "<" is itself text. p_ stays on the character after it, so in "<<b>" the second
            // "<" still opens a tag.
            noteText(lt, p_);
        }
    }
    return false;
}

// After "<!": a comment, a doctype, CDATA in foreign content, or a bogus
// comment, each to its end.
void Scan::markupDeclaration()
{
    const QByteArrayView rest(p_, end_ - p_);
    if (rest.startsWith("--")) {
        p_ += 2;
        comment();
        return;
    }
    const Open* current = top();
    // In HTML content the same bytes are a bogus comment ending at the first ">", so the stack
    // must be up to date here.
    if (rest.startsWith("[CDATA[") && current && current->ns != Html) {
        const qsizetype close = rest.indexOf("]]>", 7);
        p_ = close < 0 ? end_ : p_ + close + 3;
        // 7 is the length of "[CDATA[". For "[CDATA[x]]>" close is 8 and p_ moves on by 11, so the
        // noted text runs from 7 to 8, the "x". An empty section has close 7 and nothing to note.
        if (close > 7) {
            noteText(p_ - 3 - (close - 7), p_ - 3);
        }
        return;
    }
    // A doctype ends at its first ">", even one in quotes, as a bogus comment does.
    skipTo('>');
    p_ = p_ < end_ ? p_ + 1 : end_;
}

// After "<!--": to "-->", "--!>", or at once for "<!-->" and "<!--->".
void Scan::comment()
{
    // EndDash follows one "-", End follows two, EndBang follows "--!". An unclosed comment takes
    // the rest of the document, and the pictures in it are not reported.
    enum { Start, StartDash, Body, EndDash, End, EndBang } state = Start;
    while (p_ < end_) {
        const char c = *p_++;
        switch (state) {
        case Start:
            state = c == '-' ? StartDash : Body;
            if (c == '>') {
                return;
            }
            break;
        case StartDash:
            state = c == '-' ? End : Body;
            if (c == '>') {
                return;
            }
            break;
        case Body:
            if (c == '-') {
                state = EndDash;
            } else {
                // Only a "-" can lead out of Body, so the search jumps straight to it.
                skipTo('-');
            }
            break;
        case EndDash:
            state = c == '-' ? End : Body;
            break;
        case End:
            if (c == '>') {
                return;
            }
            // Staying in End on a further "-" lets "--->" close the comment.
            state = c == '!' ? EndBang : c == '-' ? End : Body;
            break;
        case EndBang:
            if (c == '>') {
                return;
            }
            state = c == '-' ? EndDash : Body;
            break;
        }
    }
}

// From "<": a tag's name and attributes to its ">". False when the document
// ends first: such a tag is no token.
bool Scan::readTag(Tag& tag, bool endTag)
{
    tag = Tag();
    tag.start = p_;
    tag.endTag = endTag;
    // The caller has checked that "<" or "</" is followed by a letter, so the name is not empty.
    p_ += endTag ? 2 : 1;
    const char* name = p_;
    while (p_ < end_ && !isSpace(*p_) && *p_ != '/' && *p_ != '>') {
        ++p_;
    }
    tag.name.reserve(p_ - name);
    for (const char* c = name; c < p_; ++c) {
        tag.name += lower(*c);
    }
    readAttributes(tag);
    // p_ stands on the closing ">" or at the end. In the latter case pictures such as "<img src=x"
    // at the end of a cut-off document are dropped.
    if (p_ >= end_) {
        return false;
    }
    tag.end = ++p_;
    return true;
}

// Leaves p_ on the tag's ">" or at the document's end. A ">" inside a quoted value does not end
// the tag.
void Scan::readAttributes(Tag& tag)
{
    // Before a name, in it, after it; p_ stays on the character to read.
    while (p_ < end_) {
        const char c = *p_;
        if (c == '>') {
            return;
        }
        if (isSpace(c)) {
            ++p_;
            continue;
        }
        // A slash counts as self-closing only directly before ">"; elsewhere it separates
        // attributes like a blank.
        if (c == '/') {
            ++p_;
            if (p_ < end_ && *p_ == '>') {
                tag.selfClosing = true;
                return;
            }
            continue;
        }
        // An attribute's name: its first character may be any but those above.
        const char* name = p_++;
        // The first character was taken without a test, so a stray "=" starts a name and the loop
        // is sure to advance.
        while (p_ < end_ && !isSpace(*p_) && *p_ != '/' && *p_ != '>' && *p_ != '=') {
            ++p_;
        }
        const char* nameEnd = p_;
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
        // Stays an empty span when no "=" follows, and p_ is then already at the next attribute.
        const char* value = p_;
        const char* valueEnd = p_;
        if (p_ < end_ && *p_ == '=') {
            ++p_;
            while (p_ < end_ && isSpace(*p_)) {
                ++p_;
            }
            value = p_;
            if (p_ < end_ && (*p_ == '"' || *p_ == '\'')) {
                // An unclosed quote runs to the document's end, which makes readTag report no tag.
                const void* close = std::memchr(p_ + 1, *p_, size_t(end_ - p_ - 1));
                p_ = close ? static_cast<const char*>(close) + 1 : end_;
            } else {
                // A "/" belongs to an unquoted value: "<img src=a/>" has the source "a/" and is
                // not self-closing.
                while (p_ < end_ && !isSpace(*p_) && *p_ != '>') {
                    ++p_;
                }
            }
            valueEnd = p_;
        }
        QByteArray attribute;
        // "encoding", the longest name asked for, has 8 characters. Longer names stay empty and
        // match nothing below.
        if (nameEnd - name <= 8) {
            for (const char* a = name; a < nameEnd; ++a) {
                attribute += lower(*a);
            }
        }
        const auto lowered = [&] {
            QByteArray v;
            for (const char* a = value; a < valueEnd; ++a) {
                if (*a != '"' && *a != '\'') {
                    v += lower(*a);
                }
            }
            return v.trimmed();
        };
        if (attribute == "src" && !tag.hasSource) {
            // The parser points an empty source at its name.
            const bool valued = valueEnd > value;
            // src="" counts as valued, its span being the two quotes. For "src" or "src=" the span
            // is the name itself.
            tag.hasSource = true;
            tag.sourceValued = valued;
            tag.source = valued ? value : name;
            tag.sourceEnd = valued ? valueEnd : nameEnd;
        } else if (attribute == "encoding" && !tag.hasEncoding) {
            tag.hasEncoding = true;
            tag.encoding = lowered();
        } else if (attribute == "type" && !tag.hasType) {
            tag.hasType = true;
            tag.type = lowered();
        } else if (attribute == "color" || attribute == "face" || attribute == "size") {
            // Recorded for every tag, but foreignStart asks for it only on font.
            tag.fontBreakout = true;
        }
    }
}

// Script data to the script's end tag, through its escapes: "<!--" then
// "<script" hides "</script>" until "</script" or "-->" ends the double escape.
bool Scan::scriptText(Tag& tag)
{
    // Returns false only with p_ at the document's end, so the loop in nextTag cannot spin. Take
    // "<!--<script></script></script>": "<!--" escapes, "<script" doubles, the first "</script"
    // falls back to escaped, and the second one ends the element.
    enum { Plain, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash } state = Plain;
    while (p_ < end_) {
        const char c = *p_;
        if (c == '<') {
            const QByteArrayView rest(p_, end_ - p_);
            if ((state == Plain || state == Escaped || state == EscapedDash || state == EscapedDashDash) &&
                appropriateEndTag(p_)) {
                const bool ended = readTag(tag, true);
                state_ = Data;
                if (!ended) {
                    p_ = end_;
                }
                return ended;
            }
            if (state == Plain && rest.startsWith("<!--")) {
                // The two dashes of "<!--" may also begin "-->", so "<!-->" goes straight back to
                // Plain.
                state = EscapedDashDash;
                p_ += 4;
                continue;
            }
            const bool escaped = state == Escaped || state == EscapedDash || state == EscapedDashDash;
            const bool doubled = state == Double || state == DoubleDash || state == DoubleDashDash;
            // The characters before the name: "<" when escaped, "</" when double escaped.
            const qsizetype skip = escaped ? 1 : doubled ? 2 : 0;
            // The length must exceed skip + 6, as the character after the name is read too.
            if ((escaped || doubled) && rest.size() > skip + 6) {
                // "<script" (escaped) or "</script" (double escaped) ended by a blank, "/" or ">".
                bool name = doubled ? rest[1] == '/' : true;
                for (int i = 0; name && i < 6; ++i) {
                    name = lower(rest[skip + i]) == "script"[i];
                }
                const char after = rest[skip + 6];
                if (name && (isSpace(after) || after == '/' || after == '>')) {
                    state = escaped ? Double : Escaped;
                    // Stops on the character after "script", which the new state then reads.
                    p_ += skip + 6;
                    continue;
                }
            }
            // A "<" that changes nothing breaks a run of dashes, so "--<>" does not leave the
            // escape.
            if (escaped) {
                state = Escaped;
            } else if (doubled) {
                state = Double;
            }
            ++p_;
            continue;
        }
        switch (state) {
        case Plain:
            skipTo('<');
            continue;
        case Escaped:
        case Double:
            state = c == '-' ? (state == Escaped ? EscapedDash : DoubleDash) : state;
            break;
        case EscapedDash:
        case DoubleDash:
            state = c == '-' ? (state == EscapedDash ? EscapedDashDash : DoubleDashDash)
                             : (state == EscapedDash ? Escaped : Double);
            break;
        case EscapedDashDash:
        case DoubleDashDash:
            if (c == '>') {
                state = Plain;
            } else if (c != '-') {
                state = state == EscapedDashDash ? Escaped : Double;
            }
            break;
        }
        ++p_;
    }
    return false;
}

// ---- The tree construction -----------------------------------------------

void Scan::text(TextState state, const QByteArray& name)
{
    // Takes effect at the next nextTag. RCDATA, raw text and script data go back to Data at the
    // end tag of this name; plain text does not end.
    state_ = state;
    textName_ = name;
}

// The nearest select, template or table part at or below the top. It is looked up through foreign
// elements too, so an svg in a cell still has the cell as its context.
const Open* Scan::context() const
{
    const Open* current = top();
    return current && current->context >= 0 ? &stack_[size_t(current->context)] : nullptr;
}

// Answers without walking the stack. -1 means no such element is open, or only ones already taken
// off.
int Scan::innermost(const QByteArray& name, Namespace ns) const
{
    const auto at = byName_.constFind(key(name, ns));
    return at == byName_.constEnd() || at->empty() ? -1 : at->back();
}

// Each entry starts with the indexes of the one below and replaces those it is itself the nearest
// of. Scope questions thus take one comparison with the top entry, however deep the nesting.
void Scan::push(const QByteArray& name, Namespace ns, const Tag* tag)
{
    Open open;
    if (const Open* below = top()) {
        open.boundary = below->boundary;
        open.button = below->button;
        open.special = below->special;
        open.html = below->html;
        open.context = below->context;
        open.tableScope = below->tableScope;
    }
    const int index = int(stack_.size());
    open.name = name;
    open.ns = ns;
    if (ns == Html) {
        const quint32 kind = kindOf(name);
        open.html = index;
        if (kind & Special) {
            open.special = index;
        }
        if (kind & Boundary) {
            open.boundary = index;
        }
        // Button scope has the default boundaries plus button, so a block inside a button does not
        // close a p around it.
        if ((kind & Boundary) || name == "button") {
            open.button = index;
        }
        if (name == "table" || name == "template") {
            open.tableScope = index;
        }
        if (name == "select") {
            // Must run before the push: context() still gives what surrounds the select.
            const Open* ctx = context();
            open.selectInTable = ctx && (kindOf(ctx->name) & TablePart);
        }
        if ((kind & TablePart) || name == "select" || name == "template") {
            open.context = index;
        }
    } else {
        // Names are compared in lower case, hence "foreignobject".
        open.mathText = ns == Math && isOneOf(name, {"mi", "mo", "mn", "ms", "mtext"});
        open.htmlPoint = (ns == Svg && isOneOf(name, {"foreignobject", "desc", "title"})) ||
                         (ns == Math && name == "annotation-xml" && tag &&
                          (tag->encoding == "text/html" || tag->encoding == "application/xhtml+xml"));
        // HTML elements within such a point cannot close elements outside it, as these indexes
        // stop the searches in htmlEnd and closeP.
        if (open.mathText || (ns == Svg && open.htmlPoint) || name == "annotation-xml") {
            open.special = index;
            open.boundary = index;
            open.button = index;
        }
    }
    stack_.push_back(open);
    byName_[key(name, ns)].push_back(index);
}

void Scan::pop()
{
    const Open& open = stack_.back();
    // A dead entry left its name list when it was marked; removing again would drop another
    // element's index.
    if (!open.dead) {
        byName_[key(open.name, open.ns)].pop_back();
    }
    stack_.pop_back();
}

// Closes the element at index and everything above it; 0 empties the stack.
void Scan::popTo(int index)
{
    while (int(stack_.size()) > index && !stack_.empty()) {
        pop();
    }
}

// Closes the innermost p with all that is open in it, unless a button scope boundary lies above
// it. With p at 0 and button at 1, top()->button is 1 and the p stays.
void Scan::closeP()
{
    const int p = innermost("p");
    if (p >= 0 && top() && p >= top()->button) {
        popTo(p);
    }
}

void Scan::picture(const Tag& tag)
{
    THtmlImage image;
    // Both offsets count from the document's start, the end lying after the ">". A "</>" directly
    // before the tag belongs to the span.
    image.TagStart = tag.start - begin_;
    image.TagEnd = tag.end - begin_;
    // Without a src attribute the source offsets keep their defaults. For a src without a value
    // they span the name, and Source stays unset.
    if (tag.hasSource && tag.sourceEnd > tag.source) {
        image.SourceStart = tag.source - begin_;
        image.SourceEnd = tag.sourceEnd - begin_;
    }
    if (tag.sourceValued) {
        const QByteArray written = QByteArray::fromRawData(tag.source, tag.sourceEnd - tag.source);
        // Source is for comparing and looking up; the offsets still refer to the original bytes,
        // whatever their character set.
        if (utf8_) {
            image.Source = AttributeText(written);
        } else {
            // Qt may lack this codec, depending on how it was built. Latin-1 then stands in, which
            // differs for the bytes 0x80 to 0x9F.
            QStringDecoder decoder("windows-1252");
            const QString chars = decoder.isValid() ? QString(decoder.decode(written)) : QString::fromLatin1(written);
            image.Source = AttributeText(chars.toUtf8());
        }
    }
    images_.append(image);
}

void Scan::startTag(const Tag& tag)
{
    const Open* current = top();
    // HTML rules hold outside svg and math and at their integration points. Elsewhere a tag is
    // foreign: an "image" in svg is pushed as an SVG element, not reported as a picture.
    if (!current || current->ns == Html || (current->mathText && !isOneOf(tag.name, {"mglyph", "malignmark"})) ||
        (current->ns == Math && current->name == "annotation-xml" && tag.name == "svg") || current->htmlPoint) {
        htmlStart(tag);
    } else {
        foreignStart(tag);
    }
}

void Scan::foreignStart(const Tag& tag)
{
    if ((kindOf(tag.name) & Breakout) || (tag.name == "font" && tag.fontBreakout)) {
        // For "<svg><g><img>" this pops g and svg, and the img is then read as HTML and reported.
        // The loop stops at an integration point, where HTML may stand.
        while (const Open* current = top()) {
            if (current->ns == Html || current->mathText || current->htmlPoint) {
                break;
            }
            pop();
        }
        htmlStart(tag);
        return;
    }
    // In foreign content "/>" does close the element, so nothing is left open.
    if (tag.selfClosing) {
        return;
    }
    // A foreign script or style is pushed like any other element and its content read as tags;
    // only the HTML rules switch to raw text.
    push(tag.name, top()->ns, &tag);
}

// A start tag in a select: options and scripts; a select, input, keygen or
// textarea ends it, as do a table's parts when it stands in a table.
// True when the tag is to be read again after the select.
bool Scan::selectStart(const Tag& tag, const Open& select)
{
    const QByteArray& name = tag.name;
    if (name == "option" || name == "optgroup") {
        // An option cannot hold another option or an optgroup, so the open one ends first.
        if (top()->name == "option") {
            pop();
        }
        if (name == "optgroup" && top()->name == "optgroup") {
            pop();
        }
        push(name, Html);
        return false;
    }
    if (name == "select" || name == "input" || name == "keygen" || name == "textarea" ||
        (select.selectInTable && (kindOf(name) & TablePart))) {
        // The top's context is the select itself. A second select start tag only closes the first;
        // the others are read again, and this ends because each round removes a select.
        popTo(top()->context);
        return name != "select";
    }
    if (name == "script") {
        text(ScriptData, name);
    } else if (name == "template") {
        push(name, Html);
    }
    return false;
}

// A table's part, in a table: each closes what it cannot stand in.
void Scan::tablePartStart(const Tag& tag)
{
    const QByteArray& name = tag.name;
    // Clears the stack down to an element the new part may stand in. A template also stops it,
    // keeping the table around the template out of reach.
    const auto popWhileNot = [this](std::initializer_list<const char*> names) {
        while (const Open* current = top()) {
            if (current->ns == Html && (isOneOf(current->name, names) || current->name == "template")) {
                return;
            }
            pop();
        }
    };
    const Open* ctx = context();
    // Only a cell may hold a nested table. With table, tbody, tr, td open, a "<tr>" closes td here
    // and tr below, then is pushed above tbody.
    if (ctx && (ctx->name == "td" || ctx->name == "th")) {
        if (name == "table") {
            push(name, Html);
            return;
        }
        popTo(top()->context); // a cell ends at another table part
    }
    if (name == "table") {
        // A table directly in a table ends the outer one, unless a template lies between them.
        const int table = innermost("table");
        if (table >= 0 && table >= top()->tableScope) {
            popTo(table);
        }
        framesetOk_ = false;
    } else if (name == "td" || name == "th") {
        // No missing tr or tbody is added: a td right after "<table>" is pushed on the table
        // itself.
        popWhileNot({"tr", "table"});
    } else if (name == "tr") {
        popWhileNot({"tbody", "thead", "tfoot", "table"});
    } else {
        popWhileNot({"table"});
    }
    push(name, Html);
}

void Scan::htmlStart(const Tag& tag)
{
    const QByteArray& name = tag.name;
    // A frameset is accepted only while framesetOk_ holds, and any img clears that first, so a
    // frameset document yields no pictures.
    if (frameset_) {
        if (name == "noframes") {
            text(RawText, name);
        }
        return;
    }
    // Read before anything is closed. The select test must come before the picture test: an img in
    // a select is ignored, not reported.
    const Open* ctx = context();
    if (ctx && ctx->name == "select") {
        if (selectStart(tag, *ctx)) {
            htmlStart(tag);
        }
        return;
    }
    const quint32 kind = kindOf(name);
    if ((kind & NotFrameset) && !(name == "input" && tag.type == "hidden")) {
        framesetOk_ = false;
    }
    // HTML parsing treats "image" as another name of img.
    if (name == "img" || name == "image") {
        picture(tag);
        return;
    }
    // Outside a table these tags open nothing; only "<table>" may start one.
    if (kind & TablePart) {
        if ((ctx && (kindOf(ctx->name) & TablePart)) || name == "table") {
            tablePartStart(tag);
        }
        return;
    }
    if (kind & ClosesP) {
        closeP();
    }
    // These elements are not pushed. The tokenizer skips to their end tag, which then finds no
    // open element in htmlEnd and does nothing.
    if (name == "textarea" || name == "title") {
        text(RcData, name);
    } else if (isOneOf(name, {"style", "xmp", "iframe", "noembed", "noframes"})) {
        text(RawText, name);
    } else if (name == "script") {
        text(ScriptData, name);
    } else if (name == "plaintext") {
        text(PlainText);
    } else if (name == "frameset") {
        if (framesetOk_ && !(ctx && ctx->name == "template")) {
            popTo(0);
            frameset_ = true;
        }
    } else if (name == "svg" || name == "math") {
        // Only here does HTML content heed "/>"; "<div/>" opens a div like "<div>".
        if (!tag.selfClosing) {
            push(name, name == "svg" ? Svg : Math, &tag);
        }
    } else if (!(kind & Void) && !isOneOf(name, {"html", "head", "body"})) {
        // Links do not nest: an open one is ended as by "</a>", which leaves it alone when a
        // boundary such as a table cell lies between.
        if (name == "a" && innermost("a") >= 0) {
            Tag close = tag;
            close.endTag = true;
            htmlEnd(close);
        }
        push(name, Html, &tag);
    } else if (name == "body") {
        framesetOk_ = false;
    }
}

// With svg at 0 and g at 1, "</svg>" finds 0 above html (-1) and closes both. In "<div><svg>" a
// "</div>" matches no foreign element, and the HTML rules close the div with the svg in it.
void Scan::endTag(const Tag& tag)
{
    const Open* current = top();
    if (current && current->ns != Html) {
        // Foreign content: the innermost foreign element of the name above
        // the nearest HTML element closes, or the HTML rules read the tag.
        const int at = std::max(innermost(tag.name, Svg), innermost(tag.name, Math));
        if (at >= 0 && at > current->html) {
            popTo(at);
            return;
        }
    }
    htmlEnd(tag);
}

void Scan::htmlEnd(const Tag& tag)
{
    const QByteArray& name = tag.name;
    if (frameset_ || stack_.empty()) {
        return;
    }
    const Open& current = stack_.back();
    const Open* ctx = context();
    const quint32 kind = kindOf(name);
    const int at = innermost(name);
    // In scope: no boundary of the scope above it (it may be one itself).
    const bool inTableScope = at >= 0 && at >= current.tableScope;
    // In a select only option, optgroup, select and template can be closed, besides the table
    // parts around it.
    if (ctx && ctx->name == "select") {
        if (name == "option" && current.name == "option") {
            pop();
        } else if (name == "optgroup") {
            if (current.name == "option" && stack_.size() > 1 && stack_[stack_.size() - 2].name == "optgroup") {
                pop();
            }
            if (top()->name == "optgroup") {
                pop();
            }
        } else if (name == "select") {
            popTo(current.context);
        } else if (name == "template" && at >= 0) {
            popTo(at);
        } else if (ctx->selectInTable && (kind & TablePart) && inTableScope) {
            // The select goes first, then the same tag is read again against the table.
            popTo(current.context);
            htmlEnd(tag);
        }
        return;
    }
    // Also covers end tags of elements that are not pushed, such as "</body>" or "</textarea>".
    if (at < 0) {
        return;
    }
    // For "</td>" inside a nested table, tableScope is the inner table's index, above the outer
    // td, so the tag is ignored.
    if (name == "template" || ((kind & TablePart) && inTableScope)) {
        popTo(at);
    } else if (kind & TablePart) {
        return;
    } else if (kind & Formatting) {
        // Misnested: the formatting element is taken off, the block in it stays open.
        if (at < current.boundary) {
            return;
        }
        // In "<b><div></b>" b is 0 and special is 1: b is marked dead and the div stays open. It
        // cannot be erased from the vector, as the indexes held in other entries and in byName_
        // would shift. In "<b><span></b>" nothing special is above, and both close.
        if (current.special > at) {
            stack_[size_t(at)].dead = true;
            byName_[key(name, Html)].pop_back();
        } else {
            popTo(at);
        }
    } else if (kind & ScopedEnd) {
        if (at >= (name == "p" ? current.button : current.boundary)) {
            popTo(at);
        }
    } else if (at >= current.special) {
        popTo(at);
    }
}

} // namespace scan

// Takes the value as it stands in the tag, quotes included, and gives the text the parser would
// make of it: "a&amp;b.png" becomes a&b.png. An empty value gives an empty text.
QString AttributeText(const QByteArray& WrittenUtf8)
{
    QByteArrayView value = WrittenUtf8;
    char quote = 0;
    if (!value.isEmpty() && (value[0] == '"' || value[0] == '\'')) {
        quote = value[0];
        value = value.sliced(1);
        if (value.endsWith(quote)) {
            value.chop(1);
        }
    }
    // Printable ASCII without references is read as written; the parser
    // changes line ends, and control characters to U+FFFD.
    const bool plain = std::all_of(value.cbegin(), value.cend(), [](char c) {
        // Bytes from 0x80 fail whether char is signed or not. "\r" is left out too, being a line
        // end the parser changes.
        return (c >= 0x20 && c < 0x7f && c != '&') || c == '\t' || c == '\n' || c == '\f';
    });
    if (plain) {
        return QString::fromLatin1(value.data(), value.size());
    }
    // The parser reads the value in a tag of its own, quoted as it was written.
    QByteArray html = "<img src=";
    if (quote) {
        html += quote;
        html += value;
        html += quote;
    } else {
        // An unquoted value holds no blank or ">", as readAttributes ends it there, so it stays
        // one attribute here.
        html += value;
    }
    html += '>';
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* parsed = gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
    QString text;
    // Walks the tree with a list of its own. The snippet has one img, so the order of the visit
    // does not matter.
    std::vector<const GumboNode*> pending{parsed->root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) {
            continue;
        }
        if (node->v.element.tag == GUMBO_TAG_IMG) {
            if (const GumboAttribute* src = gumbo_get_attribute(&node->v.element.attributes, "src")) {
                // Copies the text, which must happen before the output is destroyed.
                text = QString::fromUtf8(src->value);
            }
            break;
        }
        for (unsigned i = 0; i < node->v.element.children.length; ++i) {
            pending.push_back(static_cast<const GumboNode*>(node->v.element.children.data[i]));
        }
    }
    gumbo_destroy_output(&options, parsed);
    return text;
}

// Utf8 tells only how the source texts are decoded; tags are found the same way in both character
// sets, as their syntax is ASCII. The result holds offsets into Html, good only as long as those
// bytes are unchanged.
QList<THtmlImage> ScanPictures(const QByteArray& Html, bool Utf8)
{
    return scan::Scan(Html, Utf8).run();
}

} // namespace kest::mail
