#pragma once
// The decisions of the select-names dialog, apart from its widgets: the
// entries it lists, the width of its columns, when a name can be added and
// the refusal for a person without a mail address.

#include <QList>
#include <QString>
#include <QStringList>

class TSelNamesRules {
public:
    // Options of one dialog.
    static constexpr unsigned RolePlaceholders = 1;   // the four person-field placeholders come first
    static constexpr unsigned MailColumn = 2;         // a "Mail Address" column before the person

    // Images of the entries.
    enum Image { imgPlaceholder = 0, imgPerson = 1, imgNoMail = 2 };

    struct Entry {
        QString Text;          // column 1: the user ID or the placeholder
        QStringList Columns;   // the further columns
        int ImageIndex = imgPerson;
    };

    // The work-request person fields offered as placeholders, in list order.
    static QStringList RoleFields();
    // "[$" + Label + "]", an empty second column, image 0.
    static Entry RoleItem(const QString& Label);
    // One People record. With the mail column: image 2 when Email is empty,
    // columns Email and the full name; without it image 1 and the full name.
    static Entry PersonItem(const QString& UserID, const QString& Email, const QString& FirstName,
                            const QString& LastName, bool WithMail);
    // The column captions: "Name", then "Mail Address" and "Person", or "Person".
    static QStringList ColumnCaptions(bool WithMail);
    // The column widths for a list of ClientWidth pixels: column 1 takes 45 %,
    // column 2 the rest less 2 and less ScrollBarWidth when the entries do
    // not fit in VisibleRows; a third column is as wide as column 2.
    static QList<int> ColumnWidths(int ClientWidth, int ColumnCount, int EntryCount, int VisibleRows,
                                   int ScrollBarWidth);
    // Add is enabled for a selected entry that is not a person without mail.
    static bool AddEnabled(bool Selected, int ImageIndex);
    // Whether adding the entry is refused ("Cannot Add User").
    static bool Refused(int ImageIndex) { return ImageIndex == imgNoMail; }
    static QString RefusalCaption();
    static QString RefusalText();
};
