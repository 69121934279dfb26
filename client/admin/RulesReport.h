#pragma once
// The rules editor's Report command: a view of one table's rules, sorted by
// field, handed to the report window that the program installs at start.

#include <QString>
#include <memory>

class TFilterTable;
class TSpeedBtn;
class TTable;

// A read-only view over a copy of Rules (no index) that holds only the
// rules of TableName, sorted by table and field name, shows every column
// after the table name (memos, such as the usage notes, stay hidden) under
// labels made from the field names, and is titled "Rules for " + FieldsCaption.
// Open on return; null when it could not be opened (reported by then).
std::unique_ptr<TFilterTable> MakeRulesReportView(TTable& Rules, const QString& TableName,
                                                  const QString& FieldsCaption);

// Whether a report window can be opened (the program installed one).
bool RulesReportAvailable();

// Opens the report designer on the rules of TableName; Button is held down
// meanwhile. False when no report window is installed or the view could
// not be opened.
bool ShowRulesReport(TTable& Rules, const QString& TableName, const QString& FieldsCaption, TSpeedBtn* Button);
