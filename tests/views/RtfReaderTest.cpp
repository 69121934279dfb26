// The RTF reader: formatting of the rich-edit subset, and its text against
// unrtf's reading of the same files (the renderer's RTF output among them).

#include "TemplateFixture.h"

#include "tools/NewServer.h"
#include "views/templates/RtfReader.h"
#include "tests/support/Patience.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>

using namespace kest::test;
using kest::views::readRtf;

namespace {

// Two tests share this text. One checks its formatting paragraph by paragraph; the other cuts it
// at "\pard\qj" and removes the info group by its exact wording, so an edit to either place must
// be made there too. The last paragraph has no "\par": the closing brace ends it.
const QString formatted = QStringLiteral(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
    "{\\*\\generator Writer 1.0;}{\\info{\\title Hidden title}}\r\n"
    "\\pard\\qc\\f1\\fs32\\b Title\\b0\\par\r\n"
    "\\pard\\li720\\fi-360\\tx1440\\tqr\\tx4320\\plain\\fs20 \\i it\\i0\\tab\\ul un\\ulnone  \\cf1 red\\cf0\\par\r\n"
    "\\pard\\qr caf\\'e9 \\{x\\} \\\\ end\\line next\\par\r\n"
    "\\pard\\qj\\u8364?uro \\uc2\\u8212\\'97\\'97 dash}");

// Words of a text, for comparing readings that lay out white space differently.
QString words(QString text)
{
    // simplified() also trims the ends and turns each run of white space into one space, so
    // "it\tun red\nnext" becomes "it un red next". Paragraph, line and tab breaks therefore count
    // only as word gaps in every comparison built on this.
    text.replace(QChar::LineSeparator, u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    return text.simplified();
}

// unrtf's text reading of a file, without its "###" notes and its rule line.
QString unrtfText(const QString& path)
{
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    // An ASSERT returns without a value, so it can't be used in a function that returns a QString.
    // If unrtf doesn't start or finish in time, the failure is recorded and the function goes on
    // with whatever output there is.
    EXPECT_TRUE(unrtf.waitForFinished(kest::test::kPatientMs));
    QStringList lines = QString::fromLatin1(unrtf.readAllStandardOutput()).split(u'\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QLatin1String("###")); }),
                lines.end());
    // Only a line equal to the whole rule matches, and only the first is taken out; indexOf gives
    // -1 when there is none, which removeAt must not be given.
    const int rule = int(lines.indexOf(QStringLiteral("-----------------")));
    if (rule >= 0) {
        lines.removeAt(rule);
    }
    return words(lines.join(u'\n'));
}

// Goes through words() just as unrtfText() does, so the two results can be compared directly.
QString readerText(const QByteArray& rtf)
{
    QTextDocument doc;
    readRtf(rtf, doc);
    return words(doc.toPlainText());
}

} // namespace

// Escaped bytes are text of the document's code page: Cyrillic and Greek
// single-byte pages, a two-byte Japanese page, and Western by default.
TEST(RtfReader, EscapedBytesFollowTheDocumentsCodePage)
{
    struct Case {
        const char* header;
        const char* escaped;
        QString text;
    };
    // The bytes are chosen to tell the pages apart: 0xCF is a Cyrillic letter in 1251, the four
    // bytes for 932 must give two characters, and 0x80 is the euro sign in 1252 but a control
    // character in Latin-1. The last row names no page and so tests the default.
    const Case cases[] = {
        {"\\ansi\\ansicpg1251", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442")},
        {"\\ansi\\ansicpg1253", "\\'e1\\'e2\\'e3", QStringLiteral("\u03b1\u03b2\u03b3")},
        {"\\ansi\\ansicpg932", "\\'93\\'fa\\'96\\'7b", QStringLiteral("\u65e5\u672c")},
        {"\\ansi\\ansicpg1252", "caf\\'e9 \\'80", QStringLiteral("caf\u00e9 \u20ac")},
        {"\\ansi", "na\\'efve", QStringLiteral("na\u00efve")},
    };
    for (const Case& c : cases) {
        const QString rtf = QStringLiteral("{\\rtf1%1\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 %2\\par}")
                                .arg(QLatin1String(c.header), QLatin1String(c.escaped));
        QTextDocument doc;
        readRtf(rtf, doc);
        EXPECT_EQ(doc.firstBlock().text(), c.text) << c.header;
    }
}

TEST(RtfReader, ReadsParagraphAndCharacterFormatting)
{
    QTextDocument doc;
    readRtf(formatted, doc);
    // Three "\par" and the unfinished last paragraph make four blocks. It is an ASSERT because the
    // checks below step from block to block with next().
    ASSERT_EQ(doc.blockCount(), 4);

    const QTextBlock title = doc.firstBlock();
    EXPECT_EQ(title.text(), QStringLiteral("Title"));
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    // The reader is expected to put Liberation families in place of the named ones: Times New
    // Roman gives Liberation Serif here, and Arial gives Liberation Sans below.
    EXPECT_EQ(titleFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Serif")});
    // "\fs" counts half-points, so "\fs32" is 16 points and "\fs20" is 10.
    EXPECT_EQ(titleFormat.fontPointSize(), 16.0);
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);

    const QTextBlock second = title.next();
    EXPECT_EQ(second.text(), QStringLiteral("it\tun red"));
    // RTF lengths are twips, 1440 to the inch, and the document's are pixels at 96 to the inch:
    // 720 / 1440 * 96 = 48. In the same way "\fi-360" gives -24 and "\tx1440" gives 96.
    EXPECT_EQ(second.blockFormat().leftMargin(), 48.0);
    EXPECT_EQ(second.blockFormat().textIndent(), -24.0);
    const QList<QTextOption::Tab> tabs = second.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].position, 96.0);
    // "\tqr" sets the kind of the next "\tx" only, so the stop at 4320 is a right tab.
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    // Runs are looked up by their text, so the texts checked must differ within the paragraph; a
    // repeated one would replace the earlier entry.
    QHash<QString, QTextCharFormat> runs;
    for (auto it = second.begin(); !it.atEnd(); ++it) {
        runs.insert(it.fragment().text(), it.fragment().charFormat());
    }
    // operator[] adds a default format for a missing key, and the EXPECT_FALSE checks below would
    // then pass on a run that was never read.
    ASSERT_TRUE(runs.contains(QStringLiteral("it")) && runs.contains(QStringLiteral("un")) &&
                runs.contains(QStringLiteral("red")));
    EXPECT_TRUE(runs[QStringLiteral("it")].fontItalic());
    // "\plain" drops the title's "\f1" and goes back to the "\deff0" font, which is Arial.
    EXPECT_EQ(runs[QStringLiteral("it")].fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Sans")});
    EXPECT_EQ(runs[QStringLiteral("it")].fontPointSize(), 10.0);
    EXPECT_TRUE(runs[QStringLiteral("un")].fontUnderline());
    EXPECT_FALSE(runs[QStringLiteral("un")].fontItalic());
    EXPECT_FALSE(runs[QStringLiteral("red")].fontUnderline());
    // The colour table opens with a bare semicolon, which is entry 0, so "\cf1" is the first
    // colour written out.
    EXPECT_EQ(runs[QStringLiteral("red")].foreground().color(), QColor(255, 0, 0));

    const QTextBlock third = second.next();
    // One space after a control word belongs to it, so "\line next" gives no space before "next";
    // the space after "\'e9" is text and stays.
    EXPECT_EQ(third.text(), QStringLiteral("caf\u00e9 {x} \\ end\u2028next"));
    EXPECT_EQ(third.blockFormat().alignment(), Qt::AlignRight);
    EXPECT_FALSE(third.begin().fragment().charFormat().fontItalic());

    // "\uN" skips its stand-in characters, by "\ucN"; "\'97" is the code page's dash.
    const QTextBlock fourth = third.next();
    EXPECT_EQ(fourth.text(), QStringLiteral("\u20acuro \u2014 dash"));
    EXPECT_EQ(fourth.blockFormat().alignment(), Qt::AlignJustify);
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("Hidden")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("Writer")));
}

