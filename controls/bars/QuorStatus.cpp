/*
 * Lays out the standard and auxiliary panels, shows messages and hints, and follows long
 * operations with a progress bar. Panels are created on first need, and ResizePanels gives the
 * message panel the width the others leave. ShowText chooses between the message panel and the
 * whole bar. For progress, BeginProgress starts a timer whose tick reveals the bar, SetProgress
 * moves it and EndProgress puts everything back; the wait cursor is held from begin to end.
 * Painting comes in through the base class's OnDrawPanel, which calls drawPanel.
 */
#include "QuorStatus.h"

#include "controls/bars/HintText.h"
#include "platform/ui/WinColors.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

const std::array<QString, 5> ModeNames = {QStringLiteral("View"), QStringLiteral("Edit"), QStringLiteral("New"),
                                    QStringLiteral("Working"), QStringLiteral("Refresh")};

TQuorStatus::TQuorStatus(QWidget* parent) : TSmartStatusBar(parent)
{
    setFixedHeight(20);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    setFont(f);
    // Without tracking, move events arrive only while a button is pressed, and the panel hints
    // would not follow the mouse.
    setMouseTracking(true);
    OnDrawPanel = [this](TSmartStatusBar&, TSmartStatusPanel& p, const QRect& r) { drawPanel(p, r); };
    OnResize = [this](TSmartStatusBar&) { ResizePanels(); };
}

TQuorStatus::~TQuorStatus()
{
    // The override cursor belongs to the whole application, so a bar destroyed in mid-progress
    // must give it back.
    if (cursorSaved_) {
        QApplication::restoreOverrideCursor();
    }
}

// A set messagePanel_ marks the four panels as made, so further calls return at once.
void TQuorStatus::ensureStandardPanels()
{
    if (messagePanel_ != nullptr) {
        return;
    }
    // Panels already in the list are reused by position.
    auto at = [this](int i) { return i < PanelCount() ? Panel(i) : AddPanel(); };
    messagePanel_ = at(0);
    messagePanel_->SetBevel(pbNone);
    messagePanel_->SetWidth(300);
    messagePanel_->SetAlignment(Qt::AlignLeft);
    infoPanel_ = at(1);
    infoPanel_->SetBevel(pbLowered);
    infoPanel_->SetWidth(155);
    infoPanel_->SetAlignment(Qt::AlignHCenter);
    modePanel_ = at(2);
    modePanel_->SetBevel(pbLowered);
    modePanel_->SetWidth(76);
    modePanel_->SetStyle(psOwnerDraw);
    modePanel_->SetAlignment(Qt::AlignHCenter);
    gripPanel_ = at(3);
    gripPanel_->SetBevel(pbNone);
    gripPanel_->SetWidth(20);
}

TSmartStatusPanel* TQuorStatus::GetMessagePanel()
{
    ensureStandardPanels();
    return messagePanel_;
}

TSmartStatusPanel* TQuorStatus::GetInfoPanel()
{
    ensureStandardPanels();
    return infoPanel_;
}

TSmartStatusPanel* TQuorStatus::GetModePanel()
{
    ensureStandardPanels();
    return modePanel_;
}

TSmartStatusPanel* TQuorStatus::GetGripPanel()
{
    ensureStandardPanels();
    return gripPanel_;
}

void TQuorStatus::SetOptions(TStatusFrameOptions Value)
{
    options_ = Value;
    ensureStandardPanels();
    for (int i = 0; i < 4; ++i) {
        // Bit i of the options stands for auxiliary panel i.
        const bool show = (Value & (1 << i)) != 0;
        if (show && auxPanels_[size_t(i)] == nullptr) {
            TSmartStatusPanel* p = 4 + i < PanelCount() ? Panel(4 + i) : AddPanel();
            p->SetBevel(pbLowered);
            p->SetAlignment(Qt::AlignHCenter);
            p->SetWidth(30);
            p->SetStyle(auxImages_[size_t(i)].isEmpty() ? psText : psOwnerDraw);
            // Each new panel goes directly behind the message panel, so they stand in reverse:
            // with all four shown the bar reads message, 3, 2, 1, 0, information, mode, grip.
            MovePanel(p->Index(), 1);
            auxPanels_[size_t(i)] = p;
        } else if (!show && auxPanels_[size_t(i)] != nullptr) {
            RemovePanel(auxPanels_[size_t(i)]);
            // RemovePanel destroys the panel, so the pointer must not outlive it.
            auxPanels_[size_t(i)] = nullptr;
        }
    }
    if (isVisible()) {
        ResizePanels();
    }
}

void TQuorStatus::SetPanelHint(int Index, const QString& Text)
{
    // Hints are kept by position in the bar; positions skipped so far get empty hints.
    while (panelHints_.size() < Index + 1) {
        panelHints_.append(QString());
    }
    panelHints_[Index] = Text;
    // The panel under the mouse tells its new state at once.
    if (Index == hoverPanel_) {
        setToolTip(QuorHintText(Text, controlChoices().LongHints));
    }
}

