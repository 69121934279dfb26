/*
 * Checks the eight measurements of a report page against the printer's page and names the first
 * edit to correct. Each text is read, converted to pixels and held to its own limit; then the
 * heights and widths are summed, as values that fit singly may not fit together. An empty result
 * means success.
 */
#include "RepPropertiesLogic.h"

#include "HeadFoot.h"
#include "ReportSettings.h"

#include <array>

namespace {

const QString invalidValue = QStringLiteral("Invalid Value");
const QString tooLarge = QStringLiteral("Value too large.");

} // namespace

TRepPropertiesLogic::TCheck TRepPropertiesLogic::ValidateSettings(const QStringList& Texts, const TPageMetrics& Printer)
{
    const int ppi = Printer.PixelsPerInch;
    const int inch = InchesToPixels(ppi, 100, 1.0);
    // Keeps two inches of the page free: with 600 pixels to the inch, a height of 6600 leaves
    // 5400.
    const int heightLimit = Printer.PageHeight - 2 * inch;
    const int widthLimit = Printer.PageWidth - 2 * inch;
    std::array<int, 8> pixels{};
    struct Rule {
        TEdit edit;
        int limit;
    };
    const Rule rules[] = {
        {edTop, heightLimit},         {edBottom, heightLimit},      {edLeft, widthLimit},
        {edRight, widthLimit},        {edHeaderOffset, heightLimit}, {edFooterOffset, heightLimit},
        {edRowSpacing, inch},         {edColSpacing, inch},
    };
    // The order of rules decides which fault is reported when there are several.
    for (const Rule& rule : rules) {
        double inches = 0;
        if (!ReadInches(Texts.value(rule.edit), inches) || inches < 0) {
            return {rule.edit, invalidValue};
        }
        pixels[size_t(rule.edit)] = InchesToPixels(ppi, 100, inches);
        if (rule.limit > 0 && pixels[size_t(rule.edit)] > rule.limit) {
            return {rule.edit, tooLarge};
        }
    }
    // A limit of 0 or less (a page smaller than two inches) leaves no
    // page whatever the values; the sums then fail too.
    const std::array<TEdit, 4> heights{edTop, edBottom, edHeaderOffset, edFooterOffset};
    int sum = 0;
    TEdit largest = edTop;
    for (TEdit e : heights) {
        sum += pixels[size_t(e)];
        // On a tie the earlier edit is kept, so equal top and bottom margins report the top.
        if (pixels[size_t(e)] > pixels[size_t(largest)]) {
            largest = e;
        }
    }
    if (sum > heightLimit) {
        return {largest, tooLarge};
    }
    if (pixels[edLeft] + pixels[edRight] > widthLimit) {
        return {pixels[edRight] > pixels[edLeft] ? edRight : edLeft, tooLarge};
    }
    return {};
}
