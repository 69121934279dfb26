#include "HtmlViewLimits.h"

#include "platform/mail/HtmlLimits.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <utility>
#include <vector>

namespace kest::views {

namespace {

// How deep the document's tables nest, read from its frames (walked with a
// list of frames still to visit: the stack does not grow with the nesting).
int tableNesting(const QTextDocument& document)
{
    int deepest = 0;
    std::vector<std::pair<const QTextFrame*, int>> pending{{document.rootFrame(), 0}};
    while (!pending.empty()) {
        const auto [frame, tables] = pending.back();
        pending.pop_back();
        const int depth = tables + (qobject_cast<const QTextTable*>(frame) != nullptr ? 1 : 0);
        deepest = std::max(deepest, depth);
        for (const QTextFrame* child : frame->childFrames()) {
            pending.emplace_back(child, depth);
        }
    }
    return deepest;
}

} // namespace

bool ViewableHtml(const QString& Html)
{
    if (!kest::mail::WithinHtmlLimits(Html.toUtf8(), kest::mail::THtmlReader::TextDocument)) {
        return false;
    }
    // Reading is cheap once within the budget; the layout is what the
    // nesting of tables makes long, and it waits until the view asks.
    QTextDocument read;
    read.setHtml(Html);
    return tableNesting(read) <= MaxViewTableNesting;
}

QString HtmlAsTextNotice()
{
    return QStringLiteral("The document is too large or too deeply nested to show as HTML: it is shown as text.");
}

} // namespace kest::views
