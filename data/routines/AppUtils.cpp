// The work-request side of the calculated-field helper: preparation by
// table name, the calculated fields of Log and the roll-up over child
// relationships.

#include "AppUtils.h"

#include "data/services/DataSeams.h"
#include "data/routines/CheckedOpen.h"
#include "FieldRoutines.h"
#include "data/views/FilterQuery.h"
#include "data/views/FilterTable.h"
#include "data/views/SqlDialect.h"
#include "data/settings/Globals.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/settings/StartupGlobals.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

#include <QHash>
#include <QScopeGuard>
#include <utility>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

// The calculated-field handler of a work-request data set. It names the
// helper that prepared the data set (the data set's window) and, for a scan
// query, the filtered table it scans for.
struct LogCalcHandler {
    QPointer<TMyAppUtils> utils;
    TFilterTable* scanTable = nullptr;
    void operator()(TDataSet& ds) const
    {
        if (utils) {
            utils->calcLogFields(ds, scanTable);
        }
    }
};

struct TMyAppUtils::LogFields {
    TField *ID = nullptr, *Target = nullptr, *TargetDate = nullptr, *NxtAction = nullptr, *Discuss = nullptr,
           *DiscussBy = nullptr, *DiscussCmt = nullptr, *Flag = nullptr, *FlaggedBy = nullptr, *FlagCmt = nullptr,
           *ActEffort = nullptr, *EstEffort = nullptr, *CloseDate = nullptr, *OpenDate = nullptr;
    TField *DaysOpen = nullptr, *Root = nullptr, *Children = nullptr, *RemEffort = nullptr, *TotEst = nullptr,
           *TotAct = nullptr, *TotRem = nullptr, *Overdue = nullptr, *DueDate = nullptr, *DaysOverdue = nullptr,
           *DaysLeft = nullptr, *CurrentUser = nullptr, *FlagNames = nullptr;
};

