/*
 * Keeps a copy of the notification rules as they were loaded and uses it to decide what the
 * options page allows, whether it has changed and what gets stored. Load has to come first:
 * Changed compares against the switches it records, and Merge needs its rules to tell which side
 * altered what. On saving, SaveShared reads the stored rules again, merges and writes them within
 * one WriteAll call, while SaveUserChoices writes a person's own choices to a separate document.
 * Rules are matched by ID and compared by the text that RuleText gives them.
 */
#include "NotifPageState.h"

#include "data/settings/IniMemo.h"
#include "data/routines/QuorNotify.h"
#include "platform/sys/Exceptions.h"

#include <QHash>
#include <QtMath>
#include <algorithm>

namespace {

const QString kNotify = QStringLiteral("Notify");

std::unique_ptr<TQuorNotify> copyOf(const TQuorNotify& Rule)
{
    auto copy = std::make_unique<TQuorNotify>();
    copy->Assign(Rule);
    return copy;
}

// The map borrows its pointers, so it must not outlive Rules. If an ID occurs twice, the last rule
// wins.
QHash<QString, const TQuorNotify*> byID(const TNotifyRules& Rules)
{
    QHash<QString, const TQuorNotify*> map;
    for (const auto& rule : Rules) {
        map.insert(rule->ID, rule.get());
    }
    return map;
}

} // namespace

// Defined here, where TQuorNotify is complete, because destroying base_ deletes the rules and the
// header only forward-declares their class.
TNotifPageState::TNotifPageState() = default;
TNotifPageState::~TNotifPageState() = default;

void TNotifPageState::Load(const TQuorNotifications& Rules)
{
    base_.clear();
    for (int i = 0; i < Rules.GetCount(); ++i) {
        base_.push_back(copyOf(*Rules.GetItem(i)));
    }
    SendBox = loadedSend_ = Rules.SendEnabled;
    ReceiveBox = loadedActive_ = Rules.Active;
    ListModified = false;
    RulesEdited = false;
}

TNotifPageState::Buttons TNotifPageState::Enabling(int Selected, int Count) const
{
    Buttons b;
    b.SendBox = CanSetDefaults;
    // On the right-hand side SendBox and ReceiveBox are the switches' current values, so turning
    // sending off disables the receive switch and the whole list.
    b.ReceiveBox = SendBox;
    b.ListEditable = SendBox && ReceiveBox;
    b.New = b.ListEditable && CanSetDefaults;
    b.Modify = Selected >= 0 && Selected < Count && b.ListEditable;
    // Without CanSetDefaults a rule can still be opened with Modify, but not removed or moved.
    // With Count 3 and Selected 0, MoveUp is false and MoveDown true.
    b.Remove = b.Modify && CanSetDefaults;
    b.MoveUp = b.Remove && Selected > 0;
    b.MoveDown = b.Remove && Selected < Count - 1;
    return b;
}

bool TNotifPageState::Changed() const
{
    // RulesEdited is not looked at, so an edit of a shared rule has to set ListModified as well. A
    // switch flipped and flipped back counts as unchanged.
    return ListModified || ReceiveBox != loadedActive_ || SendBox != loadedSend_;
}

bool TNotifPageState::HasOwnChoices(bool Active, const QList<bool>& Enabled)
{
    return !Active || Enabled.contains(false);
}

QString TNotifPageState::ConflictText(const QString& Subject)
{
    return QStringLiteral("The notification rule \"") + Subject +
           QStringLiteral("\" was changed by another user since these rules were read.\n\n"
                          "Close this dialog with Cancel and open it again to see the rules as they are now.");
}

QString TNotifPageState::RuleText(const TQuorNotify& Rule)
{
    TIniMemo doc;
    doc.SetText(QString());
    Rule.SaveToIni(doc, QStringLiteral("Rule"));
    return doc.Text();
}

