/*
 * Builds a complete server directory from nothing and supplies the default values a new site
 * starts with. makeServerDirectory drives the rest: it converts the column names, insists on a new
 * or empty folder, fills the database in one transaction, then writes templates, release notes and
 * tab profile, and the settings file last. When a step fails, what was made is removed and the
 * error goes on to the caller. The write functions can also be called alone, but those that use
 * field names take them as they stand, so useColumnNames has to run before them.
 */
#include "NewServer.h"

#include "DemoData.h"
#include "RowWriter.h"

#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/SQLNames.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kest::tools {

// The order matters: a new request starts in the first state, the last one closes it, and the demo
// data picks both by position. The list is built once and shared, so callers may keep the
// reference.
const QList<StateValue>& defaultStates()
{
    static const QList<StateValue> states{
        {QStringLiteral("New"), 0},     {QStringLiteral("Assigned"), 0}, {QStringLiteral("In Progress"), 0},
        {QStringLiteral("On Hold"), 0}, {QStringLiteral("Resolved"), 0}, {QStringLiteral("Closed"), 1},
    };
    return states;
}

const QStringList& defaultPriorities()
{
    // Open requests are those whose priority sorts between "" and "Z"; the
    // record sets range over that, so a closed request takes a priority
    // that sorts after it.
    static const QStringList priorities{QStringLiteral("1-Urgent"), QStringLiteral("2-High"),
                                        QStringLiteral("3-Normal"), QStringLiteral("4-Low"),
                                        QStringLiteral("Z-Closed")};
    return priorities;
}

const QStringList& defaultRequestTypes()
{
    static const QStringList types{QStringLiteral("Defect"), QStringLiteral("Enhancement"),
                                   QStringLiteral("Question"), QStringLiteral("Task")};
    return types;
}

void useColumnNames()
{
    // fld_ID serves as the probe for all names: once it equals its own column form, the conversion
    // has been done and is not repeated.
    if (fld_ID != SQLColumnName(fld_ID)) {
        ApplySQLFieldNames();
    }
}

namespace {

void makeFolder(const QString& path)
{
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so
    // only a real failure throws.
    if (!QDir().mkpath(path)) {
        throw EFOpenError(QStringLiteral("Cannot create folder ") + QDir::toNativeSeparators(path));
    }
}

// Lookup rows: key, description, sort position, plus what the table adds.
void writeLookupRows(TDatabase& database, const QString& table, const QString& keyField, const QStringList& keys,
                     const QStringList& extraFields = {}, const QList<QVariantList>& extraValues = {})
{
    // extraValues is either empty or holds one list per key, in the order of extraFields. The key
    // doubles as the description, and positions count from 1: the state Assigned becomes Assigned,
    // Assigned, 2.0, 0 and then its action 0.
    RowWriter rows(database, table, QStringList{keyField, fldDescription_, fldSort_, fld_Inactive} + extraFields);
    for (int i = 0; i < keys.size(); ++i) {
        QVariantList values{keys[i], keys[i], double(i + 1), 0};
        if (!extraValues.isEmpty()) {
            values += extraValues[i];
        }
        rows.append(values);
    }
}

} // namespace

void writeSystemSettings(const QString& directory)
{
    TIniMemo ini(QDir(directory).filePath(SettingsFile));
    ini.WriteAll([&] {
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("DatabaseLevel"), 1);
        // Stored as the bare folder name, not as an absolute path.
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("DatabasePath"), DatabaseFolder);
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("UseSQL"), 0);
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("MailEnabled"), 1);
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("FieldRenames"), 0);
        // These names must match the files writeTemplates makes in the print template folder; four
        // of the six entries share Default.htm.
        const QString templates = QStringLiteral("Templates");
        ini.WriteString(templates, QStringLiteral("PrintTemplate"), QStringLiteral("Default.htm"));
        ini.WriteString(templates, QStringLiteral("MailTemplate"), QStringLiteral("Default.htm"));
        ini.WriteString(templates, QStringLiteral("NotifyTemplate"), QStringLiteral("Default.htm"));
        ini.WriteString(templates, QStringLiteral("HTMLTemplate"), QStringLiteral("Default.htm"));
        ini.WriteString(templates, QStringLiteral("TextTemplate"), QStringLiteral("Default.txt"));
        ini.WriteString(templates, QStringLiteral("RTFTemplate"), QStringLiteral("Default.rtf"));
        // The columns a new work-request view shows; the key names are what counts.
        const QString columns = tblLog + QStringLiteral(":DefaultColumns");
        for (const QString& field : DefaultLogColumns()) {
            ini.WriteString(columns, field, QStringLiteral("1"));
        }
    });
}