namespace {

struct FormEntry {
    QPointer<TMyAppUtils> utils;
    TMyAppUtils::FormKind kind = TMyAppUtils::OwnForm;
};

QHash<const QObject*, FormEntry>& formRegistry()
{
    static QHash<const QObject*, FormEntry> registry;
    return registry;
}

// Source lists of the calculations, from the converted dictionary names.
QStringList dateSources;
QStringList effortSources;
// Lower-case calculated field -> the stored fields it is computed from.
QHash<QString, QStringList> calcFieldSources;

struct CalcFieldDef {
    const QString* name;
    TFieldType type;
    int size;
    const QStringList* sources;   // null: none
};

const QStringList discussSources()
{
    return {fld_Discuss_Cmt};
}
const QStringList flagSources()
{
    return {fld_Flag_Cmt};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

double serialOf(const TField* f)
{
    if (f == nullptr || f->IsNull()) {
        return 0;
    }
    return kest::db::dateTimeToSerial(f->AsDateTime());
}

// The day number of a day's start in the local zone: every record
// calculated compares its due date with today's, so the day's is kept
// (for the zone it was made in) rather than made again.
double dayStartSerial(const QDate& day)
{
    thread_local QDate keptDay;
    thread_local std::string keptZone;
    thread_local double serial = 0;
    const char* zone = std::getenv("TZ");
    const std::string_view zoneNow = zone != nullptr ? zone : "";
    if (day != keptDay || zoneNow != keptZone) {
        serial = kest::db::dateTimeToSerial(QDateTime(day, QTime(0, 0)));
        keptDay = day;
        keptZone = zoneNow;
    }
    return serial;
}

double floatOf(const TField* f)
{
    return f == nullptr || f->IsNull() ? 0 : f->AsFloat();
}

bool visible(const TField* f)
{
    return f != nullptr && f->Visible();
}

bool usedByView(const TField* f)
{
    return f != nullptr && TFilterTable::IsViewField(*f);
}

// A calculated field is computed when it is shown (outside a scan) or the
// view sorts, filters or summarises by it.
bool needed(const TField* f, bool scanning)
{
    return (!scanning && visible(f)) || usedByView(f);
}

void setOrNull(TField* f, bool isNull, const QVariant& value)
{
    if (f != nullptr) {
        f->SetValue(isNull ? QVariant() : value);
    }
}

void openTraced(TTable& table)
{
    if (!table.Active()) {
        TraceLine(QStringLiteral("Open Table"), table.TableName());
        // False: the index repair was offered and the program is ending.
        (void)OpenTableChecked(table);
    }
}

} // namespace

// ---------------------------------------------------------------- creation

TMyAppUtils::TMyAppUtils(QObject* Owner, TTable* LogLookup_, TDataSet* RelateSet_)
    : QObject(Owner), LogLookup(LogLookup_), f_(std::make_unique<LogFields>())
{
    RelateSet = RelateSet_;
    if (RelateSet != nullptr) {
        SetupRelateTable(*RelateSet);
    }
    if (programState().SQLMode) {
        RelateQuery = std::make_unique<TQuery>();
        SetupRelateTable(*RelateQuery);
        NotesQuery = std::make_unique<TQuery>();
        SetupNotesTable(*NotesQuery);
    }
    NotesTable = std::make_unique<TTable>();
    NotesTable->SetDatabaseName(LogDatabaseName);
    NotesTable->SetTableName(tblLogCmt);
    SetupNotesTable(*NotesTable);
}

TMyAppUtils::~TMyAppUtils() = default;

// ---------------------------------------------------------------- windows

void TMyAppUtils::RegisterForm(QObject* Form, TMyAppUtils* Utils, FormKind Kind)
{
    if (Form == nullptr) {
        return;
    }
    const bool known = formRegistry().contains(Form);
    formRegistry().insert(Form, FormEntry{Utils, Kind});
    if (Utils != nullptr) {
        Utils->PrintMode = Kind == PrintViewForm;
    }
    if (!known) {
        QObject::connect(Form, &QObject::destroyed, [Form] { formRegistry().remove(Form); });
    }
}

TMyAppUtils* TMyAppUtils::FindForForm(const QObject* Form)
{
    if (Form == nullptr) {
        return nullptr;
    }
    const FormEntry* entry = nullptr;
    const auto it = formRegistry().constFind(Form);
    if (it != formRegistry().constEnd()) {
        entry = &it.value();
    } else if (Form == programState().mainForm.data()) {
        for (const FormEntry& e : std::as_const(formRegistry())) {
            if (e.kind == MainForm && e.utils) {
                entry = &e;
                break;
            }
        }
    }
    if (entry == nullptr || !entry->utils) {
        return nullptr;
    }
    entry->utils->PrintMode = entry->kind == PrintViewForm;
    return entry->utils.data();
}

TMyAppUtils* TMyAppUtils::ForDataSet(const TDataSet& DataSet)
{
    const LogCalcHandler* h = DataSet.OnCalcFields.target<LogCalcHandler>();
    return h != nullptr ? h->utils.data() : nullptr;
}

void TMyAppUtils::InstallFilterTableHooks(TMyAppUtils* Main)
{
    QPointer<TMyAppUtils> main(Main);
    kest::setFilterTableCalcFieldHook([](TFilterTable& table, QStringList& names, bool rowsShown) {
        AddCalcFieldSources(table, names, rowsShown);
    });
    kest::setFilterTablePrepareHook([main](TFilterTable& table, TQuery& query) {
        TMyAppUtils* utils = ForDataSet(table);
        if (utils == nullptr) {
            utils = main.data();
        }
        if (utils != nullptr) {
            utils->prepareByName(table.TableName(), query, &table);
        }
    });
}

// ---------------------------------------------------------------- preparation

void TMyAppUtils::PrepareDataSet(TDataSet& DataSet)
{
    if (DataSet.FieldCount() == 0 && DataSet.FieldDefs().Count() == 0) {
        DataSet.UpdateFieldDefs();
    }
    QString name;
    if (auto* q = dynamic_cast<TFilterQuery*>(&DataSet); q != nullptr && q->Table != nullptr) {
        name = q->Table->TableName();
    } else if (auto* t = dynamic_cast<TTable*>(&DataSet)) {
        name = t->TableName();
    }
    PrepareByName(name, DataSet);
}

void TMyAppUtils::PrepareByName(const QString& TableName, TDataSet& DataSet)
{
    prepareByName(TableName, DataSet, nullptr);
}

void TMyAppUtils::prepareByName(const QString& tableName, TDataSet& dataSet, TFilterTable* scanTable)
{
    SetYesNoText(dataSet);
    if (sameName(tableName, tblLog)) {
        PrepareLogTable(dataSet);
        dataSet.OnCalcFields = LogCalcHandler{this, scanTable};
    } else if (sameName(tableName, tblRules)) {
        SetupRulesView(dataSet);
        dataSet.OnCalcFields = &TMyAppUtils::CalcRulesFields;
    } else if (sameName(tableName, tblPeople)) {
        SetupPeopleView(dataSet);
    } else {
        dataSet.OnCalcFields = nullptr;
    }
}

bool TMyAppUtils::ensureDataFields(TDataSet& dataSet, const TMyAppUtils* utils)
{
    if (dataSet.FieldCount() > 0) {
        return true;
    }
    if (dataSet.FieldDefs().Count() == 0) {
        auto* q = dynamic_cast<TQuery*>(&dataSet);
        const bool ownLookup = utils != nullptr && (q == utils->RelateQuery.get() || q == utils->NotesQuery.get());
        if (q != nullptr && !ownLookup && !q->SQL().isEmpty()) {
            // Only a run query knows its columns.
            TQuery twin;
            twin.SetDatabaseName(q->DatabaseName());
            twin.SQL() = q->SQL();
            TParams& params = q->Params();
            for (int i = 0; i < params.Count(); ++i) {
                twin.ParamByName(params.Items(i).Name()).SetValue(params.Items(i).Value());
            }
            twin.Open();
            for (int i = 0; i < twin.FieldDefs().Count(); ++i) {
                const TFieldDef& d = twin.FieldDefs().Items(i);
                q->FieldDefs().Add(d.Name(), d.DataType(), d.Size());
            }
        } else if (q == nullptr) {
            dataSet.UpdateFieldDefs();
        }
    }
    dataSet.CreateFieldsFromDefs();
    return dataSet.FieldCount() > 0;
}

TTable& TMyAppUtils::lookupTable()
{
    if (LogLookup == nullptr) {
        throw Exception(QStringLiteral("No work-request table to look up related requests"));
    }
    if (!LogLookup->OnCalcFields) {
        return *LogLookup;
    }
    if (!ownLookup_) {
        ownLookup_ = std::make_unique<TTable>();
        ownLookup_->SetDatabaseName(LogLookup->DatabaseName());
        ownLookup_->SetTableName(LogLookup->TableName());
    }
    return *ownLookup_;
}

void TMyAppUtils::PrepareLogTable(TDataSet& Table)
{
    Table.OnCalcFields = LogCalcHandler{this, nullptr};
    BoundTable = nullptr;
    if (!ensureDataFields(Table, this)) {
        return;
    }
    const QStringList discuss = discussSources();
    const QStringList flag = flagSources();
    const CalcFieldDef calcFields[] = {
        {&fld_Days_Open, ftInteger, 0, &dateSources},
        {&fld_Discuss, ftSmallint, 0, &discuss},
        {&fld_DISCUSS_BY, ftString, 16, &discuss},
        {&fld_Flag, ftSmallint, 0, &flag},
        {&fld_Flagged_By, ftString, 16, &flag},
        {&fld_ROOT, ftSmallint, 0, nullptr},
        {&fld_Children, ftInteger, 0, nullptr},
        {&fld_Rem_Effort, ftFloat, 0, &effortSources},
        {&fld_Tot_Est_Effort, ftFloat, 0, &effortSources},
        {&fld_Tot_Act_Effort, ftFloat, 0, &effortSources},
        {&fld_Tot_Rem_Effort, ftFloat, 0, &effortSources},
        {&fld_OVERDUE, ftSmallint, 0, &dateSources},
        {&fld_Due_Date, ftDateTime, 0, &dateSources},
        {&fld_Days_Overdue, ftInteger, 0, &dateSources},
        {&fld_Days_LEFT, ftInteger, 0, &dateSources},
        {&fld_Current_User, ftString, 16, nullptr},
        {&fld_Flag_Names, ftString, 100, &flag},
    };
    for (const CalcFieldDef& s : calcFields) {
        AddCalcField(Table, *s.name, s.type, s.size);
        calcFieldSources.insert(s.name->toLower(), s.sources != nullptr ? *s.sources : QStringList());
    }
    SetYesNoText(Table);
    if (auto* ft = dynamic_cast<TFilterTable*>(&Table)) {
        if (!ft->DateFields.contains(fld_Target, Qt::CaseInsensitive)) {
            ft->DateFields << fld_Target;
        }
        TField* target = ft->FindField(fld_Target);
        if (target != nullptr && ft->FindField(fld_Target_Date) != nullptr) {
            target->OnGetText = [](TField& field, QString& text, bool) { text = TargetText(field); };
        }
    }
}

void TMyAppUtils::SetYesNoText(TDataSet& DataSet)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        if (f->DataType() == ftSmallint) {
            f->OnGetText = [](TField& field, QString& text, bool) {
                text = field.AsInteger() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
            };
            f->SetAlignment(taLeftJustify);
        }
    }
}