void TQuorStatus::SetAuxImages(int Index, const QList<QPixmap>& Images)
{
    // Index is the auxiliary index. Images given before the panel exists are kept, and SetOptions
    // picks the drawing style from them.
    auxImages_.at(size_t(Index)) = Images;
    if (auxPanels_[size_t(Index)] != nullptr && !Images.isEmpty()) {
        auxPanels_[size_t(Index)]->SetStyle(psOwnerDraw);
    }
}

// Position counts from the left of the bar. The message panel is 0 and four auxiliary panels fill
// 1 to 4, which is why five flags are enough; other positions read as not shown.
bool TQuorStatus::GetAuxImageShown(int Position) const
{
    return Position >= 0 && Position < int(auxImageShown_.size()) && auxImageShown_[size_t(Position)];
}

void TQuorStatus::SetAuxImageShown(int Position, bool Shown)
{
    if (Position >= 0 && Position < int(auxImageShown_.size()) && auxImageShown_[size_t(Position)] != Shown) {
        auxImageShown_[size_t(Position)] = Shown;
        update();
    }
}

void TQuorStatus::SetMode(int Value)
{
    ensureStandardPanels();
    // Values outside 0 to 4 are ignored, so mode_ can index the names and colours without a check
    // when drawing.
    if (mode_ != Value && Value >= 0 && Value < 5) {
        mode_ = Value;
        update();
    }
}

void TQuorStatus::SetMenuHintMode(bool On)
{
    menuHintMode_ = On;
    showPanels(!On);
}

void TQuorStatus::showPanels(bool Show)
{
    SetSimplePanel(!Show);
}

// Leaves out the message and grip panels, which ResizePanels handles itself.
int TQuorStatus::GetPanelsWidth() const
{
    int w = (infoPanel_ ? infoPanel_->Width() : 0) + (modePanel_ ? modePanel_->Width() : 0);
    for (TSmartStatusPanel* p : auxPanels_) {
        if (p != nullptr) {
            w += p->Width();
        }
    }
    return w;
}

void TQuorStatus::ResizePanels()
{
    // The guard keeps a call made during the layout from starting another one.
    if (resizing_ || messagePanel_ == nullptr) {
        return;
    }
    resizing_ = true;
    try {
        const int gripWidth = std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, 18);
        gripPanel_->SetBevel(pbNone);
        gripPanel_->SetWidth(SizeGrip() ? gripWidth : 0);
        // In a bar 800 wide with a grip of 18, information 155, mode 76 and no auxiliary panels,
        // the message panel gets 551. A bar too narrow for the rest gives it 0 rather than a
        // negative width.
        messagePanel_->SetWidth(std::max(0, width() - gripPanel_->Width() - GetPanelsWidth()));
        showPanels(!menuHintMode_);
    } catch (...) {
        // A failed layout leaves the panels as they were; only the guard is released.
    }
    resizing_ = false;
}

void TQuorStatus::ShowText(const QString& Text)
{
    // A text that arrives while the mouse is over the bar is dropped; LastText does not record it
    // either.
    if (hoverPanel_ != -1) {
        return;
    }
    lastText_ = Text;
    ensureStandardPanels();
    bool fits = false;
    QString line = Text;
    // In menu-hint mode fits stays false, so the text always goes across the bar.
    if (!menuHintMode_) {
        line = Text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        const int available = messagePanel_->Width();
        const bool barShown = progressBar_ != nullptr && progressBar_->isVisible();
        const int textWidth = fontMetrics().horizontalAdvance(line);
        if (line.isEmpty()) {
            fits = !barShown || progressBar_->width() + 8 < available;
        } else if (barShown) {
            // The progress bar follows the text at a distance of 16 pixels.
            progressBar_->move(textWidth + 16, progressBar_->y());
            fits = textWidth + progressBar_->width() + progressBar_->x() + 12 < available;
        } else {
            fits = textWidth + 10 < available;
        }
    }
    if (fits) {
        showPanels(true);
        messagePanel_->SetText(line);
    } else {
        showPanels(false);
        SetSimpleText(Text);
    }
}

// Adds up widths until they pass X: with widths 300 and 30, x = 300 is already panel 1. Panels of
// width 0 are skipped, except that x = 0 always answers 0.
int TQuorStatus::PanelAt(int X) const
{
    if (X == 0 || PanelCount() == 0) {
        return 0;
    }
    int right = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        right += Panel(i)->Width();
        if (right > X) {
            return i;
        }
    }
    return PanelCount() - 1;
}

void TQuorStatus::mouseMoveEvent(QMouseEvent* event)
{
    const int p = PanelAt(event->position().toPoint().x());
    if (p != hoverPanel_) {
        hoverPanel_ = p;
        if (p < panelHints_.size()) {
            // A tool tip is replaced only if the bar has panel hints; without them, one set on the
            // whole bar is kept.
            setToolTip(QuorHintText(panelHints_[p], controlChoices().LongHints));
        } else if (!panelHints_.isEmpty()) {
            setToolTip(QString());
        }
    }
    TSmartStatusBar::mouseMoveEvent(event);
}

