#pragma once
// Pictures of the detail window with each of its menus open.

#include <QString>

class PictureBook;

// The detail window on request 5 with one menu of its bar open at a time:
// Name + "-file", "-edit", "-view", "-format", "-record", "-tools",
// "-admin" and "-help"; the File menu's "Sen&d To" also opened as
// Name + "-send".
void detailMenus(PictureBook& Book, const QString& Name);