QString TMyAppUtils::TargetText(const TField& Target)
{
    const TField* date = Target.DataSet() != nullptr ? Target.DataSet()->FindField(fld_Target_Date) : nullptr;
    if (date != nullptr && !date->IsNull()) {
        return date->Text();
    }
    const QVariant v = Target.Value();
    return v.isValid() ? v.toString() : QString();
}

void TMyAppUtils::SetTargetText(TField& Target, const QString& Text)
{
    Target.SetAsString(Text);
    TField* date = Target.DataSet() != nullptr ? Target.DataSet()->FindField(fld_Target_Date) : nullptr;
    if (date == nullptr) {
        return;
    }
    // A time alone reads as day 0; that is no target date.
    const QDateTime read = kest::db::parseDateTimeText(Text.trimmed());
    if (!read.isValid() || read.date() == QDate(1899, 12, 30)) {
        date->Clear();
        return;
    }
    date->SetAsDateTime(QDateTime(read.date(), QTime(0, 0)));
    Target.SetAsString(read.date().toString(kest::db::formatSettings().shortDate));
}

void TMyAppUtils::ApplyLogFieldVisibility(TDataSet& DataSet)
{
    for (const QString* name : {&fld_Discuss_Cmt, &fld_Flag_Cmt, &fld_Approved, &fld_Approve_By, &fld_Check_Cmt}) {
        HideField(DataSet, *name);
    }
    for (const QString& name : LayoutFields) {
        TField* f = DataSet.FindField(name);
        if (f == nullptr) {
            continue;
        }
        if (!LogFormFields.contains(name, Qt::CaseInsensitive)) {
            f->SetTag(f->Tag() | kest::TagNeverShown);
            f->SetVisible(false);
        } else {
            f->SetTag(f->Tag() & ~kest::TagNeverShown);
        }
    }
}

void TMyAppUtils::InitCalcFieldLists()
{
    dateSources = {fld_CLOSE_DATE, fld_Nxt_Action, fld_Target, fld_OPEN_DATE, fld_Target_Date};
    effortSources = {fld_Est_Effort, fld_Act_Effort};
    calcFieldSources.clear();
}