void writeTabProfile(const QString& directory)
{
    // Two tabs: the open requests (the priority range the record sets use)
    // and all requests.
    TIniMemo ini(QDir(directory).filePath(TabProfileFile));
    ini.WriteAll([&] {
        ini.WriteString(QStringLiteral("Tab1:Table"), QStringLiteral("TableName"), tblLog);
        ini.WriteString(QStringLiteral("Tab1:Table"), QStringLiteral("IndexName"), idx_PRI_IDX);
        ini.WriteBool(QStringLiteral("Tab1:Table"), QStringLiteral("Range"), true);
        // Relies on the default priorities: 4-Low sorts before Z and Z-Closed after it, so closed
        // requests fall outside the range.
        ini.WriteString(QStringLiteral("Tab1:Range"), fld_PRIORITY, QStringLiteral("=Z"));
        // This tab gets no index and no range, which is what makes it list closed requests as
        // well.
        ini.WriteString(QStringLiteral("Tab2:Table"), QStringLiteral("TableName"), tblLog);
        ini.WriteString(QStringLiteral("Tabs"), QStringLiteral("Tab1"), QStringLiteral("Open Requests"));
        ini.WriteInteger(QStringLiteral("Tabs"), QStringLiteral("Tab1.Position"), 0);
        ini.WriteString(QStringLiteral("Tabs"), QStringLiteral("Tab2"), QStringLiteral("All Requests"));
        ini.WriteInteger(QStringLiteral("Tabs"), QStringLiteral("Tab2.Position"), 1);
        // Has to agree with the number of tabs written above, whose positions count from 0.
        ini.WriteInteger(QStringLiteral("Tabs"), QStringLiteral("Count"), 2);
    });
}

