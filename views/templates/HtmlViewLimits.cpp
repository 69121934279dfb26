#include "HtmlViewLimits.h"

#include "platform/mail/TextDocumentLimits.h"

namespace kest::views {

bool ViewableHtml(const QString& Html)
{
    // The pass bounds the nesting of tables from above as it bounds the
    // elements: the layout is what tables within tables make long, and it
    // waits until the view asks.
    const kest::mail::TTextDocumentCost cost = kest::mail::TextDocumentCost(Html);
    return cost.Within && cost.TableNesting <= MaxViewTableNesting;
}

QString HtmlAsTextNotice()
{
    return QStringLiteral("The document is too large or too deeply nested to show as HTML: it is shown as text.");
}

} // namespace kest::views
