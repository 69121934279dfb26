#pragma once
// Checking the values of lookup fields before a work request is saved:
// each value must be an active key of its lookup table, spelled as the
// table spells it. A missing or retired value opens the "Bad Value" dialog,
// from which the user may add it, bring it back or open the lookup-table
// editor on it. A retired value the record already held when it was shown
// (the snapshot) may be saved again unchanged.

#include "client/app/ClientState.h"
#include "client/lookups/LookupResult.h"
#include "data/tables/QuorLookupCache.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;
class TField;
class TKestDBComboEdit;
class TQuorForm;
class TQuorTableCache;
class TRules;
class TTable;

// Checks Value for a lookup field; the entry every caller uses. With a
// Combo the field and the value are taken from it (Field and Value are
// overwritten); without one, Field and Value are given and the table is
// the one the work-request rules (LogRules) name for the field. Rules may
// be null (no field has a calendar then). A date in a calendar field is
// valid without a look-up. A missing or retired value asks the user (only
// with a Combo), and a chosen repair runs here: the result is lvValid
// after a successful Quick Add or Make Active. Value ends in the table's
// spelling when it is a key. Blanks around the value are dropped before it
// is looked up; blanks alone are a blank value: valid, and with a Combo the
// field is cleared.
TLookupResult CheckLookupValue(TRules* Rules, TField* Field, TKestDBComboEdit* Combo, QString& Value);

// Hands the first refused combo to the window (the detail window shows
// the calendar for a date, else drops the combo's list down).
using TShowLookupEvent = std::function<void(TKestDBComboEdit& Combo)>;

// Checks every lookup combo of Form that has a table and a text, in
// creation order, with Form's rules. The first refused combo goes to
// ShowLookup (without one its list drops down) and the walk stops: false.
// True when every value passed. Combos of other windows are not looked at.
bool ValidateLookupFields(TQuorForm& Form, const TShowLookupEvent& ShowLookup = {});
// The same for the one control the user is leaving: true for a control
// that is no lookup combo of a table or holds no text; on success the
// control is repainted.
bool ValidateLookupControl(TQuorForm& Form, QWidget* Control);
// Refills LookupSnapshot from the lookup combos of Form.
void SnapshotLookupValues(QWidget& Form);

// The table's cache reads the revision stamp now and reloads when another
// program changed the table; then: lvNotInList for no key, else Value :=
// the key as the table spells it and lvInactive for a retired row, lvValid
// for an active one.
TLookupResult ClassifyLookupValue(const QString& TableName, QString& Value);
// Classifies Value and settles a retired value against the snapshot; with
// a Combo takes the table, field and text from it, records the result in
// its LookupState, asks the user about a refused value and stores the
// corrected spelling in the field.
TLookupResult CheckValueInTable(QString TableName, TField* Field, TKestDBComboEdit* Combo, QString& Value);
// Runs the "Bad Value" dialog for the combo's text; the answer goes to the
// combo's LookupState. A cancelled missing value drops the combo's list.
TLookupResult AskBadValue(TKestDBComboEdit& Combo, int HelpContext);

// The three repairs, on Table open over Cache's physical table. Result
// becomes lvValid when the value is now an active key; otherwise it stays
// and the user was told why. Each checks the user's right to edit the
// table itself, and classifies Value again right before writing, since
// another program may have changed the table meanwhile.
void QuickAddValue(TTable& Table, TQuorTableCache& Cache, TField* Field, TLookupResult& Result, QString& Value,
                   TKestDBComboEdit* Combo);
// Opens the lookup-table editor on Value (see ShowLookupSetup);
// Result stays lvSetup, so the record is not saved until the user saves again.
void OpenLookupSetup(TTable& Table, TQuorTableCache& Cache, TField* Field, TLookupResult& Result, QString& Value,
                     TKestDBComboEdit* Combo);
void MakeValueActive(TTable& Table, TQuorTableCache& Cache, TField* Field, TLookupResult& Result, QString& Value,
                     TKestDBComboEdit* Combo);

// A key search on Table's current index ("_ALL_IDX"): the inactive flag
// (1 or 0, or null for a row whose flag is blank), the table's name for a
// table kept in the shared table, then Key (any case). True when found.
bool FindLookupKey(TTable& Table, TQuorTableCache& Cache, const QString& Key, const QVariant& InactiveFlag);
// Positions Table on Value's row, retired rows first; false when none.
bool LocateLookupValue(TTable& Table, TQuorTableCache& Cache, const QString& Value);
// Fills the key fields of Table's new row for Value.
void SetLookupKeyFields(TTable& Table, TQuorTableCache& Cache, const QString& Value);

// Whether the control is a lookup combo.
bool IsLookupCombo(const QObject* Control);