void writeTemplates(const QString& directory)
{
    const QString folder = QDir(directory).filePath(PrintTemplateFolder);
    makeFolder(folder);
    // "[field!Label]" and "[field]" stand for a field's label and value; the
    // lines between "[log!Start]" and "[log!End]" repeat for every record.
    // The renderer leaves out a template's last line (and an HTML template's
    // last two), so each ends with its end marker and a closing line.
    const QList<const QString*> fields{&fld_ID,    &fld_Title,   &fld_STATUS,    &fld_PRIORITY,
                                       &fld_OWNER, &fld_Project, &fld_OPEN_DATE, &fld_DESCRIPTION};
    // The markers are built from tblLog, so they follow the table's name; all three formats use
    // the same pair.
    const QString start = QLatin1Char('[') + tblLog + QStringLiteral("!Start]\n");
    const QString end = QLatin1Char('[') + tblLog + QStringLiteral("!End]\n");
    QString html = QStringLiteral("<html>\n<head><title>Work Requests</title></head>\n<body>\n"
                                  "[$table.start]\n<h3>[$table.title]</h3>\n[$table.table]\n<hr>\n[$table.end]\n") +
                   start + QStringLiteral("<table>\n");
    QString text = QStringLiteral("Work Request\n[$tabs=20]\n") + start;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red0\\green0\\blue128;}\n\\f0\\fs20\n") +
                  start;
    // One loop feeds the three formats, so a field added to the list appears in each of them, in
    // the same order. Both places marked %1 in a line take the same field name.
    for (const QString* field : fields) {
        html += QStringLiteral("<tr><th align=\"left\">[%1!Label]</th><td>[%1]</td></tr>\n").arg(*field);
        text += QStringLiteral("[%1!Label]:\t[%1]\n").arg(*field);
        rtf += QStringLiteral("\\pard\\li2100\\fi-2100\\tx2100\\plain\\f0\\fs20\\cf1\\b [%1!Label]:"
                              "\\plain\\tab\\plain\\f0\\fs20 [%1]\\par\n")
                   .arg(*field);
    }
    html += QStringLiteral("</table>\n<hr>\n") + end + QStringLiteral("</body>\n</html>\n");
    // The dashes stand before the end marker and so repeat as a divider after every record; the
    // empty line after it is the one the renderer drops.
    text += QString(40, QLatin1Char('-')) + QLatin1Char('\n') + end + QLatin1Char('\n');
    rtf += QStringLiteral("\\pard\\par\n") + end + QStringLiteral("}\n");
    writeFileAtomically(QDir(folder).filePath(QStringLiteral("Default.htm")), html.toUtf8());
    writeFileAtomically(QDir(folder).filePath(QStringLiteral("Default.txt")), text.toUtf8());
    writeFileAtomically(QDir(folder).filePath(QStringLiteral("Default.rtf")), rtf.toUtf8());
    // Lists and crosstabs render as a table of their records through the
    // server directory's Table.htm; the renderer leaves out its first line.
    const QString list = QStringLiteral("<!DOCTYPE html>\n<html><head><title>List</title></head><body>\n"
                                        "[$table.start]\n<h3>[$table.title]</h3>\n[$table.table]\n[$table.end]\n"
                                        "</body></html>\n\n\n\n");
    // Goes into the server directory itself, not the print template folder. The doctype is the
    // first line that gets dropped, and the empty lines at the end keep the closing tags clear of
    // any cut there.
    writeFileAtomically(QDir(directory).filePath(QStringLiteral("Table.htm")), list.toUtf8());
}

// The site's release notes, which Help > ReadMe shows: a page the
// administrator writes over with the site's own news. Raising [Settings]
// ReadMe in KestSys.ini above a user's acknowledged number shows the page
// to that user at the next start.
void writeReadme(const QString& directory)
{
    // The page declares utf-8 and is written with toUtf8 below; the two have to stay in step.
    // writeSystemSettings sets no ReadMe number, so the administrator adds the first one.
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Read Me</title></head><body>\n"
        "<h2>Read Me</h2>\n"
        "<p>This page holds the news of this work-request site: what changed, and what its users should "
        "know.</p>\n"
        "<p>The site's administrator writes it over with the site's own news (the file ReadMe.HTM in the "
        "server directory) and raises the number ReadMe in the section [Settings] of KestSys.ini, so that "
        "every user sees the new page once at the next start.</p>\n"
        "</body></html>\n");
    writeFileAtomically(QDir(directory).filePath(QStringLiteral("ReadMe.HTM")), page.toUtf8());
}

void writeLookupValues(TDatabase& database)
{
    QStringList states;
    QList<QVariantList> actions;
    // Names and actions are gathered side by side, so that index i means the same state in both
    // lists when writeLookupRows joins them.
    for (const StateValue& state : defaultStates()) {
        states.append(state.Name);
        actions.append(QVariantList{state.Action});
    }
    writeLookupRows(database, tblStatus, fld_STATUS, states, {fld_Action}, actions);
    writeLookupRows(database, tblPriority, fld_PRIORITY, defaultPriorities());
    writeLookupRows(database, tblReqType, fld_Req_Type, defaultRequestTypes());
}

// Built anew on each call, so the links carry the field names as they are then. A static list
// filled before useColumnNames ran would keep the unconverted ones.
QList<FieldLink> defaultFieldLinks()
{
    return {{fld_PRIORITY, tblPriority}, {fld_Ext_Status, tblExtStat}, {fld_OWNER, tblPeople},
            {fld_CO_OWNER, tblPeople},   {fld_CLOSED_BY, tblPeople},   {fld_AUTHOR, tblPeople}};
}

