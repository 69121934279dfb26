#include "QuorNotifyList.h"

#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"

namespace {

const QString kNotifyTrace = QStringLiteral("Notify");

QString failureText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->Message;
    }
    return QString::fromUtf8(e.what());
}

} // namespace

TQuorNotifyList::TQuorNotifyList() = default;

TQuorNotifyList::~TQuorNotifyList() = default;

// 1. The rules that match the saved record, in rule order; none: done.
// 2. The editing user's address counts as mailed already.
// 3. Each matching rule's entries are resolved (OnAddAddress); an entry
//    whose user switched the rule off is skipped; an address goes to the
//    first rule that lists it only. Addresses compare without regard to
//    case, and blanks around an entry are not part of it.
// 4. A rule left without recipients is traced and skipped; the others go
//    to SendMail, in rule order.
// A rule whose entry cannot be resolved, or whose send fails, fails alone:
// it is listed in Failures, claims no address and the other rules go on.
void TQuorNotifyList::SendNotifications()
{
    if (CommonNotify == nullptr) {
        throw ELogicError(QStringLiteral("The notification list has no rules."));
    }
    Matches.clear();
    Failures.clear();
    CommonNotify->SetTable(Table);
    CommonNotify->FindMatches(Matches);
    if (Matches.isEmpty()) {
        return;
    }

    Addressed.clear();
    QString name = UserID;
    QString address = UserID;
    if (OnAddAddress) {
        OnAddAddress(name, address);
    }
    address = address.trimmed().toLower();
    if (!address.isEmpty()) {
        Addressed.append(address);
    }

    QList<TQuorNotify*> resolved;
    for (TQuorNotify* rule : std::as_const(Matches)) {
        rule->Recipients.clear();
        QStringList recipients;
        try {
            for (const QString& entry : rule->MailToList()) {
                name = entry.trimmed();
                address = name;
                if (OnAddAddress) {
                    OnAddAddress(name, address);
                }
                if (rule->Excluded.contains(name.trimmed().toLower())) {
                    continue;
                }
                address = address.trimmed().toLower();
                if (!address.isEmpty() && !Addressed.contains(address) && !recipients.contains(address)) {
                    recipients.append(address);
                }
            }
        } catch (const std::exception& e) {
            Failures.append({rule->Subject, failureText(e)});
            continue;
        }
        Addressed.append(recipients);
        rule->Recipients = recipients;
        resolved.append(rule);
    }

    for (TQuorNotify* rule : std::as_const(resolved)) {
        if (rule->Recipients.isEmpty()) {
            TraceLine(kNotifyTrace, QStringLiteral("Skipped - no recipients"));
        } else if (SendMail) {
            try {
                SendMail(*rule);
            } catch (const std::exception& e) {
                Failures.append({rule->Subject, failureText(e)});
            }
        }
    }
}