void TMyAppUtils::AddCalcFieldSources(const TTable& Table, QStringList& Names, bool AllSources)
{
    const auto add = [&Names](const QString& n) {
        if (!Names.contains(n, Qt::CaseInsensitive)) {
            Names << n;
        }
    };
    if (!sameName(Table.TableName(), tblLog)) {
        for (int i = 0; i < Table.FieldCount(); ++i) {
            const TField* f = Table.Fields(i);
            const TFieldType t = f->DataType();
            const bool blob = t == ftBlob || t == ftMemo || t == ftGraphic;
            if (!blob || sameName(f->FieldName(), fld_Profile_Info)) {
                add(f->FieldName());
            }
        }
        return;
    }
    const QStringList asked = Names;
    for (const QString& n : asked) {
        const auto it = calcFieldSources.constFind(n.toLower());
        if (it != calcFieldSources.constEnd()) {
            for (const QString& source : it.value()) {
                add(source);
            }
        }
    }
    if (AllSources) {
        for (const QString& n : dateSources) {
            add(n.toLower());
        }
        add(fld_Flag_Cmt);
        add(fld_Discuss_Cmt);
    }
}

// ---------------------------------------------------------------- binding

bool TMyAppUtils::boundTo(const TDataSet& table) const
{
    // A data set's fields can be made again without a new preparation (a
    // browse page, a reopened query): the bound ID field must still be its own.
    return BoundTable == &table && boundIdIndex_ >= 0 && boundIdIndex_ < table.FieldCount()
        && table.Fields(boundIdIndex_) == f_->ID;
}

void TMyAppUtils::BindLogFields(TDataSet& Table)
{
    LogFields& b = *f_;
    const auto find = [&Table](const QString& n) { return Table.FindField(n); };
    b.ID = Table.FieldByName(fld_ID);
    b.Flag = Table.FieldByName(fld_Flag);
    b.Target = find(fld_Target);
    b.TargetDate = find(fld_Target_Date);
    b.NxtAction = find(fld_Nxt_Action);
    b.Discuss = find(fld_Discuss);
    b.DiscussBy = find(fld_DISCUSS_BY);
    b.DiscussCmt = find(fld_Discuss_Cmt);
    b.FlaggedBy = find(fld_Flagged_By);
    b.FlagCmt = find(fld_Flag_Cmt);
    b.ActEffort = find(fld_Act_Effort);
    b.EstEffort = find(fld_Est_Effort);
    b.CloseDate = find(fld_CLOSE_DATE);
    b.OpenDate = find(fld_OPEN_DATE);
    b.DaysOpen = find(fld_Days_Open);
    b.Root = find(fld_ROOT);
    b.Children = find(fld_Children);
    b.RemEffort = find(fld_Rem_Effort);
    b.TotEst = find(fld_Tot_Est_Effort);
    b.TotAct = find(fld_Tot_Act_Effort);
    b.TotRem = find(fld_Tot_Rem_Effort);
    b.Overdue = find(fld_OVERDUE);
    b.DueDate = find(fld_Due_Date);
    b.DaysOverdue = find(fld_Days_Overdue);
    b.DaysLeft = find(fld_Days_LEFT);
    b.CurrentUser = find(fld_Current_User);
    b.FlagNames = find(fld_Flag_Names);
    if (!programState().SQLMode) {
        openTraced(*NotesTable);
    }
    FilterTable = dynamic_cast<TFilterTable*>(&Table);
    ApplyLogFieldVisibility(Table);
    BoundTable = &Table;
    boundIdIndex_ = b.ID->Index();
}

// ---------------------------------------------------------------- calculation

void TMyAppUtils::CalcLogFields(TDataSet& Table)
{
    calcLogFields(Table, nullptr);
}

void TMyAppUtils::calcLogFields(TDataSet& table, TFilterTable* scanTable)
{
    if (!table.AutoCalcFields()) {
        return;
    }
    if (!boundTo(table)) {
        BindLogFields(table);
    }
    bool scanning = false;
    auto* filtered = dynamic_cast<TFilterTable*>(&table);
    const bool shownOnly = filtered != nullptr && filtered->ShownOnly();
    walking_ = filtered != nullptr && filtered->WalksAhead() && filtered == BoundTable;
    walkAhead_ = programState().SQLMode && walking_;
    if (!notesAheadAsked_.isEmpty() && (!walkAhead_ || filtered->WalkNumber() != notesAheadWalk_)) {
        // Answers read for a walk that has ended serve nothing later.
        notesAheadAsked_.clear();
        notesAheadRows_.clear();
    }
    if (walkAhead_) {
        notesAheadWalk_ = filtered->WalkNumber();
    }
    if (filtered != nullptr) {
        scanning = filtered->Scanning() && !PrintMode;
        if (!scanning) {
            TargetDates.clear();
        }
    } else if (auto* q = dynamic_cast<TFilterQuery*>(&table); q != nullptr && q->Table != nullptr) {
        scanning = q->Table->Scanning();
    } else if (scanTable != nullptr) {
        scanning = scanTable->Scanning();
    }
    LogFields& b = *f_;

    if (needed(b.CurrentUser, scanning)) {
        b.CurrentUser->SetAsString(programState().LoginInfo.UserID);
    }
    const bool daysOpenNeeded = needed(b.DaysOpen, scanning) && b.CloseDate != nullptr;
    // Outside a scan the due dates are worked out even when not shown: the
    // overdue state colours the record's line. A walk for the shown texts
    // alone works them out only for a shown one.
    const bool dueShown = !shownOnly || visible(b.DueDate) || visible(b.DaysOverdue) || visible(b.DaysLeft)
        || visible(b.Overdue);
    const bool dueNeeded = b.CloseDate != nullptr && b.NxtAction != nullptr && b.Target != nullptr
        && ((!scanning && dueShown) || usedByView(b.DueDate) || usedByView(b.DaysOverdue) || usedByView(b.DaysLeft)
            || usedByView(b.Overdue));
    if (daysOpenNeeded || dueNeeded) {
        const QDateTime nowTime = kest::now();
        const double now = kest::db::dateTimeToSerial(nowTime);
        if (daysOpenNeeded) {
            const double close = serialOf(b.CloseDate);
            const double ref = close != 0 ? close : now;
            // A request without an opening date has no age (rather than one
            // counted from the calendar's day 0).
            setOrNull(b.DaysOpen, b.OpenDate == nullptr || b.OpenDate->IsNull(),
                      int(std::trunc(ref - serialOf(b.OpenDate))));
        }
        if (dueNeeded) {
            calcDueDates(scanning, nowTime, now);
        }
    }
    calcNoteStates(scanning, shownOnly);
    if (visible(b.RemEffort) || usedByView(b.RemEffort)) {
        const double r = floatOf(b.EstEffort) - floatOf(b.ActEffort);
        setOrNull(b.RemEffort, r == 0, r);
    }
    try {
        CalcRollups(b.ID->AsInteger());
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Load Relationships"), e.Message, mtError, 0, mbOK);
    }
}

