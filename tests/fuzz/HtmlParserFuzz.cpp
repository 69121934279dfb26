// A fuzzing program of the HTML budget and the parser behind it: every
// input the budget lets through is parsed for its pictures (any other is
// scanned for them), so a shape the budget misjudges shows as a timeout or
// a memory limit, and a fault of either as a sanitizer's report.

#include "platform/mail/HtmlImages.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kest::mail::HtmlPictures(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
