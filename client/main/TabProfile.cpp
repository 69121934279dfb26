/*
 * Moves the window's tabs between the tab list and their stored form, which is either an ini file
 * or text in the user's People record. Loading picks a source by profile type, falls back to the
 * default file and ends with a single made-up tab. Saving builds a whole new ini text first and
 * then stores it in one step. An empty file name stands for the private profile throughout, and
 * the login record's ProfileType and TabsChanged are shared with the rest of the program.
 */
#include "client/main/TabProfile.h"

#include "client/app/StartupConfig.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorTabList.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QFileInfo>

namespace {

const QString LoadCaption = QStringLiteral("Cannot Load Tab Settings");
const QString SaveCaption = QStringLiteral("Cannot Save Tab Settings");

// An empty name stays empty, so it keeps its meaning of no file when names are compared.
QString normalised(const QString& file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

QString privateProfileName()
{
    return QStringLiteral("the private tab settings of ") + programState().LoginInfo.UserID;
}

} // namespace

const QString TTabProfile::MyWorkLabel = QStringLiteral("My Work");

TTabProfile::TTabProfile(TQuorTabList& Tabs, TTable* People) : tabs_(Tabs), people_(People) {}

// Matches the first People field with the user ID, ignoring letter case, and requires Inactive to
// be 0. Success leaves the table on that record, and callers then read or edit its fields
// directly.
bool TTabProfile::findUser()
{
    if (people_ == nullptr || !people_->Active() || people_->FindField(fld_Inactive) == nullptr) {
        return false;
    }
    return people_->Locate(people_->Fields(0)->FieldName() + u';' + fld_Inactive,
                           QVariantList{programState().LoginInfo.UserID, 0}, loCaseInsensitive);
}

void TTabProfile::LoadTabSettings()
{
    tabs_.Clear();
    const QString defaultFile = normalised(clientState().DefaultTabFile);
    QString file;
    if (programState().LoginInfo.ProfileType == 3) {
        file = programState().LoginInfo.ProfileFile.isEmpty() ? defaultFile
                                                              : normalised(programState().LoginInfo.ProfileFile);
    } else if (programState().LoginInfo.ProfileType != 2) {
        // Type 2 gets no file here; the empty name sends ReadTabSettings to the private profile.
        file = defaultFile;
    }
    bool read = ReadTabSettings(file);
    // The comparison keeps a default file that has just failed from being tried, and reported, a
    // second time. After a private profile the name is empty, so the default file still gets its
    // turn.
    if (!read && file != defaultFile && !defaultFile.isEmpty()) {
        read = ReadTabSettings(defaultFile);
    }
    if (!read) {
        makeMyWork();
    }
}

void TTabProfile::makeMyWork()
{
    // A failed read may have left tabs behind, and the made-up tab must be the only one.
    tabs_.Clear();
    // An empty view of the work requests, so that the tab opens like any other.
    TFilterTable& view = tabs_.AddTab(MyWorkLabel, 0);
    view.SetDatabaseName(LogDatabaseName);
    view.SetTableName(tblLog);
    view.SetTitle(MyWorkLabel);
}

bool TTabProfile::ReadTabSettings(const QString& FileName)
{
    const bool found = findUser();
    QString file = FileName;
    QString privateText;
    // Only type 2 reads the private text. An unknown user is treated like an empty private
    // profile, since both give no text.
    if (file.isEmpty() && programState().LoginInfo.ProfileType == 2) {
        privateText = found ? people_->FieldByName(fld_Profile_Info)->AsString() : QString();
        if (privateText.isEmpty()) {
            // Nothing saved privately yet: the user's own or the site's
            // tabs, offered for saving into the private profile.
            file = programState().LoginInfo.ProfileFile.isEmpty() ? clientState().DefaultTabFile
                                                                  : programState().LoginInfo.ProfileFile;
            programState().LoginInfo.TabsChanged = true;
        }
    }
    TIniMemo document(file);
    if (file.isEmpty()) {
        // Nothing is left to read: either no file is named for another type, or the private text
        // and both fallback files are empty. No box is shown, and the caller moves on to its next
        // source.
        if (programState().LoginInfo.ProfileType != 2 || privateText.isEmpty()) {
            return false;
        }
        document.SetText(privateText);
    } else if (!QFileInfo(file).isFile()) {
        ShowMsgBox(LoadCaption, QStringLiteral("Cannot find tab settings file. \r\rCannot find: ") + file, mtWarning, 0,
                   mbOK);
        return false;
    }
    try {
        tabs_.ReadTabs(document);
    } catch (const Exception& e) {
        // An empty file name here means the text came from the People record, so the box names the
        // private profile instead of a path.
        ShowMsgBox(LoadCaption,
                   QStringLiteral("Corrupt tab settings file. \r\rCannot read: ") +
                       (file.isEmpty() ? privateProfileName() : file) + QStringLiteral("\r\r") + e.Message,
                   mtWarning, 0, mbOK);
        return false;
    }
    return true;
}

void TTabProfile::EraseTabViews(TIniMemo& Document)
{
    // The count is read before the section holding it is erased. Where no count is stored, the
    // number of sections serves as the upper limit.
    const int count =
        Document.ReadCount(QStringLiteral("Tabs"), QStringLiteral("Count"), int(Document.SectionNames().size()));
    TFilterTable eraser;
    for (int i = 0; i < count; ++i) {
        eraser.EraseFromIni(Document, TQuorTabList::TabKey(i));
    }
    Document.EraseSection(QStringLiteral("Tabs"));
}

bool TTabProfile::writePrivate()
{
    if (!findUser()) {
        ShowMsgBox(SaveCaption, QStringLiteral("The user is not found: ") + programState().LoginInfo.UserID + u'.',
                   mtError, 0, mbOK);
        return false;
    }
    TIniMemo document;
    // Starting from the stored text keeps whatever else the profile holds; only the tab views and
    // the tab section are replaced.
    document.SetText(people_->FieldByName(fld_Profile_Info)->AsString());
    // A profile that cannot even be erased is replaced whole.
    try {
        EraseTabViews(document);
    } catch (const Exception&) {
        document.SetText(QString());
    }
    // The new text is complete before the record goes into edit mode, so a failure here leaves the
    // record alone.
    tabs_.WriteTabs(QString(), document);
    people_->Edit();
    try {
        people_->FieldByName(fld_Profile_Info)->SetAsString(document.Text());
        SetFieldBits(*people_->FieldByName(fld_Profile_Type), 2, 15);
        people_->Post();
    } catch (...) {
        // The record must not stay in edit mode after a failed post. The exception goes on to
        // WriteTabSettings, which reports it.
        people_->Cancel();
        throw;
    }
    return true;
}

bool TTabProfile::WriteTabSettings(const QString& FileName, bool ClearModified)
{
    QString file = FileName;
    // Type 1 counts as private too, which keeps a user's changes out of the site's file.
    const bool toPrivate =
        file.isEmpty() && (programState().LoginInfo.ProfileType == 1 || programState().LoginInfo.ProfileType == 2);
    if (file.isEmpty() && !toPrivate) {
        file = programState().LoginInfo.ProfileFile;
        if (file.isEmpty()) {
            return false;
        }
    }
    bool saved = false;
    try {
        if (toPrivate) {
            saved = writePrivate();
            // The type changes only after the post succeeded; a user who was not found keeps the
            // old type.
            if (saved) {
                // The site's default file is never written for one user.
                programState().LoginInfo.ProfileType = 2;
            }
        } else {
            TIniMemo document;
            document.SetText(QString());   // a new document, not one kept in a field
            tabs_.WriteTabs(file, document);
            // The text is built in memory first, so an error in WriteTabs cannot touch the file on
            // disk.
            kest::writeFileAtomically(file, (document.Text() + QStringLiteral("\r\n")).toUtf8());
            saved = true;
        }
    } catch (const Exception& e) {
        ShowMsgBox(SaveCaption,
                   QStringLiteral("Cannot save tab settings to file: \r") + (toPrivate ? privateProfileName() : file) +
                       QStringLiteral("\r\r") + e.Message,
                   mtError, 0, mbOK);
        return false;
    }
    // Without ClearModified the marks stay, and TabsNeedSaving goes on reporting changes after the
    // save.
    if (saved && ClearModified) {
        programState().LoginInfo.TabsChanged = false;
        tabs_.ClearViewChanged();
    }
    return saved;
}

bool TTabProfile::TabsNeedSaving() const
{
    return programState().LoginInfo.TabsChanged || tabs_.AnyViewChanged();
}
