// Every input kept for a file reader, read again by that reader: the
// well-formed files the fuzzing starts from (seeds/<reader>/) and every input
// that once broke the reader (findings/<reader>/, one file each, named after
// what went wrong).

#include "FuzzInputs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kest::test::fuzz {
namespace {

class FuzzFindings : public ::testing::TestWithParam<Reader> {};

TEST_P(FuzzFindings, EveryKeptInputIsReadWithoutFault)
{
    QStringList inputs;
    for (const char* kept : {"seeds", "findings"}) {
        const QDir folder(QStringLiteral(KEST_FUZZ_INPUTS) + u'/' + QLatin1String(kept) + u'/' + readerName(GetParam()));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            inputs.append(folder.filePath(name));
        }
    }
    ASSERT_FALSE(inputs.isEmpty());
    ReaderClient client;
    for (const QString& path : inputs) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NO_THROW(readInput(GetParam(), file.readAll(), client));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzFindings,
                         ::testing::Values(Reader::List, Reader::Crosstab, Reader::Profile, Reader::Report,
                                           Reader::Chart, Reader::Rtf, Reader::Html),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             return readerName(info.param).toStdString();
                         });

} // namespace
} // namespace kest::test::fuzz