void TMyAppUtils::calcDueDates(bool scanning, const QDateTime& nowTime, double now)
{
    LogFields& b = *f_;
    const double close = serialOf(b.CloseDate);
    const double next = serialOf(b.NxtAction);
    double target = 0;
    if (next == 0) {
        // TargetText of the bound fields: the date field is not looked up
        // by its name again for every record.
        QString text;
        if (b.TargetDate != nullptr && !b.TargetDate->IsNull()) {
            text = b.TargetDate->Text();
        } else if (const QVariant v = b.Target->Value(); v.isValid()) {
            text = v.toString();
        }
        if (!text.isEmpty()) {
            target = IsDateText(text) ? serialOf(b.TargetDate) : targetDate(text);
        }
    }
    const double due = next != 0 ? next : target;
    if (needed(b.DueDate, scanning)) {
        setOrNull(b.DueDate, due == 0, kest::db::serialToDateTime(due));
    }
    int days = 0;
    if (due != 0) {
        days = int(std::trunc((close != 0 ? close : now) - due));
    }
    if (needed(b.DaysLeft, scanning)) {
        setOrNull(b.DaysLeft, due == 0, -days);
    }
    if (needed(b.DaysOverdue, scanning)) {
        setOrNull(b.DaysOverdue, !(due > 0), days);
    }
    if (b.Overdue != nullptr) {
        const double today = dayStartSerial(nowTime.date());
        b.Overdue->SetAsInteger(close == 0 && due != 0 && due <= today ? 1 : 0);
    }
}

double TMyAppUtils::targetDate(const QString& name)
{
    if (!TargetDates.isEmpty() && revisionStamps() && revisionStamps()->CheckDue(tblTarget)) {
        TargetDates.clear();
    }
    const QString key = name.toLower();
    const auto it = TargetDates.constFind(key);
    if (it != TargetDates.constEnd()) {
        return it.value();
    }
    double date = 0;
    if (sharedLookupCache()) {
        const QVariant v = sharedLookupCache()->GetTableCache(tblTarget)->GetFieldValue(name, fld_Delivery_Date, 0);
        if (v.typeId() == QMetaType::QDateTime) {
            date = kest::db::dateTimeToSerial(v.toDateTime());
        } else if (v.typeId() == QMetaType::QDate) {
            date = kest::db::dateTimeToSerial(QDateTime(v.toDate(), QTime(0, 0)));
        } else {
            date = v.toDouble();
        }
    }
    TargetDates.insert(key, int(std::trunc(date)));
    return date;
}

