#pragma once
// The user options dialog (each page) and the notification editor for the
// picture script.

class PictureBook;
class TFilterTable;

// Needs the log-in; LogTable: the work-request table the rules test.
void TakeOptionsPictures(PictureBook& Book, TFilterTable& LogTable);
