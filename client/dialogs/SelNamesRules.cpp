/*
 * Computes the dialog's entries, captions, widths and add decisions from plain values, with no
 * state and no widget, so a result depends on the arguments alone.
 */
#include "client/dialogs/SelNamesRules.h"

#include "data/tables/KestDB.h"

#include <QtMath>

QStringList TSelNamesRules::RoleFields()
{
    return {fld_AUTHOR, fld_CO_OWNER, fld_OWNER, fld_CLOSED_BY};
}

TSelNamesRules::Entry TSelNamesRules::RoleItem(const QString& Label)
{
    // There is one empty further column whether or not mail is shown. The placeholder image is not
    // refused, so the entry can be added.
    return {QStringLiteral("[$") + Label + QStringLiteral("]"), {QString()}, imgPlaceholder};
}

TSelNamesRules::Entry TSelNamesRules::PersonItem(const QString& UserID, const QString& Email,
                                                 const QString& FirstName, const QString& LastName, bool WithMail)
{
    const QString person = FirstName + QStringLiteral(" ") + LastName;
    if (WithMail) {
        return {UserID, {Email, person}, Email.isEmpty() ? imgNoMail : imgPerson};
    }
    // Without the mail column nobody is refused for a missing address.
    return {UserID, {person}, imgPerson};
}

QStringList TSelNamesRules::ColumnCaptions(bool WithMail)
{
    if (WithMail) {
        return {QStringLiteral("Name"), QStringLiteral("Mail Address"), QStringLiteral("Person")};
    }
    return {QStringLiteral("Name"), QStringLiteral("Person")};
}

QList<int> TSelNamesRules::ColumnWidths(int ClientWidth, int ColumnCount, int EntryCount, int VisibleRows,
                                        int ScrollBarWidth)
{
    const int first = qRound(ClientWidth * 0.45);
    int second = ClientWidth - first - 2;
    // With three columns the horizontal scroll bar takes about two rows.
    const int fitting = ColumnCount == 3 ? VisibleRows - 2 : VisibleRows;
    // An equal count already reserves the bar. For a width of 500, 3 columns, 20 entries, 12
    // visible rows and a 16 pixel bar, first is 225, second 273 and fitting 10, so second drops to
    // 257 and the widths are 225, 257 and 257. Together they exceed 500, hence the horizontal
    // scroll bar.
    if (EntryCount >= fitting) {
        second -= ScrollBarWidth;
    }
    QList<int> widths{first, second};
    if (ColumnCount == 3) {
        widths.append(second);
    }
    return widths;
}

bool TSelNamesRules::AddEnabled(bool Selected, int ImageIndex)
{
    return Selected && ImageIndex != imgNoMail;
}

QString TSelNamesRules::RefusalCaption()
{
    return QStringLiteral("Cannot Add User");
}

QString TSelNamesRules::RefusalText()
{
    return QStringLiteral("The user does not have an email address and cannot be added.");
}