class RtfAgainstUnrtf : public TemplateFixture {
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running, so without unrtf the checks that
        // need only python3 are left out too.
        if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) {
            GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
        }
    }
    // The file is closed, and its bytes flushed, when the QFile goes out of scope, so unrtf can
    // read the returned path at once.
    QString save(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder_.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// Escaped bytes are text of the code page of their font's character set,
// of the document's "\mac", "\pc" or "\pca", and a two-byte character whose
// second byte comes after a control word, in a group of its own or written
// as it is still makes one character. The expected texts are Python's codecs
// reading the same bytes, and unrtf's reading where unrtf knows the set.
TEST_F(RtfAgainstUnrtf, EscapedBytesFollowTheFontsCharacterSet)
{
    // Font N is in character set N; font 0 in the document's own.
    QString fonts = QStringLiteral("{\\f0 Arial;}");
    for (const int set : {77, 128, 129, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255}) {
        // arg() fills every "%1" with the same number, so 204 gives "{\f204\fcharset204 Font
        // 204;}" and a body picks a character set by its font number.
        fonts += QStringLiteral("{\\f%1\\fcharset%1 Font %1;}").arg(set);
    }
    struct Case {
        const char* name;
        const char* header;
        const char* body;
        // These are the bytes of the whole expected text, plain letters and spaces included, and
        // must be kept in step with the body by hand. There is one entry for each stretch in one
        // code page, so a case that changes fonts has several.
        QList<QPair<const char*, const char*>> bytes;   // hex, Python codec
        bool unrtf;                                     // unrtf reads this set whole
    };
    // In the two-byte cases the second byte may be an ordinary character: "\'bbO" is BB 4F, and
    // "\'95" before an escaped backslash is 95 5C. A reader that decodes each escape alone, or
    // drops a waiting first byte at a control word or brace, fails the later rows.
    const Case cases[] = {
        {"Cyrillic", "\\ansi\\ansicpg1252", "\\f204 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", {{"cff0e8e2e5f2", "cp1251"}}, true},
        {"Greek", "\\ansi", "\\f161 \\'ea\\'e1\\'eb\\'e7\\'ec\\'dd\\'f1\\'e1", {{"eae1ebe7ecddf1e1", "cp1253"}}, true},
        {"Hebrew", "\\ansi", "\\f177 \\'f9\\'ec\\'e5\\'ed", {{"f9ece5ed", "cp1255"}}, false},
        {"Central European", "\\ansi", "\\f238 \\'9elu\\'9dou\\'e8k\\'fd", {{"9e6c759d6f75e86bfd", "cp1250"}}, true},
        {"Turkish", "\\ansi", "\\f162 T\\'fcrk\\'e7e \\'f0\\'fd\\'fe", {{"54fc726be76520f0fdfe", "cp1254"}}, true},
        {"Arabic", "\\ansi", "\\f178 \\'e3\\'d1\\'cd\\'c8\\'c7", {{"e3d1cdc8c7", "cp1256"}}, true},
        {"Baltic", "\\ansi", "\\f186 \\'e0\\'e8\\'e6\\'eb", {{"e0e8e6eb", "cp1257"}}, true},
        {"Vietnamese", "\\ansi", "\\f163 \\'f0\\'fd\\'f5", {{"f0fdf5", "cp1258"}}, false},
        {"Thai", "\\ansi", "\\f222 \\'c0\\'d2\\'c9\\'d2\\'e4\\'b7\\'c2", {{"c0d2c9d2e4b7c2", "cp874"}}, false},
        {"Japanese", "\\ansi", "\\f128 \\'93\\'fa\\'96\\'7b\\'8c\\'ea", {{"93fa967b8cea", "cp932"}}, false},
        {"Korean", "\\ansi", "\\f129 \\'c7\\'d1\\'b1\\'b9\\'be\\'ee", {{"c7d1b1b9beee", "cp949"}}, true},
        {"Simplified Chinese", "\\ansi", "\\f134 \\'d6\\'d0\\'ce\\'c4", {{"d6d0cec4", "cp936"}}, true},
        {"Traditional Chinese, second bytes as written", "\\ansi", "\\f136 \\'bbO\\'c6W", {{"bb4fc657", "cp950"}}, false},
        {"Mac Roman font", "\\ansi", "\\f77 Caf\\'8e \\'b6", {{"4361668e20b6", "mac_roman"}}, true},
        {"OEM font", "\\ansi", "\\f255 \\'c9\\'cd\\'bb \\'a4", {{"c9cdbb20a4", "cp437"}}, false},
        {"ANSI font in a Cyrillic document", "\\ansi\\ansicpg1251", "\\f0 \\'cf\\'f0\\'e8", {{"cff0e8", "cp1251"}}, false},
        {"two fonts in a row", "\\ansi", "\\f204 \\'cf\\f161 \\'e1\\f0 \\'e9", {{"cf", "cp1251"}, {"e1", "cp1253"}, {"e9", "cp1252"}}, true},
        {"Mac document", "\\mac", "\\f0 Caf\\'8e \\'b6", {{"4361668e20b6", "mac_roman"}}, false},
        {"PC document", "\\pc", "\\f0 \\'c9\\'cd\\'bb \\'a4", {{"c9cdbb20a4", "cp437"}}, false},
        {"PC multilingual document", "\\pca", "\\f0 \\'9d \\'f6 \\'cf", {{"9d20f620cf", "cp850"}}, false},
        {"two bytes split by a control word", "\\ansi", "\\f128 \\'82\\cf1\\'a0\\'82\\'a2", {{"82a082a2", "cp932"}}, false},
        {"two bytes split by a group", "\\ansi", "\\f128 \\'93\\lang1041{\\'fa}", {{"93fa", "cp932"}}, false},
        {"second byte an escaped backslash", "\\ansi", "\\f128 \\'95\\\\\\'83A", {{"955c8341", "cp932"}}, false},
    };
    QJsonArray request;
    QList<QByteArray> files;
    for (const Case& c : cases) {
        // The files are plain ASCII, since higher bytes are written as escapes, so toLatin1()
        // loses nothing. The colour table is there for the case that uses "\cf1".
        files << QStringLiteral("{\\rtf1%1\\deff0{\\fonttbl%2}{\\colortbl;\\red255\\green0\\blue0;}\\pard %3\\par}")
                     .arg(QLatin1String(c.header), fonts, QLatin1String(c.body))
                     .toLatin1();
        QJsonArray bytes;
        for (const auto& [hex, codec] : c.bytes) {
            bytes.append(QJsonArray{QLatin1String(hex), QLatin1String(codec)});
        }
        // Requests go out in the order of the cases, and the answers are matched to them by
        // position.
        request.append(QJsonObject{{QStringLiteral("rtf"), QString::fromLatin1(files.last())},
                                   {QStringLiteral("bytes"), bytes}});
    }
    QProcess reference;
    reference.start(QStringLiteral("python3"), {QStringLiteral(KEST_RTF_REFERENCE)});
    reference.write(QJsonDocument(request).toJson());
    // Closing the channel gives the script its end of input, once the pending data is written.
    reference.closeWriteChannel();
    ASSERT_TRUE(reference.waitForFinished(60000));
    const QJsonArray expected = QJsonDocument::fromJson(reference.readAllStandardOutput()).array();
    // Output that isn't JSON parses to an empty array and stops here. The check also keeps the
    // index into cases and files within range.
    ASSERT_EQ(expected.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString text = expected[i][QStringLiteral("text")].toString();
        EXPECT_EQ(readerText(files[i]), text);
        if (c.unrtf) {
            // This compares the two reference readings with each other, so it tests the expected
            // text and not the reader.
            EXPECT_EQ(expected[i][QStringLiteral("unrtf")].toString(), text);
        }
    }

    // A font's name is written in its own character set.
    QTextDocument doc;
    // "\'82l" is the byte pair 82 6C, a full-width M, so here too a plain letter completes a
    // character. The family is expected back as decoded.
    readRtf(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset128 \\'82l\\'82r \\'96\\'be\\'92\\'a9;}}\\f1 x\\par}"), doc);
    EXPECT_EQ(doc.firstBlock().begin().fragment().charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("\uff2d\uff33 \u660e\u671d")});
}