void TQuorStatus::leaveEvent(QEvent* event)
{
    // Lets ShowText work again, which ignores texts while a panel is hovered.
    hoverPanel_ = -1;
    if (!panelHints_.isEmpty()) {
        setToolTip(QString());
    }
    TSmartStatusBar::leaveEvent(event);
}

bool TQuorStatus::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!toolTip().isEmpty()) {
            // Shown just below the bar so that the tip does not cover it; returning true keeps the
            // default tool tip from appearing as well.
            QToolTip::showText(mapToGlobal(QPoint(help->pos().x() + 3, height() + 1)), toolTip(), this);
        }
        return true;
    }
    return TSmartStatusBar::event(event);
}

void TQuorStatus::BeginProgress(const QString& Text, int Max)
{
    percent_ = 0;
    lastPercent_ = 0;
    // Override cursors form a stack, so a second BeginProgress before EndProgress must not push
    // another one.
    if (!cursorSaved_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSaved_ = true;
    }
    if (progressTimer_ == nullptr) {
        progressTimer_ = new QTimer(this);
        connect(progressTimer_, &QTimer::timeout, this, [this] { progressTick(); });
    }
    if (progressBar_ == nullptr) {
        progressBar_ = new QProgressBar(this);
        progressBar_->hide();
        progressBar_->setTextVisible(false);
        progressBar_->setGeometry(0, (height() - 14) / 2 + 1, 160, 14);
    }
    // With Max 0 or less, the range and timer interval stay as they were.
    if (Max > 0) {
        progressBar_->setRange(0, Max);
        progressTimer_->setInterval(500);
    }
    progressBar_->setValue(progressBar_->minimum());
    progressTimer_->start();
    inProgress_ = true;
    progressCaption_ = Text;
    ShowText(Text);
}

// Runs once per operation, as it stops its own timer. Work that holds up the event loop lets this
// tick through only when SetProgress processes events.
void TQuorStatus::progressTick()
{
    if (!progressBar_->isVisible()) {
        progressBar_->show();
        // Shown again because the visible bar now needs room beside the text.
        ShowText(progressCaption_);
        QApplication::processEvents();
    }
    progressTimer_->stop();
}

void TQuorStatus::SetProgress(int Position)
{
    if (progressBar_ == nullptr) {
        return;
    }
    // At least 1, so the division below cannot fail; the 64-bit product keeps large positions from
    // overflowing.
    const int max = std::max(progressBar_->maximum(), 1);
    percent_ = int(qint64(Position) * 100 / max);
    // Acts only on reaching a multiple of 5 percent: with a maximum of 2000, position 100 moves
    // the bar, while 101 to 199 do not. This keeps repainting and event handling from slowing the
    // work.
    if (percent_ != lastPercent_ && percent_ % 5 == 0) {
        progressBar_->setValue(Position);
        if (OnProgressStep) {
            OnProgressStep(*this);
        }
        QApplication::processEvents();
    }
    lastPercent_ = percent_;
}

void TQuorStatus::EndProgress()
{
    inProgress_ = false;
    if (messagePanel_ != nullptr) {
        messagePanel_->SetText(QString());
    }
    if (progressBar_ != nullptr) {
        progressBar_->hide();
    }
    showPanels(true);
    if (progressTimer_ != nullptr) {
        // An operation that ends before the first tick thus never shows the bar.
        progressTimer_->stop();
    }
    if (cursorSaved_) {
        QApplication::restoreOverrideCursor();
        cursorSaved_ = false;
    }
}

void TQuorStatus::drawPanel(TSmartStatusPanel& Panel, const QRect& Rect)
{
    // The canvas is set only while the bar is painting.
    QPainter* painter = Canvas();
    if (painter == nullptr) {
        return;
    }
    if (&Panel == modePanel_) {
        painter->fillRect(Rect, kest::winColor(controlChoices().StatusModeColors[size_t(mode_)]));
        painter->setPen(Qt::black);
        painter->drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, ModeNames[size_t(mode_)]);
        painter->setPen(palette().color(QPalette::Light));
        painter->drawLine(Rect.right(), Rect.top(), Rect.right(), Rect.bottom());
        return;
    }
    painter->fillRect(Rect, palette().button());
    for (int i = 0; i < 4; ++i) {
        // The image is found by auxiliary index, but its flag by the panel's position in the bar.
        if (&Panel == auxPanels_[size_t(i)] && !auxImages_[size_t(i)].isEmpty() && GetAuxImageShown(Panel.Index())) {
            painter->drawPixmap(Rect.left() + 2, Rect.top() + 1, auxImages_[size_t(i)].first());
        }
    }
}
