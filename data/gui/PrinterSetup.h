#pragma once
// The program's printer and its set-up dialog.

class QPrinter;

// The printer every window prints with, made on first use: the system's
// default printer, or, when the system has none, a PDF writer, so that
// printing and its set-up never fail for want of a printer. Lives until the
// program ends.
QPrinter& Printer();

// The page set-up dialog for Printer(), with the orientation Portrait
// (true) or landscape first; Portrait := the orientation the printer has
// afterwards. Always true. Raises Exception when the system's printers
// refuse the orientation.
[[nodiscard]] bool ExecutePrinterSetup(bool& Portrait);