TEST_F(RtfAgainstUnrtf, PlainTextMatchesUnrtf)
{
    // Line breaks, braces and a backslash can't stand as themselves in RTF text, so the renderer
    // has to escape them and both readers have to undo that.
    addRequest(4, {{fld_DESCRIPTION, QStringLiteral("line one\nline {two}\nline \\three")},
                   {fld_OWNER, QStringLiteral("ann")}});
    log_.Refresh();
    moveTo(4);
    showOnly({fld_ID, fld_Title, fld_OWNER, fld_DESCRIPTION});

    QList<QPair<QString, QByteArray>> files;
    // Code-page bytes only: unrtf's text mode writes them as Latin-1 and has no "\uN".
    QString handMade = formatted;
    handMade.truncate(handMade.indexOf(QStringLiteral("\\pard\\qj")));
    // unrtf prints the document information; the reader leaves it out.
    handMade.remove(QStringLiteral("{\\info{\\title Hidden title}}"));
    files.append({QStringLiteral("formatted.rtf"), (handMade + u'}').toLatin1()});

    pd_.TemplateFile.clear();
    pd_.DetailTitle = QStringLiteral("Request 4");
    pd_.Render();
    files.append({QStringLiteral("builtin.rtf"), pd_.Output.join(QStringLiteral("\r\n")).toLatin1()});

    // The templates must be written before TemplateFile points into their folder. Only the
    // template changes between the two renders; the title and the chosen fields stay.
    kest::tools::writeTemplates(folder_.file(QStringLiteral("site")));
    pd_.TemplateFile = folder_.file(QStringLiteral("site/") + kest::tools::PrintTemplateFolder + QStringLiteral("/Default.rtf"));
    pd_.Render();
    files.append({QStringLiteral("site.rtf"), pd_.Output.join(QStringLiteral("\r\n")).toLatin1()});

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString ours = readerText(bytes);
        // Two empty readings would compare equal, so a reader and an unrtf that both gave nothing
        // would pass without this.
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours, unrtfText(save(name, bytes)));
    }
    // Index 1 is the built-in rendering, so the order of the appends matters. The fixed text
    // catches a description that both readings lack or garble alike; its line breaks have become
    // spaces.
    EXPECT_TRUE(readerText(files[1].second).contains(QStringLiteral("line one line {two} line \\three")));
}
