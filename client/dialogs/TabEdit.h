#pragma once
// What the new-tab dialog gives: the tab's label and view title, where its
// records come from and its position. The main window's tab commands act
// on it.

#include <QString>

struct TTabEdit {
    QString Label;
    QString Description;        // the view's title
    int SourceKind = 0;         // 0 a record set, 1 the current tab (new tabs), 2 a list file
    int RecordSetIndex = 3;     // with SourceKind 0
    QString ListFileName;       // with SourceKind 2
    int PositionIndex = 0;      // entry of the position list: 0 the front, k after the k-th other tab
};

