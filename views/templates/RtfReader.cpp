/*
 * Reads RTF text in one pass and builds a QTextDocument from it. The main loop sends each
 * character to a group mark, a control word or plain text; control words change the current state,
 * and text collects in runs that become a block when the paragraph ends. Escaped bytes wait in a
 * buffer of their own, because two of them may form one character, and are decoded before other
 * text or a format change can overtake them. An opening brace saves the state and a closing one
 * restores it, so formats and skipped parts end with their group. Font and colour tables are read
 * by the same path, with their text sent to the tables instead of the document.
 */
#include "RtfReader.h"

#include "LongRuns.h"

#include "platform/sys/TextCodec.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace kest::views {

namespace {

// Twips (1/1440 inch) to document pixels at 96 per inch.
constexpr double TwipsPerPixel = 15.0;

// Where the text of the current group goes: into the document, a font's name, the colour table's
// separators, or nowhere.
enum class Destination { Text, FontTable, ColorTable, Skip };

// The character format in RTF's own units: font and color are indexes into the tables, and
// halfPoints 24 is 12 points. The indexes are looked up only when text is added.
struct CharState {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
};

// Distances are in twips until blockFormat converts them; the tabs are already in pixels.
// nextTabType holds the alignment for the next tab stop only.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0;
    int first = 0;
    int right = 0;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

// Everything an opening brace saves and its closing brace brings back. Tables, code pages and
// waiting bytes are not part of it, so they carry on past the group.
struct GroupState {
    CharState chars;
    ParaState para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// Destinations whose text is not document text.
bool isSkippedDestination(const QString& word)
{
    static const QStringList words{
        QStringLiteral("stylesheet"), QStringLiteral("info"),        QStringLiteral("pict"),
        QStringLiteral("header"),     QStringLiteral("headerl"),     QStringLiteral("headerr"),
        QStringLiteral("headerf"),    QStringLiteral("footer"),      QStringLiteral("footerl"),
        QStringLiteral("footerr"),    QStringLiteral("footerf"),     QStringLiteral("footnote"),
        QStringLiteral("object"),     QStringLiteral("fldinst"),     QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("generator"),
        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),  QStringLiteral("xmlnstbl"),    QStringLiteral("filetbl"),
        QStringLiteral("revtbl"),     QStringLiteral("bkmkstart"),   QStringLiteral("bkmkend"),
        QStringLiteral("annotation"), QStringLiteral("atnid"),       QStringLiteral("atnauthor")};
    return words.contains(word);
}

// The code page of a font's character set (its "\fcharset"); 0 for the
// document's own (ANSI, default and symbol fonts, and sets without one).
int charsetCodePage(int Charset)
{
    static const QHash<int, int> pages{
        {77, 10000},  {85, 10006},  {86, 10081},  {88, 10029},  {89, 10007},  {128, 932},
        {129, 949},   {134, 936},   {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},
        {177, 1255},  {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},
        {254, 437},   {255, 437}};
    return pages.value(Charset, 0);
}

// Whether a byte starts a two-byte character in a double-byte code page.
bool isLeadByte(int CodePage, uchar Byte)
{
    switch (CodePage) {
    case 932:
        return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return Byte >= 0x81 && Byte <= 0xFE;
    default:
        return false;
    }
}

// Whether the bytes end in the first byte of a two-byte character.
bool endsInLeadByte(const QByteArray& Bytes, int CodePage)
{
    // The scan must start at the front, since a second byte can have the value of a first one. In
    // code page 932 the bytes 81 81 are one complete pair and give false; 81 81 81 leaves the last
    // one waiting and gives true.
    qsizetype i = 0;
    while (i < Bytes.size()) {
        if (!isLeadByte(CodePage, uchar(Bytes[i]))) {
            ++i;
        } else if (i + 1 == Bytes.size()) {
            return true;
        } else {
            i += 2;
        }
    }
    return false;
}

// Bytes of a Windows code page as text; a code page this system cannot
// read falls back to Windows Western, as a document without one is read.
QString decodeCodePage(const QByteArray& Bytes, int CodePage)
{
    static const QHash<int, const char*> names{
        {874, "windows-874"}, {932, "Shift_JIS"}, {936, "GBK"},         {949, "windows-949"},
        {950, "Big5"},        {437, "IBM437"},    {850, "IBM850"},      {866, "IBM866"},
        {10000, "macintosh"}, {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"}, {10029, "x-mac-ce"},
        {10081, "x-mac-turkish"},
        {65001, "UTF-8"},   {20866, "KOI8-R"},    {28591, "ISO-8859-1"}};
    QByteArray name;
    if (CodePage >= 1250 && CodePage <= 1258) {
        name = "windows-" + QByteArray::number(CodePage);
    } else if (const char* known = names.value(CodePage, nullptr)) {
        name = known;
    }
    // Code page 1252 goes straight to the loop below, as does a page without a known name.
    if (!name.isEmpty() && CodePage != 1252) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(Bytes);
            // One byte sequence that the code page cannot decode sends the whole run to the
            // fallback, not just the bad bytes.
            if (!decoder.hasError()) {
                return text;
            }
        }
    }
    // Byte by byte, as before: a run of Western bytes is never read as UTF-8.
    QString text;
    for (const char byte : Bytes) {
        text += kest::decodeText(QByteArray(1, byte));
    }
    return text;
}

