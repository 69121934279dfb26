#pragma once
// The client's start-up configuration: where the server directory, the
// shared settings and the databases are, which mode the client runs in, and
// the database components made from them. InitSystemSettings fills these
// once, from inside the shell's creation; the log-in and the options dialog
// read the mail and template settings again through ReadMailInfo and
// ReadTemplateInfo. The client's folders and database components are
// members of the client's state (client/app/ClientState.h); what the data
// layer reads (the server directory, the SQL mode, the database folder and
// level, the settings documents) is the program state's
// (data/settings/ProgramState.h).

#include "client/app/ClientState.h"
#include <QString>
#include <memory>

class TDatabase;
class TIniMemo;
class TQuorSQLConnect;
class TableMapper;
struct MailInfoType;
struct TemplateInfoType;

// Configures the client; true when it may continue. Every fault it finds
// ends the program through the halt seam.
bool InitSystemSettings();
// Frees and makes the database components again.
void CreateDatabases();
// A standard-driver database named Name over Folder, or none (after the
// message) when the folder is missing.
std::unique_ptr<TDatabase> MakeDatabase(const QString& Name, const QString& Folder);
// The [Templates] and [Mail] sections of a settings document.
void ReadTemplateInfo(TIniMemo& Settings, TemplateInfoType& Info);
void ReadMailInfo(TIniMemo& Settings, MailInfoType& Info);
