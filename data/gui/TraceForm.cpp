/*
 * Builds a window around a read-only, unwrapped text area and registers it as the receiver of
 * trace lines. The constructor creates the widgets, sets the tab stops, then installs the
 * callbacks; the destructor removes them before the widgets go.
 */
#include "TraceForm.h"

#include "data/services/MsgBox.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

namespace {
// A horizontal dialog unit is a quarter of the font's average character width.
qreal dialogUnitsToPixels(const QFont& font, int units)
{
    // With an average width of 8 pixels, 87 units give 8 * 87 / 4 = 174 pixels.
    return QFontMetricsF(font).averageCharWidth() * units / 4.0;
}
} // namespace

TTraceForm::TTraceForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TraceForm"));
    resize(630, 337);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    Memo = new QPlainTextEdit(Panel1);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(Memo);

    // Needs Memo to exist with its inherited font, because the tab stops are measured from that
    // font.
    FormCreate();
    // Both callbacks capture this, so they must not outlive the form.
    kest::setTraceSink([this](const QString& line) { AddLine(line); }, [this] { return isVisible(); });
}

TTraceForm::~TTraceForm()
{
    // From here on TraceLine does nothing.
    kest::setTraceSink({});
    // Another form may be registered by now; its pointer is left alone.
    if (guiState().TraceForm == this) {
        guiState().TraceForm = nullptr;
    }
}

void TTraceForm::FormCreate()
{
    // Changing a copy of the current option keeps its other settings.
    QTextOption option = Memo->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    tabs.append(QTextOption::Tab(dialogUnitsToPixels(Memo->font(), 87), QTextOption::LeftTab));
    tabs.append(QTextOption::Tab(dialogUnitsToPixels(Memo->font(), 150), QTextOption::LeftTab));
    option.setTabs(tabs);
    Memo->document()->setDefaultTextOption(option);
    setWindowTitle(QStringLiteral("Trace"));
    Memo->clear();
    move(0, 0);
}

QList<qreal> TTraceForm::TabStops() const
{
    QList<qreal> result;
    for (const QTextOption::Tab& tab : Memo->document()->defaultTextOption().tabs()) {
        result.append(tab.position);
    }
    return result;
}

void TTraceForm::AddLine(const QString& line)
{
    Memo->appendPlainText(line);
    // Unlike update(), repaint() does not wait for the event loop.
    Memo->repaint();
}