// Holds the state of one reading. The run does not reset tables, stack or first_, so each document
// needs a new Reader.
class Reader {
public:
    Reader(const QString& text, QTextDocument& document, const std::function<void(int)>& progress = {})
        : text_(text), document_(document), cursor_(&document), progress_(progress)
    {
    }

    void run()
    {
        document_.clear();
        cursor_ = QTextCursor(&document_);
        // One change of the document: a view showing it lays it out once,
        // not again after every paragraph.
        cursor_.beginEditBlock();
        const int n = int(text_.size());
        int i = 0;
        int percent = 0;
        while (i < n) {
            // Reports only when the whole percentage rises, and never 100, because i stays below
            // n. The 64-bit product matters: i * 100 would overflow an int from about 21 million
            // characters.
            if (progress_ && qint64(i) * 100 / n > percent) {
                percent = int(qint64(i) * 100 / n);
                progress_(percent);
            }
            const QChar c = text_[i];
            // Escaped bytes in a row make one run of the code page's text
            // (two bytes may make one character); anything else ends it,
            // save the first byte of a two-byte character, which waits for
            // its second past control words and group marks.
            if (c != QLatin1Char('\\') || i + 1 >= n || text_[i + 1] != QLatin1Char('\'')) {
                flushBytes(KeepLead::Yes);
            }
            if (c == QLatin1Char('{')) {
                // The new group starts with a copy of the outer state, so it inherits the format
                // until it changes it.
                stack_.append(state_);
                ++i;
            } else if (c == QLatin1Char('}')) {
                endGroup();
                ++i;
            } else if (c == QLatin1Char('\\')) {
                i = control(i + 1);
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // Line ends in the file only wrap its source; paragraphs come from control words.
                ++i;
            } else {
                addCharOrTrailByte(c);
                ++i;
            }
        }
        // No second byte can follow now, so a waiting first byte is decoded alone.
        flushBytes(KeepLead::No);
        // Text after the last paragraph mark still becomes a paragraph.
        if (!runs_.isEmpty()) {
            endParagraph();
        }
        cursor_.endEditBlock();
    }

private:
    void endGroup()
    {
        // Waiting bytes belong to the destination they were read in. Flushed after the state is
        // restored, the end of a font's name would land in the document's text.
        if (!stack_.isEmpty() && stack_.last().destination != state_.destination) {
            flushBytes(KeepLead::No);
        }
        // A font entry closed without a semicolon is stored here.
        if (state_.destination == Destination::FontTable && !fontName_.isEmpty()) {
            storeFont();
        }
        // This has to come before the state is restored, since endParagraph takes alignment,
        // indents and tabs from the current state.
        if (stack_.size() == 1 && !runs_.isEmpty()) {
            // The document's group ends: its last paragraph keeps its own format.
            endParagraph();
        }
        // A closing brace without an opening one leaves the state as it is.
        if (!stack_.isEmpty()) {
            state_ = stack_.takeLast();
        }
    }