void TMyAppUtils::calcNoteStates(bool scanning, bool shownOnly)
{
    LogFields& b = *f_;
    const int id = b.ID->AsInteger();
    const QString updatedBy = fldLogCmt_UPDATED_BY;

    // Outside a scan the markers are worked out even when not shown: they
    // colour the record's line. A walk for the shown texts alone looks a
    // note up only for what it shows.
    const bool discussByNeeded = needed(b.DiscussBy, scanning);
    const bool discussShown = !shownOnly || visible(b.Discuss) || discussByNeeded;
    // Who discussed it comes from the same note: a view that keeps one
    // person's discussions needs the note looked up in a scan too.
    const bool discussNeeded = (b.DiscussCmt != nullptr && b.Discuss != nullptr && !scanning && discussShown)
        || usedByView(b.Discuss) || discussByNeeded;
    if (discussNeeded) {
        bool on = false;
        const int note = b.DiscussCmt != nullptr ? b.DiscussCmt->AsInteger() : 0;
        if (note < 0 && (discussByNeeded ? FindNote(id, note, updatedBy) : NoteExists(id, note))) {
            on = true;
            setOrNull(b.DiscussBy, !discussByNeeded,
                      discussByNeeded ? noteSet_->FieldByName(updatedBy)->Value() : QVariant());
        } else if (discussByNeeded) {
            b.DiscussBy->Clear();
        }
        if (b.Discuss != nullptr) {
            b.Discuss->SetAsInteger(on ? 1 : 0);
        }
    }

    const bool flaggedByNeeded = needed(b.FlaggedBy, scanning);
    const bool namesNeeded = needed(b.FlagNames, scanning);
    const bool flagShown = !shownOnly || visible(b.Flag) || flaggedByNeeded;
    const bool flagNeeded = (b.FlagCmt != nullptr && !scanning && flagShown) || usedByView(b.Flag);
    if (!flagNeeded && !namesNeeded && !flaggedByNeeded) {
        return;
    }
    const int note = b.FlagCmt != nullptr ? b.FlagCmt->AsInteger() : 0;
    const bool found = note < 0
        && FindNote(id, note, fld_Recipients + (flaggedByNeeded ? QStringLiteral(",") + updatedBy : QString()));
    const QVariant recipients = found ? noteSet_->FieldByName(fld_Recipients)->Value() : QVariant();
    if (flaggedByNeeded) {
        setOrNull(b.FlaggedBy, !found, found ? noteSet_->FieldByName(updatedBy)->Value() : QVariant());
    }
    if (flagNeeded) {
        bool flagged = false;
        if (found) {
            static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
            RecipientList = recipients.toString().split(lineBreaks, Qt::SkipEmptyParts);
            flagged = RecipientList.contains(programState().LoginInfo.UserID, Qt::CaseInsensitive);
        }
        b.Flag->SetAsInteger(flagged ? 1 : 0);
    }
    if (namesNeeded) {
        b.FlagNames->SetValue(found ? recipients : QVariant());
    }
}

namespace {

quint64 noteAheadKey(int ID, int Note)
{
    return (quint64(quint32(ID)) << 32) | quint32(Note);
}

// The columns a note lookup of the request calculation reads; a batch
// read ahead selects them all.
const QStringList& noteAheadColumns()
{
    static const QStringList columns{fld_ID, fld_COMMENT_ID, fld_Recipients, fldLogCmt_UPDATED_BY};
    return columns;
}

// Records a batch reaches ahead of the one calculated: on a walk, no
// further than a walk's first page reads ahead anyway; in a page read, as
// far as the page's rows read already go, so that a page of an export
// costs one query rather than one for each 49 requests. A statement
// keeps a place for each request (the first repeated in those left over),
// so its text stays the same and the server keeps it prepared; a plain
// list of requests is planned at once, where a list of (request, note)
// pairs took the server longer to plan than to run. A batch takes the
// least of a few such statements that holds its requests: a page's
// batch is seldom the longest, and binding and reading a thousand places
// for it cost more than its notes.
//
// A server that takes the whole list as one array value (PostgreSQL) has
// one statement for a batch of any length, prepared and planned once: a
// page read's batch then holds every row the page read, however long.
constexpr int kNotesAheadRecords = 48;
constexpr int kNotesAheadPageRows = 1024;
constexpr int kNotesAhead = 1 + kNotesAheadRecords;
constexpr int kNotesAheadPlaces[] = {kNotesAhead, 1 + 256, 1 + kNotesAheadPageRows};
constexpr size_t kNotesAheadArray = std::size(kNotesAheadPlaces);
// Requests that lie close together (a page in the requests' own order) are
// asked for as the range from the least to the greatest: the server walks
// that stretch of its index once, where a long array costs a search of the
// index for each of its requests. The notes of requests in the range that
// were not asked for are read and left unused.
constexpr size_t kNotesAheadRange = kNotesAheadArray + 1;

// The notes' database's form for a list of requests given as one array
// parameter (empty where it takes none).
QString arrayForm(const QString& DatabaseName)
{
    TDatabase* db = Session().OpenDatabase(DatabaseName);
    return kest::dialectNamed(db->connection().behaviour().name).inArray;
}

} // namespace

bool TMyAppUtils::FindNote(int ID, int Note, const QString& Columns)
{
    if (programState().SQLMode && walkAhead_ && FilterTable != nullptr && Note < 0) {
        const QStringList asked = Columns.split(QLatin1Char(','));
        const bool covered = std::all_of(asked.cbegin(), asked.cend(), [](const QString& c) {
            return noteAheadColumns().contains(c.trimmed(), Qt::CaseInsensitive);
        });
        if (covered) {
            return findNoteAhead(ID, Note);
        }
    }
    if (programState().SQLMode) {
        TQuery& q = *NotesQuery;
        q.Close();
        // A report or export looks notes up row after row with the same
        // columns: the statement is made again only when they change.
        if (Columns != notesQueryColumns_ || q.DatabaseName() != LogDatabaseName) {
            q.ClearFields();
            q.FieldDefs().Clear();
            QStringList columns;
            for (const QString& c : Columns.split(QLatin1Char(','))) {
                columns << kest::db::checkedName(c.trimmed());
            }
            q.SetDatabaseName(LogDatabaseName);
            q.SetSQL(QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                     + kest::db::checkedName(tblLogCmt) + QStringLiteral(" where ") + kest::db::checkedName(fld_ID)
                     + QStringLiteral(" = :ID AND ") + kest::db::checkedName(fld_COMMENT_ID)
                     + QStringLiteral(" = :Note"));
            notesQueryColumns_ = Columns;
        }
        q.ParamByName(QStringLiteral("ID")).SetValue(ID);
        q.ParamByName(QStringLiteral("Note")).SetValue(Note);
        q.Open();
        noteSet_ = &q;
        return !q.IsEmpty();
    }
    openTraced(*NotesTable);
    noteSet_ = NotesTable.get();
    // Only the note's stored fields are read here. Its calculated number
    // counts the whole notes table: worked out for every request read, it
    // made a scan cost requests x notes.
    auto calc = std::exchange(NotesTable->OnCalcFields, nullptr);
    const auto restore = qScopeGuard([&] { NotesTable->OnCalcFields = std::move(calc); });
    return NotesTable->FindKey({ID, Note});
}

