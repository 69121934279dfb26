#pragma once
// Documents for the text document's budget: ordinary ones, the View All
// output of long lists among them, and every shape known to keep the reader
// busy for minutes or to hold gigabytes. The budget's test checks which are
// within; the text document benchmark reads each into a text document and
// sets the estimate beside the time and memory it really takes.

#include <QString>
#include <QStringList>
#include <vector>

namespace kest::test {

inline QString repeated(const QString& part, int times)
{
    QString out;
    out.reserve(part.size() * times);
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

inline QString numbered(const QString& before, const QString& after, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        out += before + QString::number(i) + after;
    }
    return out;
}

// Count formatting tags Tag, each different (attributes a0, a1 and so
// on, told apart by k=N after them) and written Times times, in a
// paragraph that Blocks paragraphs follow.
inline QString reopened(const QString& tag, int count, int attributes, int times, int blocks)
{
    const QString names = numbered(QStringLiteral(" a"), QString(), attributes);
    QString out = QStringLiteral("<p>");
    for (int k = 0; k < count; ++k) {
        out += repeated(u'<' + tag + names + QStringLiteral(" k=") + QString::number(k) + u'>', times);
    }
    return out + repeated(QStringLiteral("<p>x"), blocks);
}

// View All of a tab of Requests requests as the detail view gets it from a
// new site's Default.htm: the list's table (a linked ID, then seven columns,
// each cell in the data font), then each request's anchor and table of its
// eight fields between rules. 1,000 requests make 1.2 MB and about 46,000
// start tags, as on the demo site.
inline QString viewAllOutput(int requests)
{
    const QString font = QStringLiteral("<font color=\"#000080\" size=\"1\" face=\"Arial\">");
    const QStringList columns{QStringLiteral("ID"),           QStringLiteral("Title"),    QStringLiteral("Status"),
                              QStringLiteral("Priority"),     QStringLiteral("Owner"),    QStringLiteral("Project"),
                              QStringLiteral("Request Type"), QStringLiteral("Open Date")};
    QString html = QStringLiteral("<html>\n<head><title>Work Requests</title></head>\n<body>\n\n<h3>All Requests</h3>\n"
                                  "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" align=center>\n<tr>\n");
    for (const QString& column : columns) {
        html +=
            QStringLiteral("<th>") + font + QStringLiteral("&nbsp;") + column + QStringLiteral("&nbsp;</font></th>\n");
    }
    html += QStringLiteral("</tr>\n");
    const auto value = [](int column, int request) {
        return column == 1 ? QStringLiteral("Request %1: the report window shows the wrong totals").arg(request)
                           : QStringLiteral("value %1-%2").arg(column).arg(request % 17);
    };
    for (int i = 1; i <= requests; ++i) {
        html += QStringLiteral("<tr>\n<TD align=\"right\">") + font
            + QStringLiteral("<a href=\"#log.Det.%1\">%1</a></font></TD>\n").arg(i);
        for (int c = 1; c < columns.size(); ++c) {
            html += QStringLiteral("<TD>") + font + value(c, i) + QStringLiteral("</font></TD>\n");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n\n<hr>\n\n");
    for (int i = 1; i <= requests; ++i) {
        html += QStringLiteral("<a name=\"log.Det.%1\"></a>\n<table>\n").arg(i);
        for (int f = 0; f < columns.size(); ++f) {
            html += QStringLiteral("<tr><th align=\"left\">%1</th><td>%2</td></tr>\n")
                        .arg(f == 7 ? QStringLiteral("Description") : columns[f],
                             f == 0       ? QString::number(i)
                                 : f == 7 ? QStringLiteral("Reported by a user: the totals are wrong.\n"
                                                           "<br>Steps and details follow in the notes.")
                                          : value(f, i));
        }
        html += QStringLiteral("</table>\n<hr>\n");
    }
    return html + QStringLiteral("</body>\n</html>\n");
}

struct TextDocumentShape {
    const char* name;
    QString html;
    bool within; // what the budget must say
};

inline std::vector<TextDocumentShape> textDocumentShapes()
{
    const QString divLines = repeated(QStringLiteral("<div>\n"), 200000);
    return {
        {"View All of 60 requests", viewAllOutput(60), true},
        {"View All of 300 requests", viewAllOutput(300), true},
        {"View All of 1,000 requests", viewAllOutput(1000), true},
        {"View All of 2,000 requests", viewAllOutput(2000), true},
        {"4 MB of text in 4,000 paragraphs",
         repeated(QStringLiteral("<p>") + repeated(QStringLiteral("lorem ipsum dolor sit amet "), 37)
                      + QStringLiteral("</p>\n"),
                  4000),
         true},
        {"16,000 tables of one cell one after the other",
         repeated(QStringLiteral("<table><tr><td>x</td></tr></table>\n"), 16000), true},
        {"a letter of 5,000 linked, bold paragraphs",
         repeated(QStringLiteral("<p><a href=\"https://example.org/\"><font face=Arial size=2><b>Title</b></font></a> "
                                 "text <i>more</i></p>\n"),
                  5000),
         true},
        {"5,000 paragraphs and rows, 2,000 list items, left open",
         repeated(QStringLiteral("<p>a"), 5000) + QStringLiteral("<ul>") + repeated(QStringLiteral("<li>b"), 2000)
             + QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>c<td>d"), 5000),
         true},
        // The reader takes "<!-->" for the start of a comment that runs to
        // the next "-->": here to the end.
        {"200,000 div after a script's comment that is never closed",
         QStringLiteral("<script><!--><script></script>") + divLines, true},
        {"400 lists of 100 items",
         repeated(QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"), 100) + QStringLiteral("</ul>"), 400),
         true},
        {"a picture in each of 3,000 paragraphs", repeated(QStringLiteral("<p><img src=\"a.png\"></p>"), 3000), true},
        // The reader opens no formatting element again, but keeps every
        // element's attributes.
        {"8 different b of 127 attributes, each written 3 times, then 4,500 paragraphs",
         reopened(QStringLiteral("b"), 8, 127, 3, 4500), true},
        {"300 different b of 127 attributes told apart by the last", reopened(QStringLiteral("b"), 300, 127, 1, 0),
         true},
        {"5,000 b of 128 attributes (2.7 MB)",
         repeated(QStringLiteral("<b") + numbered(QStringLiteral(" a"), QString(), 128) + QStringLiteral(">x</b>"),
                  5000),
         true},
        {"a style sheet over an ordinary table",
         QStringLiteral("<style>td { color: navy } th { text-align: left }</style><table>")
             + repeated(QStringLiteral("<tr><th>a</th><td>b</td></tr>"), 2000) + QStringLiteral("</table>"),
         true},
        // The reader nests what it does not know, and a "<" before any
        // character opens a tag.
        {"200,000 nested div, one a line", divLines, false},
        {"20,000 nested unknown elements", numbered(QStringLiteral("<x"), QStringLiteral(">"), 20000), false},
        {"20,000 nested tags named by a digit", repeated(QStringLiteral("<1>"), 20000), false},
        // Flat to look at, but each run of text passes every run of its
        // paragraph: ten seconds and 600 MB.
        {"400,000 closed b in one paragraph (3.6 MB)", repeated(QStringLiteral("<b>x</b>\n"), 400000), false},
        {"formatting reopened, 5,000 times b, i, u left open", repeated(QStringLiteral("<b><i><u>"), 5000), false},
        {"20,000 misnested b and i in one paragraph", repeated(QStringLiteral("<b><i>x</b>y</i>"), 20000), false},
        {"200,000 div after raw text in a select", QStringLiteral("<select><xmp></select>") + divLines, false},
        {"an img with 100,000 attributes",
         QStringLiteral("<img") + numbered(QStringLiteral(" a"), QStringLiteral("=x"), 100000) + u'>', false},
        {"8 different font of 1,000 attributes, each written 3 times, then 4,000 paragraphs",
         reopened(QStringLiteral("font"), 8, 1000, 3, 4000), false},
        {"20,000 b of 128 attributes, each in a paragraph (5.4 MB)",
         repeated(QStringLiteral("<p><b") + numbered(QStringLiteral(" a"), QString(), 128)
                      + QStringLiteral(">x</b></p>"),
                  20000),
         false},
        {"559,237 pictures (16 MiB)", repeated(QStringLiteral("<img src=\"a.png\" width=\"1234\">"), 559237), false},
        {"2,000 pictures in one paragraph", repeated(QStringLiteral("<img src=\"a.png\">"), 2000), false},
        {"100 pictures after 400,000 characters of their paragraph",
         QString(400000, u'x') + repeated(QStringLiteral("<img src=\"a.png\">"), 100) + QString(100, u'y'), false},
        {"20,000 items of one list", QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"), 20000), false},
        {"20,000 items of lists within one list",
         QStringLiteral("<ol>") + repeated(QStringLiteral("<li>x<ul><li>y</ul>"), 10000), false},
        {"20,000 div, each followed by an end tag that matches nothing",
         repeated(QStringLiteral("<div></span>"), 20000), false},
        {"a row of 1,000 cells over 1,000 rows (14 KB)",
         QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>x"), 1000)
             + repeated(QStringLiteral("<tr><td>y"), 1000),
         false},
        {"one cell of 20,480 columns over 1,000 rows",
         QStringLiteral("<table><tr><td colspan=20480>x") + repeated(QStringLiteral("<tr><td>y"), 1000), false},
        {"one descendant rule over 1,000 nested div (5 KB)",
         QStringLiteral("<style>x div { color: red }</style>") + repeated(QStringLiteral("<div>"), 1000), false},
        {"a style sheet linked from elsewhere", QStringLiteral("<link rel=stylesheet href=a.css><p>x</p>"), false},
    };
}

} // namespace kest::test
