#pragma once
// What the list, crosstab and chart windows set up alike: the window's own
// work-request tables with the utilities that read through them, and the
// crosstab a new window starts with.

#include <memory>

class QObject;
class TCrosstab;
class TMyAppUtils;
class TTable;

// Makes TabLog and TabRelate (the work-request and relation tables) and the
// utilities over them, registered as Form's own.
std::unique_ptr<TMyAppUtils> NewWindowUtils(QObject* Form, std::unique_ptr<TTable>& TabLog,
                                            std::unique_ptr<TTable>& TabRelate);

// Owners down, priorities across, with a totals column; empty values shown
// as "Blank"; lookup caches found through the work-request utilities.
void SetNewWindowCrosstab(TCrosstab& Crosstab);
