// Loading condition and view files of 158 KB, 682 KB and 5 MB: the file is
// read and every entry looked up, as the program does when it opens them.
//
// Conditions: a filter list whose items are lists of values (the detail
// section holds each item's type, count and values), read by
// TFilterList::LoadFromIni. Keys: one section of many keys, each read by
// name in file order, as a view's field layout is read.
//
// Run one size:  kest_iniload_bench --benchmark_filter=/5000
// The sizes are in KB (5000 stands for 5 MB); each load is timed once.

#include "data/settings/IniMemo.h"
#include "data/views/FilterList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int ValuesPerItem = 5;

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A filter list of list items, written until the file holds Kilobytes KB.
QString conditionFile(int kilobytes, int& items)
{
    static std::map<int, std::pair<QString, int>> made;
    auto found = made.find(kilobytes);
    if (found != made.end()) {
        items = found->second.second;
        return found->second.first;
    }
    const qint64 target = qint64(kilobytes) * 1024;
    QByteArray main = "[Filters]\n";
    QByteArray detail = "[Filters.Detail]\n";
    int n = 0;
    while (main.size() + detail.size() < target) {
        ++n;
        const QByteArray key = "Status." + QByteArray::number(n);
        main += key + "=Waiting for customer " + QByteArray::number(n) + '\n';
        detail += key + ".Type=1\n";
        detail += key + ".Count=" + QByteArray::number(ValuesPerItem) + '\n';
        for (int j = 2; j <= ValuesPerItem; ++j) {
            detail += key + '.' + QByteArray::number(j) + "=Value " + QByteArray::number(n) + '-'
                      + QByteArray::number(j) + '\n';
        }
        if (n % 3 == 0) {
            detail += key + ".MatchCase=1\n";
        }
    }
    const QString path = QDir(benchDir().path()).filePath(QStringLiteral("conditions-%1.ini").arg(kilobytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(main + '\n' + detail);
    file.close();
    made[kilobytes] = {path, n};
    items = n;
    return path;
}

// One section of keys, written until the file holds Kilobytes KB.
QString keysFile(int kilobytes, QStringList& keys)
{
    static std::map<int, std::pair<QString, QStringList>> made;
    auto found = made.find(kilobytes);
    if (found != made.end()) {
        keys = found->second.second;
        return found->second.first;
    }
    const qint64 target = qint64(kilobytes) * 1024;
    QByteArray text = "[View]\nCaption=Open requests\n\n[Fields]\n";
    QStringList names;
    while (text.size() < target) {
        const QString name = QStringLiteral("Field%1.Width").arg(names.size() + 1);
        names << name;
        text += name.toUtf8() + '=' + QByteArray::number(names.size() % 300 + 40) + ",Visible,Left\n";
    }
    text += "\n[Sort]\nCount=0\n";
    const QString path = QDir(benchDir().path()).filePath(QStringLiteral("keys-%1.ini").arg(kilobytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(text);
    file.close();
    made[kilobytes] = {path, names};
    keys = names;
    return path;
}

void Load_Conditions(benchmark::State& state)
{
    int items = 0;
    const QString path = conditionFile(int(state.range(0)), items);
    for (auto _ : state) {
        TIniMemo memo(path);
        TFilterList list;
        list.LoadFromIni(memo, QString());
        if (list.Count() != items || list.Items(items - 1)->size() != ValuesPerItem) {
            state.SkipWithError("the conditions did not load whole");
            return;
        }
    }
    state.counters["items"] = items;
}

void Load_Keys(benchmark::State& state)
{
    QStringList keys;
    const QString path = keysFile(int(state.range(0)), keys);
    for (auto _ : state) {
        TIniMemo memo(path);
        qint64 total = 0;
        for (const QString& key : std::as_const(keys)) {
            total += memo.ReadString(QStringLiteral("Fields"), key).size();
        }
        benchmark::DoNotOptimize(total);
        if (memo.ReadInteger(QStringLiteral("Sort"), QStringLiteral("Count"), -1) != 0) {
            state.SkipWithError("the last section was not found");
            return;
        }
    }
    state.counters["keys"] = double(keys.size());
}

} // namespace

BENCHMARK(Load_Conditions)->Arg(158)->Arg(682)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Load_Keys)->Arg(158)->Arg(682)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
