#pragma once
// The mail windows for the picture script.

#include <QWidget>
#include <memory>

// The "Mail Message" window with a prepared message, CC row shown.
std::unique_ptr<QWidget> MailMessageWindow();