// Only inserts, without looking for a rule that is already there, so a field should be passed
// once. defaultFieldLinks and the three links of the demo data have no field in common, which lets
// a demo site write both.
void writeFieldRules(TDatabase& database, const QList<FieldLink>& links)
{
    RowWriter rows(database, tblRules,
                   {fldTableName, fldFieldName, fldLookupTab, fldFlags, fldRequired, fldCalendar, fldProtected,
                    fldCharCase});
    for (const FieldLink& link : links) {
        rows.append({tblLog.toUpper(), link.Field.toUpper(), link.Table, 0, 0, 0, 0, 0});
    }
}

namespace {
void placeUtility(const QString& program, const QString& target)
{
    QFile source(program);
    // QFile::copy does not overwrite: it fails when the target exists. In a directory made by this
    // run there is none yet.
    if (!source.copy(target)) {
        throw Exception(QStringLiteral("The database utility %1 cannot be copied into the server directory: %2")
                            .arg(QDir::toNativeSeparators(program), source.errorString()));
    }
    // Equals mode 755: everyone may read and run the utility, only the owner may write it. Set
    // explicitly because a copy otherwise depends on the permissions of its source.
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther;
    if (!QFile::setPermissions(target, executable)) {
        throw Exception(QStringLiteral("The database utility %1 cannot be made executable.")
                            .arg(QDir::toNativeSeparators(target)));
    }
}
} // namespace

void makeServerDirectory(const NewServerOptions& options)
{
    // Comes first because table structures, insert statements and templates below all take their
    // names from the dictionary.
    useColumnNames();
    const QString root = QFileInfo(options.Directory).absoluteFilePath();
    QDir dir(root);
    // Noted before makeFolder creates the root, as the cleanup below must know whether the folder
    // was there before.
    const bool existed = dir.exists();
    // Hidden and system entries count as content too. The cleanup depends on this check: it
    // deletes whatever the folder holds, which is right only if the folder started out empty.
    if (existed && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        throw Exception(QStringLiteral("The folder %1 is not empty; a new server directory is made only in a new "
                                       "or empty folder.")
                            .arg(QDir::toNativeSeparators(root)));
    }
    makeFolder(root);
    try {
        makeFolder(dir.filePath(DatabaseFolder));
        {
            // The scope ends the database object before the other files are written. On an
            // exception it is destroyed during unwinding, so it is gone before the handler starts
            // deleting its files.
            TDatabase database;
            database.SetDirectory(dir.filePath(DatabaseFolder));
            database.CreateDatabase(options.Journal);
            // Covers tables, lookup values, rules and demo data together; addDemoData finds it
            // open and does not start its own. Leaving the block before commit means that none of
            // it was committed.
            kest::db::TransactionGuard transaction(database);
            for (const QString& table : structuredTables()) {
                createTable(database, currentStructure(table));
            }
            writeLookupValues(database);
            writeFieldRules(database, defaultFieldLinks());
            if (options.DemoRequests > 0) {
                addDemoData(database, options.DemoRequests, options.DemoSeed);
            }
            transaction.commit();
        }
        writeTemplates(root);
        writeReadme(root);
        writeTabProfile(root);
        if (!options.UtilityProgram.isEmpty()) {
            placeUtility(options.UtilityProgram, dir.filePath(UtilityFile));
        }
        // Last: a directory with a settings file is a finished one.
        writeSystemSettings(root);
    } catch (...) {
        // A folder the caller had made stays and is only emptied; one made here goes as a whole.
        if (existed) {
            for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                QFileInfo(dir.filePath(entry)).isDir() ? QDir(dir.filePath(entry)).removeRecursively()
                                                       : QFile::remove(dir.filePath(entry));
            }
        } else {
            dir.removeRecursively();
        }
        // Passes on the original exception with its type, so the caller learns why the making
        // failed and not how the cleanup went.
        throw;
    }
}

} // namespace kest::tools
