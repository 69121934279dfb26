// Writes keys "<prefix>0" .. "<prefix>N-1" into one section of an INI file,
// one write each: the other side of the concurrent-writer test.

#include "platform/sys/IniFile.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: kest_ini_writer file section prefix count\n");
        return 2;
    }
    const kest::IniFile file(QString::fromLocal8Bit(argv[1]));
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    try {
        for (int i = 0; i < count; ++i) {
            file.WriteString(section, prefix + QString::number(i), QString::number(i * 7));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
