#pragma once
// The trace window: diagnostic lines while the client runs with "/Trace".
// While it exists it receives every TraceLine.

#include "data/gui/GuiState.h"
#include <QWidget>

class QFrame;
class QPlainTextEdit;

class TTraceForm : public QWidget {
    Q_OBJECT
public:
    explicit TTraceForm(QWidget* parent = nullptr);
    ~TTraceForm() override;

    QFrame* Panel1 = nullptr;
    QPlainTextEdit* Memo = nullptr;

    // Appends one line and paints it at once, so lines written just before a
    // long operation or a crash are visible.
    void AddLine(const QString& line);

    // Tab stops of the memo, in pixels (87 and 150 dialog units).
    QList<qreal> TabStops() const;

private:
    void FormCreate();
};
