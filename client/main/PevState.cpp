/*
 * Answers questions about the main window from its flags and the caller's arguments, and changes
 * none of those flags. The tab and poll checks read the flags; the reread, caption and refresh
 * rules are static and depend only on what is passed in.
 */
#include "PevState.h"

#include "client/app/WindowMessages.h"

bool TPevState::CanChangeTab(bool WindowEnabled) const
{
    return TabEditing || (WindowEnabled && !TabsLocked);
}

TPevState::PollBlock TPevState::PollBlocked(bool WindowEnabled, bool ModalOpen) const
{
    if (!WindowEnabled || ModalOpen) {
        return PollBlock::Modal;
    }
    if (Polling) {
        return PollBlock::Nested;
    }
    return PollBlock::None;
}

bool TPevState::RereadAfterPoll(bool ViewsChanged, bool SortOrFilter, const QDateTime& ChangeStamp,
                                const QDateTime& GridReadTime)
{
    if (ViewsChanged) {
        return true;
    }
    // A grid without a valid read time counts as never read, so a valid stamp is enough. Equal
    // times do not reread.
    return !SortOrFilter && ChangeStamp.isValid() && (!GridReadTime.isValid() || ChangeStamp > GridReadTime);
}

QString TPevState::WindowCaption(const QString& TabLabel, const QString& Product)
{
    QString text = TabLabel;
    // The cut comes before the trimming: " Open  - 5" becomes " Open " and then "Open".
    const int dash = text.indexOf(QStringLiteral(" - "));
    if (dash >= 0) {
        text = text.left(dash);
    }
    if (text.startsWith(QLatin1Char(' '))) {
        text.remove(0, 1);
    }
    if (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text + QStringLiteral(" - ") + Product;
}

int TPevState::RefreshModeFor(int Code, bool UsesDueDate)
{
    switch (Code) {
    case anColumns:
    case anRules:
        return 3;
    case anSort:
    case anCrosstab:
    case anFilter:
        return 2;
    case anTargets:
        return UsesDueDate ? 2 : 3;
    default:
        return 0;
    }
}
