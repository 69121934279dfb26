// A program that only carries a version note and, when run, writes the
// arguments it got as a JSON array into "<its own file>.ran".

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile out(QCoreApplication::applicationFilePath() + QStringLiteral(".ran"));
    if (!out.open(QIODevice::WriteOnly)) {
        return 1;
    }
    const QJsonArray args = QJsonArray::fromStringList(QCoreApplication::arguments().mid(1));
    out.write(QJsonDocument(args).toJson(QJsonDocument::Compact));
    return 0;
}
