#pragma once
// Journeys through the lookup editor: the People table opened on a person
// as the user sees it, and the editors its field panel lays out.

#include "JourneyClient.h"

#include "client/lookups/LookupForm.h"

#include <QPointer>

namespace kest::test {

// The People editor opened on Person, active as the user sees it (null when
// it did not open).
inline QPointer<TLookupForm> peopleEditorOn(const QString& person)
{
    ShowLookupEditor(tblPeople, nullptr, person);
    QPointer<TLookupForm> editor = TLookupForm::Instance();
    if (editor != nullptr) {
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor, 5000);
    }
    return editor;
}

// Stores Key in the lookup Table as an upload or another program would (a
// person as a User); false when the table's index refuses it as a key it
// holds already.
inline bool storeLookupKey(JourneyClient& client, const QString& table, const QString& keyField, const QString& key)
{
    const bool people = table.compare(tblPeople, Qt::CaseInsensitive) == 0;
    try {
        client.exec(
            [&] {
                return QStringLiteral("insert into %1 (%2, %3%4) values (:key, 0%5)")
                    .arg(table, keyField, fld_Inactive, people ? QStringLiteral(", ") + fld_Perm : QString(),
                         people ? QStringLiteral(", 'User'") : QString());
            },
            {{QStringLiteral("key"), key}});
        return true;
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::KeyViolation) << e.what();
        return false;
    }
}

// The field panel's editor of Field, or null when it has none.
inline QWidget* panelEditor(TLookupForm& editor, const QString& field)
{
    for (QWidget* w : editor.findChildren<QWidget*>()) {
        if (w->objectName().compare(QStringLiteral("Edit") + field, Qt::CaseInsensitive) == 0) {
            return w;
        }
    }
    return nullptr;
}

} // namespace kest::test
