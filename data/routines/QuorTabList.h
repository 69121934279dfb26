#pragma once
// The tabs of the main window: one label and one view (a TFilterTable) per
// tab, in tab order, read from and written to a tab profile. The list owns
// the views; the window that shows them is told through OnCreateTable.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TFilterTable;
class TIniMemo;

class TQuorTabList {
public:
    // Owner: the window that shows the views (set as each view's owner; may be none).
    explicit TQuorTabList(QObject* Owner = nullptr);
    ~TQuorTabList();
    TQuorTabList(const TQuorTabList&) = delete;
    TQuorTabList& operator=(const TQuorTabList&) = delete;

    // Scratch list the owner fills with one hint per tab for the strip; the list never reads it.
    QStringList Hints;
    // Stored only.
    QString Databasename;
    // Fired with each new view before it joins the list, so the owner can hook its events.
    std::function<void(TFilterTable& Table)> OnCreateTable;

    // Closes and frees every view; no tabs afterwards.
    void Clear();
    int Count() const { return int(tabs_.size()); }
    // The tab's view, or none when Index is outside 0..Count-1 (owned by the list).
    TFilterTable* GetTable(int Index) const;
    // The tab's label; empty when Index is outside 0..Count-1.
    QString GetTabLabel(int Index) const;
    // Makes a view (OnCreateTable fires with it) and inserts its tab at
    // Index when 0 <= Index <= Count, else appends it. The list owns it.
    TFilterTable& AddTab(const QString& Label, int Index);
    // Frees the tab's view and removes the tab; ELogicError for an index
    // outside 0..Count-1.
    void DeleteTab(int Index);

    // Replaces all tabs by those of the profile; true. The tabs stay as
    // they were when the profile is refused: no tabs ([Tabs] Count missing
    // or 0, "Cannot access the users profile:"), a count above what the
    // document holds, or a tab that names anything but the work-request
    // table of the program's own database (ELogicError naming the tab).
    // A view that cannot be read otherwise is reported by the view and
    // keeps its tab.
    bool ReadTabs(TIniMemo& Memo);
    // Writes every tab into the profile: [Tabs] TabN, TabN.Position, the
    // views without their field lists, Count last. A non-empty FileName
    // erases [Tabs] first. Throws when a label or a view cannot be written.
    void WriteTabs(const QString& FileName, TIniMemo& Memo);

    // Whether any view has its sorts, conditions or record set, or title
    // marked changed (columns do not count).
    bool AnyViewChanged() const;
    // Clears those marks on every view (after the profile was saved).
    void ClearViewChanged();

    // ELogicError unless the view under Prefix names the work-request table
    // of the program's own database (the database as the start-up hook
    // makes it): a tab shows work requests and nothing else. Label names
    // the tab in the message.
    static void CheckTabView(TIniMemo& Memo, const QString& Prefix, const QString& Label);
    // The key of tab Index (0-based) in [Tabs] and the prefix of its view: "Tab" + (Index + 1).
    static QString TabKey(int Index);
    // A label as stored: quoted when quotes are needed for it to read back
    // as it is (outer blanks, or enclosing single quotes of its own).
    static QString StoredLabel(const QString& Label);

private:
    std::unique_ptr<TFilterTable> makeTable();

    struct Tab {
        QString label;
        std::unique_ptr<TFilterTable> table;
    };
    QPointer<QObject> owner_;
    std::vector<Tab> tabs_;
};
