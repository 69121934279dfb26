/*
 * Keeps one process-wide opener in a function-local static, so installing it works even from
 * another file's static initialisation, before main runs.
 */
#include "DocumentOpener.h"

#include <cstdio>

namespace kest {

namespace {
DocumentOpener& openerFn()
{
    static DocumentOpener f;
    return f;
}
} // namespace

bool openDocument(const QString& path)
{
    if (openerFn()) {
        return openerFn()(path);
    }
    std::fprintf(stderr, "No desktop to open %s\n", qPrintable(path));
    return false;
}

void setDocumentOpener(DocumentOpener opener) { openerFn() = std::move(opener); }

} // namespace kest
