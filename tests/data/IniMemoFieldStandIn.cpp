// TIniMemo's memo mode binds to a table field and is completed together with
// the dataset engine; until then its two field calls have no definition and
// any test that uses TIniMemo's file mode would not link. These weak stand-ins
// fill the gap for the tests only: the real definitions, once they exist,
// replace them without a clash.

#include "data/IniMemo.h"
#include "platform/sys/Exceptions.h"

__attribute__((weak)) void TIniMemo::LoadFromField()
{
    throw ELogicError(QStringLiteral("INI memo bound to a field: not available in this test build"));
}

__attribute__((weak)) void TIniMemo::SaveToField()
{
    throw ELogicError(QStringLiteral("INI memo bound to a field: not available in this test build"));
}
