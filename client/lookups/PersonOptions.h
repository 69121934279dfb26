#pragma once
// The user options dialog lives above the client library; the program
// installs it here so the lookup editor's People "Options..." button can
// open it for the selected person.

#include <QString>
#include <functional>

class TDataSet;

// Shows the options of UserID on People (positioned on that row and left in
// edit mode for the caller to post). True when the dialog was confirmed;
// TabProfileChanged tells that the logged-in user's tab profile changed.
using TPersonOptionsHandler =
    std::function<bool(TDataSet& People, const QString& UserID, bool& TabProfileChanged)>;
void SetPersonOptionsHandler(TPersonOptionsHandler Handler);
// The installed handler; empty until the program installs one.
const TPersonOptionsHandler& PersonOptionsHandler();
