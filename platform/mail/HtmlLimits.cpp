#include "HtmlLimits.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kest::mail {

namespace {

// Formatting elements closed early are opened again by the parser before
// each later tag or text: this many such openings at most.
constexpr qint64 MaxReopened = 4'000'000;

// What the pass needs to know of an element's name.
enum Kind : unsigned {
    Void = 1u << 0,          // never open (img, br, ...)
    Formatting = 1u << 1,    // opened again by the parser when closed early
    ClosesP = 1u << 2,       // its start closes an open paragraph
    ImpliedEnd = 1u << 3,    // closed by the parser before an enclosing end tag
    EndWalks = 1u << 4,      // its end tag closes implied-end elements above it
    TablePart = 1u << 5,     // closed by the end tag of the table part around it
    RawText = 1u << 6,       // holds text, not tags, up to its own end tag
    Foreign = 1u << 7,       // svg, math
    Integration = 1u << 8,   // HTML again inside foreign content
    Breakout = 1u << 9,      // leaves foreign content
    Ignored = 1u << 10,      // html, head, body: never a new level
    Heading = 1u << 11,
    ClosesOwn = 1u << 12,    // its start closes an open element of its name (or of its group)
    Paragraph = 1u << 13,
};

const QHash<QByteArray, unsigned>& kinds()
{
    static const QHash<QByteArray, unsigned> table = [] {
        QHash<QByteArray, unsigned> t;
        const auto add = [&t](unsigned kind, std::initializer_list<const char*> names) {
            for (const char* name : names) {
                t[QByteArray(name)] |= kind;
            }
        };
        add(Void, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                   "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
        add(Formatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        add(ClosesP, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                      "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                      "p", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form",
                      "plaintext", "xmp", "table", "hr", "li", "dd", "dt"});
        add(ImpliedEnd, {"p", "li", "dd", "dt", "option", "optgroup", "rb", "rp", "rt", "rtc"});
        add(EndWalks, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                       "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                       "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "li",
                       "dd", "dt", "table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"});
        add(TablePart, {"tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"});
        add(RawText, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
        add(Foreign, {"svg", "math"});
        add(Integration, {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
        add(Breakout, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                       "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu",
                       "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub",
                       "sup", "table", "tt", "u", "ul", "var", "font"});
        add(Ignored, {"html", "head", "body"});
        add(Heading, {"h1", "h2", "h3", "h4", "h5", "h6"});
        add(Paragraph, {"p"});
        add(ClosesOwn, {"li", "dd", "dt", "option", "optgroup", "td", "th", "tr", "tbody", "thead", "tfoot", "a",
                        "nobr", "button", "select", "rb", "rp", "rt", "rtc"});
        return t;
    }();
    return table;
}

unsigned kindOf(const QByteArray& name)
{
    return kinds().value(name, 0u);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

struct Open {
    QByteArray name;
    unsigned kind;
    bool foreign;
    bool reopens = false;   // a formatting element the parser may have closed early
};

// The pass over the tags. It keeps its own stack of open elements and
// closes an element only where the parser certainly closes it too (its
// own end tag right above, or above it only elements the parser closes
// on the way); so its stack is never shallower than a fraction of the
// parser's, which adds at most a table body and row to each table.
constexpr char cdataEnd[] = "]]>";

class Pass {
public:
    explicit Pass(const QByteArray& html) : at_(html.constData()), end_(html.constData() + html.size()) {}

    bool run()
    {
        while (at_ < end_) {
            const char* lt = static_cast<const char*>(std::memchr(at_, '<', size_t(end_ - at_)));
            if (lt == nullptr) {
                return text();
            }
            if (lt > at_ && !text()) {
                return false;
            }
            at_ = lt;
            if (!markup()) {
                return false;
            }
        }
        return true;
    }

private:
    bool text()
    {
        reopened_ += reopening_;
        return reopened_ <= MaxReopened;
    }

    // The parser may have closed an open element this pass keeps: so too
    // every formatting element above it, which it opens again before each
    // later tag or text. All open formatting elements are taken for such.
    void mayHaveClosed(const QByteArray& n)
    {
        if (open_.value(n) == 0 || reopening_ == formatting_) {
            return;
        }
        for (Open& open : stack_) {
            if ((open.kind & Formatting) && !open.foreign && !open.reopens) {
                open.reopens = true;
                ++reopening_;
            }
        }
    }

    bool startsWith(const char* p, const char* what) const
    {
        const size_t n = std::strlen(what);
        return size_t(end_ - p) >= n && std::memcmp(p, what, n) == 0;
    }

    void skipPast(char c)
    {
        const char* found = static_cast<const char*>(std::memchr(at_, c, size_t(end_ - at_)));
        at_ = found == nullptr ? end_ : found + 1;
    }

    // A comment ends at the first "-->" or "--!>" after its "<!" (so "<!-->" is one).
    void skipComment()
    {
        for (const char* p = at_ + 2; p + 2 < end_; ++p) {
            if (p[0] == '-' && p[1] == '-') {
                if (p[2] == '>') {
                    at_ = p + 3;
                    return;
                }
                if (p + 3 < end_ && p[2] == '!' && p[3] == '>') {
                    at_ = p + 4;
                    return;
                }
            }
        }
        at_ = end_;
    }

    QByteArray name()
    {
        const char* from = at_;
        while (at_ < end_ && !isSpace(*at_) && *at_ != '/' && *at_ != '>') {
            ++at_;
        }
        QByteArray n(from, at_ - from);
        for (char& c : n) {
            c = lower(c);
        }
        return n;
    }

    // The attributes up to the tag's end; false when there are too many.
    bool attributes(bool& selfClosing)
    {
        int count = 0;
        selfClosing = false;
        while (at_ < end_) {
            if (isSpace(*at_)) {
                ++at_;
                continue;
            }
            if (*at_ == '/') {
                ++at_;
                selfClosing = at_ < end_ && *at_ == '>';
                continue;
            }
            if (*at_ == '>') {
                ++at_;
                return true;
            }
            if (++count > MaxHtmlAttributes) {
                return false;
            }
            ++at_;
            while (at_ < end_ && !isSpace(*at_) && *at_ != '/' && *at_ != '>' && *at_ != '=') {
                ++at_;
            }
            while (at_ < end_ && isSpace(*at_)) {
                ++at_;
            }
            if (at_ < end_ && *at_ == '=') {
                ++at_;
                while (at_ < end_ && isSpace(*at_)) {
                    ++at_;
                }
                if (at_ < end_ && (*at_ == '"' || *at_ == '\'')) {
                    const char quote = *at_++;
                    skipPast(quote);
                } else {
                    while (at_ < end_ && !isSpace(*at_) && *at_ != '>') {
                        ++at_;
                    }
                }
            }
        }
        return true;
    }

    bool markup()
    {
        const char* next = at_ + 1;
        if (next >= end_) {
            at_ = end_;
            return text();
        }
        if (*next == '!') {
            if (startsWith(at_, "<!--")) {
                skipComment();
            } else if (inForeign() && startsWith(at_, "<![CDATA[")) {
                // Text in foreign content; elsewhere a comment up to the first ">".
                const char* close = std::search(at_, end_, cdataEnd, cdataEnd + 3);
                at_ = close == end_ ? end_ : close + 3;
            } else {
                skipPast('>');
            }
            return true;
        }
        if (*next == '?') {
            skipPast('>');
            return true;
        }
        if (*next == '/') {
            if (next + 1 < end_ && isLetter(next[1])) {
                at_ = next + 1;
                const QByteArray n = name();
                bool selfClosing = false;
                return attributes(selfClosing) && endTag(n);
            }
            skipPast('>');
            return true;
        }
        if (!isLetter(*next)) {
            at_ = next;
            return text();
        }
        at_ = next;
        const QByteArray n = name();
        bool selfClosing = false;
        return attributes(selfClosing) && startTag(n, selfClosing);
    }

    // Whether the next tag is read as foreign content (inside svg or math,
    // outside their HTML islands).
    bool inForeign() const
    {
        return !stack_.empty() && stack_.back().foreign && !(stack_.back().kind & Integration);
    }

    bool topIs(unsigned kind) const { return !stack_.empty() && !stack_.back().foreign && (stack_.back().kind & kind); }
    bool topIs(const char* n) const { return !stack_.empty() && !stack_.back().foreign && stack_.back().name == n; }

    void push(Open open)
    {
        if ((open.kind & Formatting) && !open.foreign) {
            ++formatting_;
        }
        ++open_[open.name];
        stack_.push_back(std::move(open));
    }

    void pop()
    {
        const Open& top = stack_.back();
        if ((top.kind & Formatting) && !top.foreign) {
            --formatting_;
            if (top.reopens) {
                --reopening_;
            }
        }
        --open_[top.name];
        stack_.pop_back();
    }

    // Pops down to and including the nearest element named in Targets when
    // only elements of a kind in Through lie above it.
    void closeThrough(std::initializer_list<const char*> targets, unsigned through)
    {
        for (size_t i = stack_.size(); i-- > 0;) {
            const Open& open = stack_[i];
            if (open.foreign) {
                return;
            }
            if (std::any_of(targets.begin(), targets.end(), [&](const char* t) { return open.name == t; })) {
                while (stack_.size() > i) {
                    pop();
                }
                return;
            }
            if (!(open.kind & through)) {
                return;
            }
        }
    }

    // The closings the parser makes before an HTML start tag, where they
    // are certain: the paragraph, list item, option, cell or row just
    // above (a cell or row only inside a table: elsewhere the parser drops
    // their tags).
    void closeBefore(const QByteArray& n, unsigned kind)
    {
        if ((kind & ClosesP) && topIs("p")) {
            pop();
        }
        if ((kind & Heading) && topIs(Heading)) {
            pop();
        }
        const bool row = n == "tr" || n == "tbody" || n == "thead" || n == "tfoot";
        if (n == "li") {
            closeThrough({"li"}, Paragraph);
        } else if (n == "dd" || n == "dt") {
            closeThrough({"dd", "dt"}, Paragraph);
        } else if (n == "option") {
            closeThrough({"option"}, 0);
        } else if (n == "optgroup") {
            closeThrough({"option"}, 0);
            closeThrough({"optgroup"}, 0);
        } else if ((n == "td" || n == "th" || row) && open_.value("table") > 0) {
            closeThrough({"td", "th"}, ImpliedEnd);
            if (row) {
                closeThrough({"tr"}, ImpliedEnd);
            }
            if (row && n != "tr") {
                closeThrough({"tbody", "thead", "tfoot"}, ImpliedEnd);
            }
        } else if (n == "rb" || n == "rp" || n == "rt" || n == "rtc") {
            closeThrough({"rb", "rp", "rt", "rtc"}, 0);
        } else if (n == "a" || n == "nobr" || n == "button" || n == "select") {
            closeThrough({n.constData()}, 0);
        }
    }

    bool startTag(const QByteArray& n, bool selfClosing)
    {
        // Every start tag has the parser open the formatting elements it closed early again.
        if (!text()) {
            return false;
        }
        const unsigned kind = kindOf(n);
        const bool foreign = (kind & Foreign) || (inForeign() && !(kind & Breakout));
        if (foreign) {
            if (selfClosing) {
                return true;
            }
        } else {
            if (kind & (Ignored | Void)) {
                return true;
            }
            closeBefore(n, kind);
            if (kind & ClosesP) {
                mayHaveClosed("p");
            }
            if (kind & ClosesOwn) {
                mayHaveClosed(n);
            }
        }
        push({n, kind, foreign});
        if (stack_.size() > size_t(MaxHtmlNesting)) {
            return false;
        }
        if ((kind & RawText) && !foreign) {
            skipRawText(n);
        } else if (n == "plaintext" && !foreign) {
            at_ = end_;
        }
        return true;
    }

    bool endTag(const QByteArray& n)
    {
        const unsigned kind = kindOf(n);
        if (n == "br") {
            return text();
        }
        if (kind & Ignored || stack_.empty()) {
            return true;
        }
        if (stack_.back().name == n) {
            pop();
            return true;
        }
        if (!(kind & EndWalks)) {
            mayHaveClosed(n);
            return true;
        }
        // Above it only what the parser closes on the way to it.
        const unsigned through = n == "table" || (kind & TablePart) ? (ImpliedEnd | TablePart) : ImpliedEnd;
        for (size_t i = stack_.size(); i-- > 0;) {
            const Open& open = stack_[i];
            if (open.name == n && !open.foreign) {
                while (stack_.size() > i) {
                    pop();
                }
                return true;
            }
            if (open.foreign || !(open.kind & through)) {
                break;
            }
        }
        mayHaveClosed(n);
        return true;
    }

    // Past the text of a raw-text element, to its end tag (left for the
    // next step). A script's text may hold "<!--" with a "<script>" after
    // it, inside which "</script>" does not end the script.
    bool endTagAt(const char* p, const QByteArray& n) const
    {
        if (size_t(end_ - p) < size_t(n.size()) + 2 || p[0] != '<' || p[1] != '/') {
            return false;
        }
        for (qsizetype i = 0; i < n.size(); ++i) {
            if (lower(p[2 + i]) != n[i]) {
                return false;
            }
        }
        const char* after = p + 2 + n.size();
        return after >= end_ || isSpace(*after) || *after == '/' || *after == '>';
    }

    bool startTagAt(const char* p, const char* n) const
    {
        const size_t len = std::strlen(n);
        if (size_t(end_ - p) < len + 1 || p[0] != '<') {
            return false;
        }
        for (size_t i = 0; i < len; ++i) {
            if (lower(p[1 + i]) != n[i]) {
                return false;
            }
        }
        const char* after = p + 1 + len;
        return after >= end_ || isSpace(*after) || *after == '/' || *after == '>';
    }

    void skipRawText(const QByteArray& n)
    {
        const bool script = n == "script";
        enum { Plain, Escaped, DoubleEscaped } state = Plain;
        for (const char* p = at_; p < end_; ++p) {
            if (script && state != Plain && startsWith(p, "-->")) {
                state = Plain;
                p += 2;
                continue;
            }
            if (*p != '<') {
                continue;
            }
            if (endTagAt(p, n)) {
                if (state == DoubleEscaped) {
                    state = Escaped;
                    continue;
                }
                at_ = p;
                return;
            }
            if (script && state == Plain && startsWith(p, "<!--")) {
                state = Escaped;
                p += 3;
            } else if (script && state == Escaped && startTagAt(p, "script")) {
                state = DoubleEscaped;
            }
        }
        at_ = end_;
    }

    const char* at_;
    const char* end_;
    std::vector<Open> stack_;
    QHash<QByteArray, int> open_;   // how many of each name the stack holds
    qint64 formatting_ = 0;
    qint64 reopening_ = 0;
    qint64 reopened_ = 0;
};

} // namespace

bool WithinHtmlLimits(const QByteArray& Utf8)
{
    if (Utf8.size() > MaxHtmlBytes) {
        return false;
    }
    return Pass(Utf8).run();
}

} // namespace kest::mail