    void storeFont()
    {
        // Accepts a name with or without its semicolon: " Arial;" is stored as "Arial". Clearing
        // the name afterwards keeps the next font from being appended to it, and makes a second
        // call for the same entry unnecessary.
        QString name = fontName_.trimmed();
        if (name.endsWith(QLatin1Char(';'))) {
            name.chop(1);
        }
        fonts_.insert(fontIndex_, name.trimmed());
        fontName_.clear();
    }

    // Parses the control word or symbol after a backslash; returns the index after it.
    int control(int i)
    {
        const int n = int(text_.size());
        if (i >= n) {
            return i;
        }
        const QChar c = text_[i];
        // isLetter also accepts letters beyond ASCII, which cannot begin a control word, hence the
        // second test.
        if (!c.isLetter() || c.unicode() > 127) {
            switch (c.unicode()) {
            case '\\':
            case '{':
            case '}':
                // Backslash and both braces lie in the range of second bytes, so even these may
                // complete a two-byte character.
                addCharOrTrailByte(c);
                return i + 1;
            case '\'': {
                bool ok = false;
                // Two hexadecimal digits: "\'e9" adds the byte E9. Invalid digits add nothing, but
                // the same three characters are passed over. Near the end of the text the result
                // may lie beyond it, which simply ends the main loop.
                const int byte = text_.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    addByte(char(byte));
                }
                return i + 3;
            }
            case '~': addChar(QChar(0x00A0)); return i + 1;
            case '_': addChar(QChar(0x2011)); return i + 1;
            case '-': return i + 1;
            case '*':
                // The mark for a destination that readers may ignore: the rest of the group is
                // dropped, until its closing brace restores the old destination.
                state_.destination = Destination::Skip;
                return i + 1;
            case '\r':
            case '\n':
                // A backslash right before a line end means the same as "\par".
                word(QStringLiteral("par"), false, 0);
                return i + 1;
            case '\t':
                word(QStringLiteral("tab"), false, 0);
                return i + 1;
            default:
                return i + 1;
            }
        }
        int j = i;
        while (j < n && text_[j].unicode() < 128 && text_[j].isLetter()) {
            ++j;
        }
        const QString name = text_.mid(i, j - i);
        bool hasParam = false;
        int param = 0;
        int k = j;
        // The number may be negative: "\fi-360" gives the name "fi" and -360. A lone minus sign or
        // a number too large for an int counts as no parameter, with param 0.
        if (k < n && (text_[k] == QLatin1Char('-') || text_[k].isDigit())) {
            ++k;
            while (k < n && text_[k].isDigit()) {
                ++k;
            }
            bool ok = false;
            param = text_.mid(j, k - j).toInt(&ok);
            hasParam = ok;
        }
        // One blank after a control word is its delimiter and not text; a second blank would be
        // text.
        if (k < n && text_[k] == QLatin1Char(' ')) {
            ++k;
        }
        word(name, hasParam, param);
        return k;
    }

    void word(const QString& name, bool hasParam, int param)
    {
        // Tested first, so that nothing in a skipped group, such as a nested table or a paragraph
        // mark, can change the document or the tables.
        if (state_.destination == Destination::Skip) {
            return;
        }
        if (name == QLatin1String("fonttbl")) {
            state_.destination = Destination::FontTable;
            return;
        }
        if (name == QLatin1String("colortbl")) {
            state_.destination = Destination::ColorTable;
            // Colours are found by position, so a new table must start empty.
            colors_.clear();
            color_ = QColor();
            return;
        }
        if (isSkippedDestination(name)) {
            state_.destination = Destination::Skip;
            return;
        }
        if (state_.destination == Destination::FontTable) {
            if (name == QLatin1String("f")) {
                // The previous name has to be stored under its own index before fontIndex_ moves
                // on.
                if (!fontName_.trimmed().isEmpty()) {
                    storeFont();
                }
                fontIndex_ = param;
            } else if (name == QLatin1String("fcharset")) {
                // A character set without a code page of its own leaves no entry, and codePage()
                // then uses the document's.
                if (const int page = charsetCodePage(param)) {
                    fontCodePages_.insert(fontIndex_, page);
                }
            } else if (name == QLatin1String("cpg") && hasParam && param > 0) {
                fontCodePages_.insert(fontIndex_, param);
            }
            return;
        }
        if (state_.destination == Destination::ColorTable) {
            // A colour starts out invalid, which stands for the automatic one, and becomes black
            // plus its parts at the first word. "{\colortbl;\red255;}" therefore gives entry 0 as
            // automatic and entry 1 as red.
            if (!color_.isValid()) {
                color_ = QColor(0, 0, 0);
            }
            if (name == QLatin1String("red")) {
                color_.setRed(std::clamp(param, 0, 255));
            } else if (name == QLatin1String("green")) {
                color_.setGreen(std::clamp(param, 0, 255));
            } else if (name == QLatin1String("blue")) {
                color_.setBlue(std::clamp(param, 0, 255));
            }
            return;
        }
        CharState& ch = state_.chars;
        ParaState& pa = state_.para;
        // A switch without a number turns on: "\b" and "\b1" are bold, "\b0" is not.
        const bool on = !hasParam || param != 0;
        // Section and page breaks are kept only as paragraph ends.
        if (name == QLatin1String("par") || name == QLatin1String("sect") || name == QLatin1String("page")) {
            endParagraph();
        } else if (name == QLatin1String("line")) {
            addChar(QChar::LineSeparator);
        } else if (name == QLatin1String("tab")) {
            addChar(QLatin1Char('\t'));
        } else if (name == QLatin1String("pard")) {
            // Resets the paragraph's format alone; "\plain" is its counterpart for characters.
            pa = ParaState();
        } else if (name == QLatin1String("plain")) {
            ch = CharState();
            ch.font = defaultFont_;
        } else if (name == QLatin1String("ansicpg")) {
            if (hasParam) {
                codePage_ = param;
            }
        } else if (name == QLatin1String("mac")) {
            codePage_ = 10000;
        } else if (name == QLatin1String("pc")) {
            codePage_ = 437;
        } else if (name == QLatin1String("pca")) {
            codePage_ = 850;
        } else if (name == QLatin1String("deff")) {
            defaultFont_ = param;
            // Text before any font word uses the default font too.
            ch.font = param;
        } else if (name == QLatin1String("b")) {
            ch.bold = on;
        } else if (name == QLatin1String("i")) {
            ch.italic = on;
        } else if (name == QLatin1String("ul")) {
            ch.underline = on;
        } else if (name == QLatin1String("ulnone")) {
            ch.underline = false;
        } else if (name == QLatin1String("f")) {
            ch.font = param;
        } else if (name == QLatin1String("fs")) {
            // A missing, zero or negative size falls back to 24 half points, that is 12 points.
            ch.halfPoints = hasParam && param > 0 ? param : 24;
        } else if (name == QLatin1String("cf")) {
            ch.color = param;
        } else if (name == QLatin1String("ql")) {
            pa.align = Qt::AlignLeft;
        } else if (name == QLatin1String("qr")) {
            pa.align = Qt::AlignRight;
        } else if (name == QLatin1String("qc")) {
            pa.align = Qt::AlignHCenter;
        } else if (name == QLatin1String("qj")) {
            pa.align = Qt::AlignJustify;
        } else if (name == QLatin1String("li")) {
            pa.left = param;
        } else if (name == QLatin1String("fi")) {
            pa.first = param;
        } else if (name == QLatin1String("ri")) {
            pa.right = param;
        } else if (name == QLatin1String("tqr")) {
            pa.nextTabType = QTextOption::RightTab;
        } else if (name == QLatin1String("tqc")) {
            pa.nextTabType = QTextOption::CenterTab;
        } else if (name == QLatin1String("tx")) {
            // A position of 1440 twips becomes 96 pixels. The alignment word before it applies to
            // this one stop, so the type goes back to left.
            pa.tabs.append(QTextOption::Tab(param / TwipsPerPixel, pa.nextTabType));
            pa.nextTabType = QTextOption::LeftTab;
        } else if (name == QLatin1String("uc")) {
            state_.unicodeSkip = std::max(param, 0);
        } else if (name == QLatin1String("u")) {
            // Values above 32767 are written as negative numbers: -3913 becomes F0B7. A character
            // beyond 16 bits comes as two such words, one for each surrogate.
            addChar(QChar(ushort(qint16(param))));
            skip_ = state_.unicodeSkip;
        } else if (name == QLatin1String("emdash")) {
            addChar(QChar(0x2014));
        } else if (name == QLatin1String("endash")) {
            addChar(QChar(0x2013));
        } else if (name == QLatin1String("bullet")) {
            addChar(QChar(0x2022));
        } else if (name == QLatin1String("lquote")) {
            addChar(QChar(0x2018));
        } else if (name == QLatin1String("rquote")) {
            addChar(QChar(0x2019));
        } else if (name == QLatin1String("ldblquote")) {
            addChar(QChar(0x201C));
        } else if (name == QLatin1String("rdblquote")) {
            addChar(QChar(0x201D));
        }
    }

    // The code page of escaped bytes here: that of the font's character set
    // (in the font table, of the font being named), else the document's.
    int codePage() const
    {
        const int font = state_.destination == Destination::FontTable ? fontIndex_ : state_.chars.font;
        return fontCodePages_.value(font, codePage_);
    }

    bool leadBytePending() const { return endsInLeadByte(bytes_, bytesCodePage_); }

    void addByte(char byte)
    {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        const int page = codePage();
        // A run has one code page, so a change of page ends it. A waiting first byte holds the run
        // open, because its second byte must be decoded with the same page.
        if (!bytes_.isEmpty() && page != bytesCodePage_ && !leadBytePending()) {
            flushBytes(KeepLead::No);
        }
        if (bytes_.isEmpty()) {
            bytesCodePage_ = page;
        }
        bytes_.append(byte);
    }

    // A character of the file, or the second byte of a two-byte character
    // whose first came escaped (its second may be written as it is).
    void addCharOrTrailByte(QChar c)
    {
        // Second bytes below 40 do not occur in these code pages, so digits and blanks stay text.
        // With code page 932, "\'83A" gives the bytes 83 41, one katakana letter, instead of a
        // stray byte and an "A".
        if (c.unicode() >= 0x40 && c.unicode() < 0x7F && leadBytePending()) {
            bytes_.append(char(c.unicode()));
        } else {
            addChar(c);
        }
    }

    // Yes while a second byte may still come, No where the text must be complete.
    enum class KeepLead { No, Yes };

    // The escaped bytes read so far, as text of their code page; with
    // KeepLead, a last byte that starts a two-byte character stays.
    void flushBytes(KeepLead keep)
    {
        const qsizetype kept = keep == KeepLead::Yes && leadBytePending() ? 1 : 0;
        // Either nothing waits, or only the first byte that is to be kept.
        if (bytes_.size() == kept) {
            return;
        }
        const QString text = decodeCodePage(bytes_.chopped(kept), bytesCodePage_);
        bytes_ = bytes_.right(kept);
        for (const QChar c : text) {
            addText(c);
        }
    }

    void addChar(QChar c)
    {
        // Earlier bytes go first, so that the text keeps the file's order.
        flushBytes(KeepLead::No);
        // A line break is no replacement character: it is kept and does not use up the count.
        if (skip_ > 0 && c != QChar::LineSeparator) {
            --skip_;
            return;
        }
        addText(c);
    }

    void addText(QChar c)
    {
        switch (state_.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            fontName_ += c;
            if (c == QLatin1Char(';')) {
                storeFont();
            }
            return;
        case Destination::ColorTable:
            // Only the semicolon matters here; it closes one entry, even an empty one.
            if (c == QLatin1Char(';')) {
                colors_.append(color_);
                color_ = QColor();
            }
            return;
        case Destination::Text:
            break;
        }
        const QTextCharFormat format = charFormat();
        // Equal formats share one run, which also keeps the two surrogates of a character in one
        // string.
        if (!runs_.isEmpty() && runs_.last().second == format) {
            runs_.last().first += c;
        } else {
            runs_.append({QString(c), format});
        }
    }

    QTextCharFormat charFormat() const
    {
        const CharState& ch = state_.chars;
        QTextCharFormat format;
        // A font index missing from the table gives an empty name, for which rtfFontFamily has a
        // default.
        format.setFontFamilies({rtfFontFamily(fonts_.value(ch.font))});
        // Dividing by 2.0 keeps half sizes: 21 half points are 10.5 points.
        format.setFontPointSize(ch.halfPoints / 2.0);
        format.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(ch.italic);
        format.setFontUnderline(ch.underline);
        // Colour 0 and colours the table lacks are the automatic one.
        if (ch.color > 0 && ch.color < colors_.size() && colors_[ch.color].isValid()) {
            format.setForeground(colors_[ch.color]);
        }
        return format;
    }

    QTextBlockFormat blockFormat() const
    {
        const ParaState& pa = state_.para;
        QTextBlockFormat format;
        format.setAlignment(pa.align);
        // 720 twips become 48 pixels. With a first-line indent of -360, the first line starts at
        // 24 pixels and the others hang at 48.
        format.setLeftMargin(pa.left / TwipsPerPixel);
        format.setTextIndent(pa.first / TwipsPerPixel);
        format.setRightMargin(pa.right / TwipsPerPixel);
        format.setTabPositions(pa.tabs);
        return format;
    }

    void endParagraph()
    {
        // Bytes still waiting belong to this paragraph, not the next.
        flushBytes(KeepLead::No);
        // A cleared document already has one empty block. The first paragraph formats that block;
        // inserting another would leave a blank line at the top.
        if (first_) {
            cursor_.setBlockFormat(blockFormat());
            first_ = false;
        } else {
            cursor_.insertBlock(blockFormat());
        }
        int run = 0;
        for (const auto& [text, format] : runs_) {
            cursor_.insertText(BreakLongRuns(text, run), format);
        }
        // Only the text is cleared: the formats in state_ carry over to the next paragraph until a
        // control word resets them.
        runs_.clear();
    }

    const QString& text_;
    QTextDocument& document_;
    QTextCursor cursor_;
    const std::function<void(int)>& progress_;
    GroupState state_;
    QList<GroupState> stack_;
    QHash<int, QString> fonts_;
    // The code pages of fonts whose character set names one.
    QHash<int, int> fontCodePages_;
    // The font being defined in the font table, not the one used for text, which is in state_.
    int fontIndex_ = 0;
    QString fontName_;
    QList<QColor> colors_;
    QColor color_;
    int defaultFont_ = 0;
    int skip_ = 0;
    // The document's code page for escaped bytes: "\ansicpg", or that of
    // "\mac", "\pc" or "\pca" (Windows Western by default).
    int codePage_ = 1252;
    QByteArray bytes_;
    // The code page of the bytes waiting, fixed when the first of them arrives.
    int bytesCodePage_ = 1252;
    bool first_ = true;
    QList<QPair<QString, QTextCharFormat>> runs_;
};

} // namespace

// Maps common Windows font names to the Liberation families, whose Sans, Serif and Mono match the
// character widths of Arial, Times New Roman and Courier New, so lines break much as they did
// there. Case and outer blanks do not matter; a name not listed is passed on trimmed, and an empty
// one gives Liberation Sans.
QString rtfFontFamily(const QString& Name)
{
    static const QHash<QString, QString> families{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    const QString name = Name.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Liberation Sans");
    }
    return families.value(name.toLower(), name);
}

void readRtf(const QString& Rtf, QTextDocument& Document, const std::function<void(int Percent)>& Progress)
{
    Reader(Rtf, Document, Progress).run();
}

void readRtf(const QByteArray& Rtf, QTextDocument& Document)
{
    // Decodes only the characters that stand in the file as they are; escaped bytes are still
    // plain "\'xx" here and get their code page from the reader.
    const QString text = kest::decodeText(Rtf);
    Reader(text, Document).run();
}

} // namespace kest::views
