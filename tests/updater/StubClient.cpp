// A program that only carries a version note and, when run, writes the
// arguments it got as a JSON array into "<its own file>.ran" before it ends.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Written whole under another name, then renamed: a reader never sees half of it.
    const QString ran = QCoreApplication::applicationFilePath() + QStringLiteral(".ran");
    QFile out(ran + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly)) {
        return 1;
    }
    const QJsonArray args = QJsonArray::fromStringList(QCoreApplication::arguments().mid(1));
    out.write(QJsonDocument(args).toJson(QJsonDocument::Compact));
    out.close();
    return QFile::rename(out.fileName(), ran) ? 0 : 1;
}