TNotifyRules TNotifPageState::Merge(const TNotifyRules& Mine, const TNotifyRules& Theirs) const
{
    const auto base = byID(base_);
    const auto theirs = byID(Theirs);
    const auto mine = byID(Mine);
    TNotifyRules result;
    for (const auto& m : Mine) {
        const TQuorNotify* b = base.value(m->ID);
        if (b == nullptr) {
            result.push_back(copyOf(*m));   // new here
            continue;
        }
        const QString mineText = RuleText(*m);
        const QString baseText = RuleText(*b);
        const TQuorNotify* t = theirs.value(m->ID);
        if (t == nullptr) {
            // Removed there: gone, unless it was also changed here.
            if (mineText != baseText) {
                throw Exception(ConflictText(m->Subject));
            }
            continue;
        }
        const QString theirText = RuleText(*t);
        const bool mineChanged = mineText != baseText;
        // The same edit on both sides is no conflict: with base "A", mine "B" and theirs "B" the
        // rule passes, while theirs "C" throws.
        if (mineChanged && theirText != baseText && theirText != mineText) {
            throw Exception(ConflictText(m->Subject));
        }
        // A rule not changed here takes their text, so their edit survives, but the check mark is
        // this page's either way.
        auto kept = copyOf(mineChanged ? *m : *t);
        kept->Enabled = m->Enabled;
        result.push_back(std::move(kept));
    }
    // What remains was added there or removed here. Additions go to the end, after the page's own
    // order; a rule removed here and unchanged there meets neither branch and so stays out.
    for (const auto& t : Theirs) {
        if (mine.contains(t->ID)) {
            continue;
        }
        const TQuorNotify* b = base.value(t->ID);
        if (b == nullptr) {
            result.push_back(copyOf(*t));   // new there
        } else if (RuleText(*t) != RuleText(*b)) {
            // Removed here but changed there.
            throw Exception(ConflictText(t->Subject));
        }
    }
    return result;
}

void TNotifPageState::SaveShared(TIniMemo& System, const TNotifyRules& Items) const
{
    System.WriteAll([&] {
        if (CanSetDefaults && RulesEdited) {
            TQuorNotifications stored;
            // Read inside WriteAll so that the merge sees what is stored now, not at Load. A
            // conflict thrown by Merge leaves before SaveToIni is reached.
            stored.LoadFromIni(System);
            TNotifyRules theirs;
            for (int i = 0; i < stored.GetCount(); ++i) {
                theirs.push_back(copyOf(*stored.GetItem(i)));
            }
            TNotifyRules merged = Merge(Items, theirs);
            TQuorNotifications out;
            out.Active = true;
            // Only a switch flipped here overrides the stored one: loaded true, still true here
            // and now stored as false gives false.
            out.SendEnabled = SendBox != loadedSend_ ? SendBox : stored.SendEnabled;
            for (const auto& rule : merged) {
                out.Add()->Assign(*rule);
            }
            out.SaveToIni(System);
        } else if (CanSetDefaults && SendBox != loadedSend_) {
            System.WriteBool(kNotify, QStringLiteral("Enabled"), SendBox);
        }
        // Every client reads the rules and everyone's choices again, the
        // person's new choices among them.
        TQuorNotifications().BumpUpdated(System);
    });
}

void TNotifPageState::SaveUserChoices(TIniMemo& UserDoc, bool Active, const TNotifyRules& Items)
{
    TQuorNotifications choices;
    choices.Active = Active;
    for (const auto& rule : Items) {
        choices.Add()->Assign(*rule);
    }
    choices.SaveUserSettings(UserDoc);
}

TNotifPageState::ColumnWidths TNotifPageState::SizeColumns(int ClientWidth, int ScrollBarWidth, int Items,
                                                           int VisibleRows)
{
    ColumnWidths w;
    w.Subject = qRound(ClientWidth * 0.4);
    // With ClientWidth 500, ScrollBarWidth 17 and 10 items in 8 visible rows, Subject is 200 and
    // Condition 500 - 200 - 2 - 17 = 281.
    w.Condition = ClientWidth - w.Subject - 2 - (Items > VisibleRows ? ScrollBarWidth : 0);
    // A very narrow list would go negative: width 1 gives Subject 0 and Condition -1, raised to 0.
    w.Condition = std::max(w.Condition, 0);
    return w;
}
