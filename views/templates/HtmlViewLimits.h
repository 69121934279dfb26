#pragma once
// Whether the detail view may show an HTML document as HTML. The text
// document has no limits of its own: reading it costs more the deeper it
// nests, and laying out a table inside a table doubles the time with each
// level. A document is shown as HTML when its reading and its layout are
// within budget, the layout counting what each table holds once more for
// each table around it, and its tables nest no deeper than the layout
// bears, all bounded from above by one pass over the markup
// (platform/mail/TextDocumentLimits.h).

#include <QString>

namespace kest::views {

// The deepest tables within tables the layout is given.
inline constexpr int MaxViewTableNesting = 8;

// True when Html may be shown as HTML in the detail view.
bool ViewableHtml(const QString& Html);

// What the status bar says of a document shown as text instead.
QString HtmlAsTextNotice();

} // namespace kest::views
