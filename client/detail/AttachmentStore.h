#pragma once
// The attachments of a work request in the table LogAtt: listing, adding
// (a link to a file, or a copy of its content), opening and deleting,
// with the boxes that tell the user why something did not happen. The
// detail window's Attachments page calls these; no widgets here.

#include <QList>
#include <QString>

class TAttachmentStore {
public:
    struct TItem {
        int AttachID = 0;
        QString Name;    // the path as chosen
        int Type = 0;    // 0 linked, 1 copied
        QString Caption; // ItemCaption
    };

    // File name + " " + ("Copied from: " for a non-zero type, else
    // "Linked to: ") + the stored path.
    static QString ItemCaption(const QString& Name, int Type);
    // The request's attachments by number.
    static QList<TItem> Load(int RequestID);
    // How many attachments the request has.
    static int Count(int RequestID);
    // The request's highest attachment number + 1 (1 for its first).
    static int NextAttachID(int RequestID);

    // Adds an attachment row for Path (Link: a link, else a copy of the
    // file's content) with its change row. A file too large or unreadable
    // for a copy is refused with a box (false); a failing write passes on.
    static bool Add(int RequestID, const QString& Path, bool Link);
    // Opens the attachment with the desktop's program for it: a copy is
    // written out first, a link must still find its file. Program files
    // are never opened. False (after a box) when nothing was opened.
    static bool Open(int RequestID, int AttachID);
    // Asks "Delete Attachment: <name>?"; Yes deletes the row with its
    // change row. False when nothing was deleted.
    static bool Delete(int RequestID, int AttachID);
};