bool TMyAppUtils::NoteExists(int ID, int Note)
{
    if (programState().SQLMode || !walking_) {
        // Outside an export's or report's walk the notes table moves onto
        // the note, as a printout's notes section may read it there.
        return FindNote(ID, Note, fld_COMMENT_ID);
    }
    // A key lookup in the notes table reads the note's whole row, its long
    // comment text too: a walk asks the notes' key alone.
    openTraced(*NotesTable);
    kest::db::Connection& c = NotesTable->Database()->connection();
    if (notesExistSql_.isEmpty() || notesExistTable_ != tblLogCmt) {
        notesExistTable_ = tblLogCmt;
        notesExistSql_ = QStringLiteral("SELECT 1 FROM ") + kest::db::checkedName(notesExistTable_) + QStringLiteral(" WHERE ")
            + kest::db::checkedName(fld_ID) + QStringLiteral(" = ? AND ") + kest::db::checkedName(fld_COMMENT_ID)
            + QStringLiteral(" = ? LIMIT 1");
    }
    const std::shared_ptr<kest::db::Statement> s = c.prepare(notesExistSql_);
    const auto reset = qScopeGuard([&s] { s->reset(); });
    s->bind(0, ID);
    s->bind(1, Note);
    return s->step();
}

bool TMyAppUtils::findNoteAhead(int ID, int Note)
{
    const quint64 key = noteAheadKey(ID, Note);
    if (!notesAheadAsked_.remove(key)) {
        readNotesAhead(ID, Note);
        notesAheadAsked_.remove(key);
    }
    noteSet_ = notesAheadSet_;
    const auto it = notesAheadRows_.constFind(key);
    if (it == notesAheadRows_.constEnd()) {
        return false;
    }
    notesAheadSet_->SetRecNo(it.value());
    return true;
}

void TMyAppUtils::readNotesAhead(int ID, int Note)
{
    LogFields& b = *f_;
    // The note asked for and the record's other one, then those the
    // records ahead point to, in the order the walk meets them. The records
    // are read now (and the walk takes them as read; a page read has read
    // them already), so each note is read after its record was, as a lookup
    // made at the record itself would be.
    QVector<quint64> pairs{noteAheadKey(ID, Note)};
    QVector<int> requests{ID};
    QStringList fields{b.ID->FieldName()};
    for (const TField* f : {b.DiscussCmt, b.FlagCmt}) {
        if (f != nullptr && f->FieldKind() == fkData) {
            fields << f->FieldName();
            if (const int other = f->AsInteger(); other < 0 && other != Note) {
                pairs.append(noteAheadKey(ID, other));
            }
        }
    }
    const bool inPage = FilterTable->ShowsPageRow();
    const QString inArray = inPage ? arrayForm(LogDatabaseName) : QString();
    const bool asArray = !inArray.isEmpty();
    const int most = asArray ? std::numeric_limits<int>::max() : inPage ? std::end(kNotesAheadPlaces)[-1] : kNotesAhead;
    if (fields.size() > 1) {
        const int ahead = asArray ? most : inPage ? kNotesAheadPageRows : kNotesAheadRecords;
        const QVector<qint64> values = FilterTable->RecordsAhead(ahead, fields);
        const qsizetype width = fields.size();
        for (qsizetype at = 0; at + width <= values.size(); at += width) {
            const int request = int(values[at]);
            const bool asks = std::any_of(values.cbegin() + at + 1, values.cbegin() + at + width,
                                          [](qint64 v) { return int(v) < 0; });
            if (!asks || request == requests.constLast()) {
                continue;
            }
            if (requests.size() == most) {
                break;
            }
            requests.append(request);
            for (qsizetype i = 1; i < width; ++i) {
                if (const int note = int(values[at + i]); note < 0) {
                    pairs.append(noteAheadKey(request, note));
                }
            }
        }
    }
    size_t statement = 0;
    while (!asArray && kNotesAheadPlaces[statement] < requests.size()) {
        ++statement;
    }
    const auto [least, greatest] = std::minmax_element(requests.cbegin(), requests.cend());
    const bool asRange = asArray && qint64(*greatest) - *least < 2 * qint64(requests.size());
    if (asArray) {
        statement = asRange ? kNotesAheadRange : kNotesAheadArray;
    }
    const int places = asArray ? 1 : kNotesAheadPlaces[statement];
    std::unique_ptr<TQuery>& made = notesAhead_[statement];
    if (!made || made->DatabaseName() != LogDatabaseName) {
        made = std::make_unique<TQuery>();
        made->SetDatabaseName(LogDatabaseName);
        QStringList columns;
        for (const QString& c : noteAheadColumns()) {
            columns << kest::db::checkedName(c);
        }
        const QString id = kest::db::checkedName(fld_ID);
        QString among;
        if (asRange) {
            among = id + QStringLiteral(" >= :I0 and ") + id + QStringLiteral(" <= :I1");
        } else if (asArray) {
            among = inArray.arg(id, QStringLiteral(":I0"));
        } else {
            QStringList marks;
            for (int i = 0; i < places; ++i) {
                marks << QStringLiteral(":I%1").arg(i);
            }
            among = id + QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // Only notes numbered below 0 are pointed to by a request's fields.
        made->SetSQL(QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                     + kest::db::checkedName(tblLogCmt) + QStringLiteral(" where ") + among + QStringLiteral(" and ")
                     + kest::db::checkedName(fld_COMMENT_ID) + QStringLiteral(" < 0"));
    }
    notesAheadSet_ = made.get();
    TQuery& q = *made;
    q.Close();
    TParams& params = q.Params();
    if (asRange) {
        params.Items(0).SetValue(*least);
        params.Items(1).SetValue(*greatest);
    } else if (asArray) {
        // The array's text form, {1,2,3}.
        QByteArray list;
        list.reserve(requests.size() * 8 + 2);
        list += '{';
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (i > 0) {
                list += ',';
            }
            list += QByteArray::number(requests.at(i));
        }
        list += '}';
        params.Items(0).SetValue(QString::fromLatin1(list));
    } else {
        // The parameters in the order the text names them: I0, I1, ...
        for (int i = 0; i < places; ++i) {
            params.Items(i).SetValue(requests.at(i < requests.size() ? i : 0));
        }
    }
    q.Open();
    notesAheadRows_.clear();
    notesAheadAsked_ = QSet<quint64>(pairs.cbegin(), pairs.cend());
    TField* id = q.Fields(0);
    TField* note = q.Fields(1);
    for (q.First(); !q.Eof(); q.Next()) {
        const quint64 key = noteAheadKey(id->AsInteger(), note->AsInteger());
        if (notesAheadAsked_.contains(key)) {
            notesAheadRows_.insert(key, q.RecNo());
        }
    }
}

