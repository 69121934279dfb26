/*
 * Turns the fields of a detail view request into the window's title and settings section, the
 * template and its renderer options, and the file for an opened document. An empty RecordKey means
 * every record, and that one test steers the title, the options and the question before a large
 * report. UseListTemplate changes state the others read: it can set ListTemplatePath, which
 * RenderOptions tests, and clear the print layout bit, which RegistrySection tests. Ask those two
 * after it, or they answer for the old layout. The static methods depend on their arguments alone.
 */
#include "PrintViewLogic.h"

#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "platform/sys/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

QString TPrintViewLogic::WindowCaption() const
{
    // Titles longer than the field come only from outside the program (an
    // upload, another tool); a megabyte of window title is no use to anyone.
    if (Caption.trimmed().isEmpty()) {
        return PrintAll() ? AllRecordsTitle(KeyLabel) : QStringLiteral("Detail");
    }
    if (PrintAll()) {
        return kest::IsolatedText(kest::CutText(Caption, kest::ShownValueLength)) + QStringLiteral(" - Detail");
    }
    // Only the title after the ID and two blanks is cut, so the ID stays whole: with RecordKey
    // "120" and TitleLength 50, "120  " is kept in front of at most 50 characters of title. A
    // caption without this prefix is cut as a whole.
    const QString prefix = RecordKey + QStringLiteral("  ");
    const QString caption = TitleLength > 0 && Caption.startsWith(prefix)
        ? prefix + kest::IsolatedText(kest::CutText(Caption.mid(prefix.size()), TitleLength))
        : kest::CaptionValue(Caption);
    return caption + QStringLiteral(" - Detail");
}

QString TPrintViewLogic::RegistrySection() const
{
    return PrintLayout() ? QStringLiteral("PrintView") : QStringLiteral("InfoView");
}

void TPrintViewLogic::UseListTemplate(const QString& ServerDir)
{
    if (IsRulesTable || IsCrosstab || (PrintLayout() && !IsLogTable)) {
        ListTemplatePath = QDir(ServerDir).filePath(QStringLiteral("Table.htm"));
        // Drops bit 0 alone, so a Layout of 3 becomes 2 and the icon bit stays.
        Layout &= ~1;
    } else if (!IsLogTable) {
        RequestedTemplate.clear();
    }
}

QString TPrintViewLogic::TemplateForKind(const QString& FileName, const TemplateInfoType& Templates)
{
    // Three letters make "htm" and "html" the same kind; "List.HTML" gives "htm".
    const QString ext = QFileInfo(FileName).suffix().left(3).toLower();
    if (ext == QLatin1String("txt")) {
        return Templates.TextTemplate;
    }
    if (ext == QLatin1String("htm")) {
        return Templates.HTMLTemplate;
    }
    return Templates.RTFTemplate;
}

QString TPrintViewLogic::DefaultTemplateName(const QString& Requested)
{
    const QString ext = QFileInfo(Requested).suffix().toLower();
    if (ext == QLatin1String("txt")) {
        return QStringLiteral("Default.txt");
    }
    if (ext == QLatin1String("rtf")) {
        return QStringLiteral("Default.rtf");
    }
    return QStringLiteral("Default.htm");
}

int TPrintViewLogic::SelectTemplate(const QStringList& Files, const QString& Requested)
{
    if (Files.isEmpty()) {
        return -1;
    }
    for (const QString& name : {Requested, DefaultTemplateName(Requested)}) {
        // The name is escaped so that its dot matches only a dot, and the list is searched for
        // whole names, not parts of them.
        const int at = int(Files.indexOf(QRegularExpression(QRegularExpression::escape(name),
                                                             QRegularExpression::CaseInsensitiveOption)));
        if (!name.isEmpty() && at >= 0) {
            return at;
        }
    }
    // Neither the request nor its kind's default: the selector keeps a choice.
    return 0;
}

bool TPrintViewLogic::NeedsLargeConfirm(bool PrintAll, int Count)
{
    // Exactly 200 records render without a question; 201 ask.
    return PrintAll && Count > LargeReportLimit;
}

QString TPrintViewLogic::LargeReportText(int Count)
{
    return QStringLiteral("You have selected %1 Records.\r\rDo you wish to continue?").arg(Count);
}

QString TPrintViewLogic::AllRecordsTitle(const QString& KeyLabel)
{
    return QStringLiteral("All ") + KeyLabel + QStringLiteral(" Detail");
}

TpOptions TPrintViewLogic::RenderOptions(const QString& TemplateFile) const
{
    // Zero for a single record and for text or RTF templates, so UsesMinColWidth is false for them
    // too.
    if (!PrintAll() || !QFileInfo(TemplateFile).suffix().toLower().startsWith(QLatin1String("htm"))) {
        return 0;
    }
    TpOptions options = tpoWriteTable | tpoCellBorder | tpoLinktoDetail | tpoLinkToList;
    if (IsCrosstab || !ListTemplatePath.isEmpty()) {
        options |= tpoNoDetail;
    }
    return options;
}

bool TPrintViewLogic::UsesMinColWidth(const QString& TemplateFile) const
{
    return (RenderOptions(TemplateFile) & tpoNoDetail) != 0;
}

QString TPrintViewLogic::MakeOpenFile(const QString& Dir, const QString& Base, const QString& Extension)
{
    QString name;
    // Taking the file name first drops folders, then each unsafe character becomes one underscore:
    // "a/.b?c" gives ".b_c", and the loop below makes it "b_c".
    for (const QChar c : QFileInfo(Base).fileName()) {
        const bool safe = c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.';
        name += safe ? c : QChar(u'_');
    }
    while (name.startsWith(u'.')) {
        name.remove(0, 1);
    }
    // Cutting can leave blanks at the end, or nothing but blanks, so the test for an empty name
    // comes after it.
    name = name.left(64).trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("Detail");
    }
    QString ext;
    for (const QChar c : Extension) {
        if (c.isLetterOrNumber()) {
            ext += c;
        }
    }
    QTemporaryFile file(QDir(Dir).filePath(name + QStringLiteral("-XXXXXX.") + (ext.isEmpty() ? QStringLiteral("rtf") : ext)));
    // The file must outlive this object, since the caller gets only its name.
    file.setAutoRemove(false);
    if (!file.open()) {
        throw EFOpenError(QStringLiteral("Cannot create a file in %1: %2").arg(QDir::toNativeSeparators(Dir), file.errorString()));
    }
    return file.fileName();
}
