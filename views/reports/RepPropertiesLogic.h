#pragma once
// The checks of the Report Properties dialog: every inch value a number of
// 0 or more that fits the printer's page, and the margins and offsets
// together leaving a page to print on.

#include <QString>
#include <QStringList>

struct TPageMetrics;

class TRepPropertiesLogic {
public:
    // The eight values in the dialog's order: top, bottom, left and right
    // margin, row and column spacing, header and footer offset.
    enum TEdit { edTop, edBottom, edLeft, edRight, edRowSpacing, edColSpacing, edHeaderOffset, edFooterOffset };

    struct TCheck {
        // The value refused (-1 when all pass) and why.
        int Edit = -1;
        QString Text;
        bool ok() const { return Edit < 0; }
    };
    // Checks Texts against the printer's page (1 inch kept free each way,
    // spacing at most 1 inch); stops at the first failure.
    static TCheck ValidateSettings(const QStringList& Texts, const TPageMetrics& Printer);
    // The column heading underline matters only without row lines.
    static bool HeaderUnderlineEnabled(bool RowLinesShown) { return !RowLinesShown; }
};
