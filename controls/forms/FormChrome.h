#pragma once
// The plain rules of the base window's chrome: its document caption and
// the size limits it gives the window system.

#include <QSize>
#include <QString>

struct FormInfoType;

// Name := FileName without folder and extension, or "Untitled" when empty;
// " " + Kind follows unless the name already holds Kind (case ignored);
// " - " + Title follows when Title is not empty.
QString DocumentCaption(const QString& Kind, const QString& FileName, const QString& Title);

// The smallest and largest size the window may be dragged to: each
// positive limit of Info, the system's own for the others.
QSize MinimumTrackSize(const FormInfoType& Info);
QSize MaximumTrackSize(const FormInfoType& Info);
