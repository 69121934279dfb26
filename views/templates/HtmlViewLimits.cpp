#include "HtmlViewLimits.h"

#include "platform/mail/TextDocumentLimits.h"

namespace kest::views {

bool ViewableHtml(const QString& Html)
{
    // The view lays out what it reads: both are within budget, the layout
    // weighed with the tables around each cell.
    const kest::mail::TTextDocumentCost cost = kest::mail::TextDocumentCost(Html);
    return cost.Within && cost.LaysOut && cost.TableNesting <= MaxViewTableNesting;
}

QString HtmlAsTextNotice()
{
    return QStringLiteral("The document is too large or too deeply nested to show as HTML: it is shown as text.");
}

} // namespace kest::views