// ---------------------------------------------------------------- roll-up

TDataSet& TMyAppUtils::relationSource()
{
    if (programState().SQLMode && RelateQuery) {
        return *RelateQuery;
    }
    if (RelateSet == nullptr) {
        throw Exception(QStringLiteral("No relationship table"));
    }
    if (auto* t = dynamic_cast<TTable*>(RelateSet); t != nullptr && !t->Active()) {
        t->SetDatabaseName(LogDatabaseName);
        t->Open();
    }
    return *RelateSet;
}

void TMyAppUtils::bindLookupEfforts()
{
    openTraced(lookupTable());
}

void TMyAppUtils::CalcRollups(int ID)
{
    LogFields& b = *f_;
    const bool scan = FilterTable != nullptr && FilterTable->Scanning() && !PrintMode;
    if ((!scan && visible(b.Root)) || usedByView(b.Root)) {
        TDataSet& source = relationSource();
        SelectRelations(source, ID, 1);
        b.Root->SetAsInteger(source.IsEmpty() ? 1 : 0);
    }
    const TField* totals[] = {b.TotAct, b.TotEst, b.Children, b.TotRem};
    const bool wanted = std::any_of(std::begin(totals), std::end(totals), [scan](const TField* f) {
        return (!scan && visible(f)) || usedByView(f);
    });
    if (!wanted) {
        return;
    }
    bindLookupEfforts();
    TDataSet& source = relationSource();
    SelectRelations(source, ID, 2);
    const int n = source.IsEmpty() ? 0 : source.RecordCount();
    TotalAct = floatOf(b.ActEffort);
    TotalEst = floatOf(b.EstEffort);
    ChildCount = 0;
    if (n > 0) {
        QList<int> path{ID};
        RollUpChildren(ID, 0, nullptr, path);
    }
    setOrNull(b.TotAct, false, TotalAct);
    setOrNull(b.TotEst, false, TotalEst);
    setOrNull(b.TotRem, false, TotalEst - TotalAct);
    setOrNull(b.Children, false, ChildCount);
}

void TMyAppUtils::RollUpChildren(int ParentID, int Depth, QStringList* List, QList<int>& Path)
{
    // The children are read before descending: the descent re-ranges the
    // same relationship source.
    QList<int> children;
    {
        std::unique_ptr<TQuery> own;
        TDataSet* source = nullptr;
        if (programState().SQLMode) {
            own = std::make_unique<TQuery>();
            own->SetDatabaseName(LogDatabaseName);
            source = own.get();
        } else {
            source = &relationSource();
        }
        SelectRelations(*source, ParentID, 2);
        TField* other = source->FieldByName(fld_OTHER_ID);
        for (source->First(); !source->Eof(); source->Next()) {
            children << other->AsInteger();
        }
    }
    bindLookupEfforts();
    for (const int child : children) {
        if (Path.contains(child)) {
            continue;
        }
        TTable& lookup = lookupTable();
        if (lookup.FindKey({child})) {
            if (List != nullptr) {
                List->prepend(QString::number(child));
            }
            TotalAct += floatOf(lookup.FindField(fld_Act_Effort));
            TotalEst += floatOf(lookup.FindField(fld_Est_Effort));
            ++ChildCount;
        }
        Path.append(child);
        RollUpChildren(child, Depth + 1, List, Path);
        Path.removeLast();
    }
}
