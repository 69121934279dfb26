// A site that scrambles its settings with a key of its own: the client
// reads the values scrambled with that key, as the table properties show.

#include "JourneyClient.h"

#include "client/admin/TablePropForm.h"
#include "controls/combos/QuorIncCombo.h"
#include "data/settings/IniMemo.h"
#include "data/settings/Scrambler.h"
#include "data/tables/QuorLookupCache.h"
#include "tests/support/ScriptedDialogs.h"

namespace kest::test {
namespace {

TEST(SiteScrambler, TheClientReadsAccessLevelsScrambledWithTheSitesKey)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    const ScrambleKey site{0x1234, 0x0101, 0x2468};
    ASSERT_NE(site, defaultScrambleKey());
    {
        TIniMemo settings(client.fixture().settingsFile());
        settings.WriteInteger(QLatin1String(ScrambleSection), QLatin1String(ScrambleStartKey), site.start);
        settings.WriteInteger(QLatin1String(ScrambleSection), QLatin1String(ScrambleMultiplierKey), site.multiplier);
        settings.WriteInteger(QLatin1String(ScrambleSection), QLatin1String(ScrambleAddendKey), site.addend);
        // The Status table may be edited by System users only.
        settings.WriteString(TQuorLookupCache::SettingsSection, QStringLiteral("status"),
                             ScrambleToHex(QStringLiteral("status=2"), site));
    }
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);

    QString shown;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& dialog) {
        if (auto* form = qobject_cast<TTablePropForm*>(&dialog)) {
            shown = form->AccessEdit->text();
        }
        return int(QDialog::Rejected);
    });
    ShowTableProperties(QStringLiteral("Status"));
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(shown, QStringLiteral("System"));
}

} // namespace
} // namespace kest::test
