#include "QuorTabList.h"

#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"

#include "platform/sys/Exceptions.h"

namespace {

const QString TabsSection = QStringLiteral("Tabs");

} // namespace

// Whatever else a view file may name, a tab shows work requests. The
// database is judged after the start-up hook, as the view's reading does.
void TQuorTabList::CheckTabView(TIniMemo& Memo, const QString& Prefix, const QString& Label)
{
    const QString section = Prefix.isEmpty() ? QStringLiteral("Table") : Prefix + QStringLiteral(":Table");
    TFilterTable probe;
    probe.SetTableName(Memo.ReadString(section, QStringLiteral("TableName")));
    probe.SetDatabaseName(Memo.ReadString(section, QStringLiteral("DatabaseName")));
    if (kest::dataSeams().FilterTableDatabaseHook) {
        kest::dataSeams().FilterTableDatabaseHook(probe);
    }
    if (probe.TableName().compare(tblLog, Qt::CaseInsensitive) != 0 ||
        probe.DatabaseName().compare(LogDatabaseName, Qt::CaseInsensitive) != 0) {
        throw ELogicError(QStringLiteral("The tab \"%1\" shows the table \"%2\" of the database \"%3\"; a tab may "
                                         "show only the work requests (the table \"%4\") of this program's own database.")
                              .arg(Label, probe.TableName(), probe.DatabaseName(), tblLog));
    }
}

TQuorTabList::TQuorTabList(QObject* Owner) : owner_(Owner) {}

TQuorTabList::~TQuorTabList()
{
    for (Tab& tab : tabs_) {
        try {
            tab.table->Close();
        } catch (...) {
            // A view that cannot reach its server any more is going all the same.
        }
    }
}

void TQuorTabList::Clear()
{
    for (Tab& tab : tabs_) {
        if (tab.table->Active()) {
            tab.table->Close();
        }
    }
    tabs_.clear();
}

TFilterTable* TQuorTabList::GetTable(int Index) const
{
    return Index >= 0 && Index < Count() ? tabs_[size_t(Index)].table.get() : nullptr;
}

QString TQuorTabList::GetTabLabel(int Index) const
{
    return Index >= 0 && Index < Count() ? tabs_[size_t(Index)].label : QString();
}

std::unique_ptr<TFilterTable> TQuorTabList::makeTable()
{
    auto table = std::make_unique<TFilterTable>();
    table->SetOwner(owner_);
    if (OnCreateTable) {
        OnCreateTable(*table);
    }
    return table;
}

TFilterTable& TQuorTabList::AddTab(const QString& Label, int Index)
{
    std::unique_ptr<TFilterTable> table = makeTable();
    TFilterTable& made = *table;
    const int at = Index >= 0 && Index <= Count() ? Index : Count();
    tabs_.insert(tabs_.begin() + at, Tab{Label, std::move(table)});
    return made;
}

void TQuorTabList::DeleteTab(int Index)
{
    if (Index < 0 || Index >= Count()) {
        throw ELogicError(QStringLiteral("There is no tab %1 to delete; the tabs are numbered 0 to %2.")
                              .arg(Index)
                              .arg(Count() - 1));
    }
    TFilterTable& table = *tabs_[size_t(Index)].table;
    if (table.Active()) {
        table.Close();
    }
    tabs_.erase(tabs_.begin() + Index);
}

bool TQuorTabList::ReadTabs(TIniMemo& Memo)
{
    // Every section a tab needs is in the document, so a count above the
    // sections is the file's fault and not a loop to run.
    const int n = Memo.ReadCount(TabsSection, QStringLiteral("Count"), int(Memo.SectionNames().size()));
    if (n <= 0) {
        throw ELogicError(QStringLiteral("Cannot access the users profile:\r") + Memo.FileName);
    }
    // The new tabs are made aside and take the old ones' place only when
    // the whole profile was accepted.
    std::vector<Tab> read;
    for (int i = 0; i < n; ++i) {
        const QString key = TabKey(i);
        const QString label = Memo.ReadString(TabsSection, key, key);
        CheckTabView(Memo, key, label);
        std::unique_ptr<TFilterTable> table = makeTable();
        // A view that cannot be read has said so; its tab stays.
        (void)table->LoadFromIni(Memo, key, nullptr, 0);
        read.push_back(Tab{label, std::move(table)});
    }
    Clear();
    tabs_ = std::move(read);
    return true;
}

void TQuorTabList::WriteTabs(const QString& FileName, TIniMemo& Memo)
{
    Memo.WriteAll([&] {
        if (!FileName.isEmpty()) {
            Memo.EraseSection(TabsSection);
        }
        for (int i = 0; i < Count(); ++i) {
            const QString key = TabKey(i);
            TFilterTable& table = *tabs_[size_t(i)].table;
            Memo.WriteString(TabsSection, key, StoredLabel(tabs_[size_t(i)].label));
            Memo.WriteInteger(TabsSection, key + QStringLiteral(".Position"), i);
            // The columns are the window's, one list for all tabs.
            table.SetIniOptions(excludeFields);
            if (!table.SaveToIni(&Memo, key)) {
                throw ELogicError(QStringLiteral("The view of the tab \"%1\" could not be written.")
                                      .arg(tabs_[size_t(i)].label));
            }
        }
        Memo.WriteInteger(TabsSection, QStringLiteral("Count"), Count());
    });
}

bool TQuorTabList::AnyViewChanged() const
{
    for (const Tab& tab : tabs_) {
        const TFilterTable& t = *tab.table;
        if (t.SortChanged || t.ConditionsChanged || t.RecordSetChanged || t.TitleChanged) {
            return true;
        }
    }
    return false;
}

void TQuorTabList::ClearViewChanged()
{
    for (Tab& tab : tabs_) {
        tab.table->SortChanged = false;
        tab.table->ConditionsChanged = false;
        tab.table->RecordSetChanged = false;
        tab.table->TitleChanged = false;
    }
}

QString TQuorTabList::TabKey(int Index)
{
    return QStringLiteral("Tab%1").arg(Index + 1);
}

QString TQuorTabList::StoredLabel(const QString& Label)
{
    // Reading strips one pair of enclosing single quotes and nothing else,
    // so a quoted label always reads back as written.
    const bool quoted = Label.size() >= 1 && Label.startsWith(u'\'') && Label.endsWith(u'\'');
    if (quoted || Label != Label.trimmed()) {
        return u'\'' + Label + u'\'';
    }
    return Label;
}
