#pragma once
// Gives a table a new structure while keeping its records: copies it into a
// new table whose field definitions the owner may change field by field,
// then puts the new table in the old one's place. The whole rebuild is one
// change of the database: when it fails or is aborted, the original table
// stays as it was and no temporary table is left behind.

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class TFieldDef;
class TTable;

class TTableRebuilder {
public:
    using CreateFieldEvent = std::function<void(TFieldDef*& FieldDef, const TFieldDef& SrcFieldDef, TTable& DestTab, int fno)>;
    using AfterCreateFieldEvent = std::function<void(TTable& Table, TFieldDef& FieldDef, int& fno)>;
    using BeforeCreateEvent = std::function<void(TTable& SrcDataset, TTable& DestDataset)>;
    using TableEvent = std::function<void(TTable& Table)>;

    TTableRebuilder();
    ~TTableRebuilder();
    TTableRebuilder(const TTableRebuilder&) = delete;
    TTableRebuilder& operator=(const TTableRebuilder&) = delete;

    // The prefixes of the temporary names: the new table while it is filled,
    // and the old table while the new one takes its name.
    static inline const QString NewTablePrefix = QStringLiteral("x");
    static inline const QString OldTablePrefix = QStringLiteral("Old_");

    // The table to rebuild (not owned).
    TTable* RebuildTable = nullptr;
    // A progress bar (properties "minimum", "maximum", "value", "visible")
    // and a label ("text"), both optional and not owned.
    QPointer<QObject> ProgressBar;
    QPointer<QObject> StatusLabel;

    // May supply the new definition for a source field: add it to
    // DestTab.FieldDefs() and point FieldDef at it. Left null, the source's
    // definition is copied.
    CreateFieldEvent CreateField;
    // After each new definition; may add definitions after it and advance fno.
    AfterCreateFieldEvent AfterCreateField;
    // After the index definitions were copied to the new table.
    TableEvent OnIndexCreate;
    // Just before the new table is created; may change its index definitions
    // or its database (the new table then takes the old name there).
    BeforeCreateEvent BeforeCreateTable;
    // After the fields of one record were copied, before it is posted.
    TableEvent OnCopyRecord;

    // Pairs "old name=new name": a source field copied into a differently named field.
    QStringList FieldMap;

    // Whether RebuildTable's field definitions hold that name (case ignored).
    bool HasField(const QString& FieldName);
    // Shows Text in the status label at once, when there is one.
    void ShowStatus(const QString& Text);
    // Rebuilds the table; false (after the "Update Failed" box) when it did not complete.
    [[nodiscard]] bool Rebuild();

private:
    void copyRecords(TTable& work);
    void setProgress(const char* property, const QVariant& value);

    std::unique_ptr<TTable> work_;
};

// Prefix + the name without its extension, the whole cut to 8 characters.
QString TempTableName(const QString& Name, const QString& Prefix);
