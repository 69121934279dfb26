/*
 * Draws a column of equal buttons by hand and turns mouse events into clicks. The layout is never
 * stored: the number of buttons and their rectangles are worked out from the current height, font,
 * gap and border whenever they are needed, so painting and hit testing agree. The mouse handlers
 * keep two states, the hot button and the pressed one, and ask for a repaint of just the buttons
 * whose look changes. A click is reported when the left button is released over the button it was
 * pressed on.
 */
#include "controls/tabs/IndexTabs.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

namespace {

// The "123" button plus one button for each of the 26 letters.
constexpr int maxButtons = 27;

// The first letter of every group, for 2 to 25 letter buttons: the groups
// are chosen so that letters many names start with get buttons of their own.
const char* const groupStarts[] = {
    "AM", "AJS", "AHNT", "AGMRU", "AEINRU", "AEIMPTW", "ADGJMPTW", "ADGIKMPTW", "ADGIKMPRTW", "ACEGIKMPRTW",
    "ACEGIKMPRTWY", "ACEGIKMPRTUWY", "ACEGIKMNPRSUWY", "ACDEGIKMNPRSUWY", "ACDEGIKMNPRSTUWY",
    "ACDEGIKMNOPRSTUWY", "ABCDEGIKMNOPRSTUWY", "ABCDEGIKLMNOPRSTUWY", "ABCDEGHIKLMNOPRSTUWY",
    "ABCDEFGHIKLMNOPRSTUWY", "ABCDEFGHIJKLMNOPRSTUWY", "ABCDEFGHIJKLMNOPRSTUVWY", "ABCDEFGHIJKLMNOPRSTUVWYZ",
    "ABCDEFGHIJKLMNOPRSTUVWXYZ",
};

int clamp16(int value)
{
    return std::clamp(value, 0, 16);
}

} // namespace

TIndexTabs::TIndexTabs(QWidget* Parent) : QWidget(Parent), hotTrackColor_(Qt::blue)
{
    resize(35, 100);
    // Without tracking, move events arrive only while a mouse button is held, and the hot button
    // could not follow the pointer.
    setMouseTracking(true);
    // Qt then no longer clears the background, so paintEvent has to fill the whole widget before
    // it draws the buttons.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TIndexTabs::SetButtonGap(int Value)
{
    // Clamping comes before the comparison, so asking for 20 when the gap is already 16 causes no
    // repaint.
    Value = clamp16(Value);
    if (Value != gap_) {
        gap_ = Value;
        repaint();
    }
}

void TIndexTabs::SetBorderWidth(int Value)
{
    Value = clamp16(Value);
    if (Value != border_) {
        border_ = Value;
        repaint();
    }
}

void TIndexTabs::SetUpperCase(bool Value)
{
    if (Value != upperCase_) {
        upperCase_ = Value;
        repaint();
    }
}

void TIndexTabs::SetFlat(bool Value)
{
    flat_ = Value;
}

void TIndexTabs::SetHotTrack(bool Value)
{
    hotTrack_ = Value;
}

void TIndexTabs::SetHotTrackColor(const QColor& Value)
{
    hotTrackColor_ = Value;
}

QStringList TIndexTabs::LetterGroups(int K)
{
    QStringList groups;
    if (K == 1) {
        groups.append(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    } else if (K == 26) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            groups.append(QString(QLatin1Char(c)));
        }
    } else if (K >= 2 && K <= 25) {
        // Entry K - 2 holds exactly K letters in rising order, starting with A. A group runs up to
        // the letter before the next start: for K = 3, "AJS" gives A to I, J to R and S to Z. The
        // character after Z closes the last group.
        const QString starts = QString::fromLatin1(groupStarts[K - 2]);
        for (int i = 0; i < starts.size(); ++i) {
            const char first = starts.at(i).toLatin1();
            const char next = i + 1 < starts.size() ? starts.at(i + 1).toLatin1() : char('Z' + 1);
            QString group;
            for (char c = first; c < next; ++c) {
                group.append(QLatin1Char(c));
            }
            groups.append(group);
        }
    }
    return groups;
}

int TIndexTabs::ButtonsFitting(int ClientHeight, int Gap, int Border, int ButtonHeight)
{
    const int step = Gap + ButtonHeight;
    // n buttons have n - 1 gaps between them, hence the one extra Gap above the division. A height
    // of 100 with gap 2, border 0 and buttons of 14 gives 102 / 16 = 6, which take 94 pixels. The
    // lower limit of 2 holds even when two buttons are taller than the column.
    const int n = step > 0 ? (ClientHeight + Gap - 2 * Border) / step : maxButtons;
    return std::clamp(n, 2, maxButtons);
}

QString TIndexTabs::GetButtonCaption(int Index, int LetterButtons) const
{
    QString caption;
    if (Index == 0) {
        caption = QStringLiteral("123");
    } else {
        const QStringList groups = LetterGroups(LetterButtons);
        // Letter buttons count from 1 because 0 is "123"; an index past the last group gets an
        // empty caption. Index must not be negative.
        if (Index > groups.size()) {
            return {};
        }
        caption = groups.at(Index - 1);
        if (!upperCase_) {
            caption = caption.toLower();
        }
        // Measured after the change of case, since small letters and capitals differ in width. One
        // or two letters are never shortened, as the dash form has three characters; "jklmnopqr"
        // becomes "j-r". The single A to Z group is shortened at any width.
        const bool tooWide = fontMetrics().horizontalAdvance(caption) > width() - 2;
        if (LetterButtons == 1 || (caption.size() > 2 && tooWide)) {
            caption = caption.left(1) + u'-' + caption.right(1);
        }
    }
    return caption;
}

int TIndexTabs::ButtonHeight() const
{
    return fontMetrics().boundingRect(QStringLiteral("w")).height() + 4;
}

int TIndexTabs::ShownButtons() const
{
    return ButtonsFitting(height(), gap_, border_, ButtonHeight());
}

QRect TIndexTabs::ButtonRect(int Index) const
{
    const int h = ButtonHeight();
    // With a height of 14, gap 2 and border 3, button 2 starts at 2 * 16 + 3 = 35. A column
    // narrower than its two borders gets a width of 0, not a negative one.
    return {border_, Index * (h + gap_) + border_, std::max(0, width() - 2 * border_), h};
}

int TIndexTabs::ButtonAt(const QPoint& Pos) const
{
    const int n = ShownButtons();
    for (int i = 0; i < n; ++i) {
        if (ButtonRect(i).contains(Pos)) {
            return i;
        }
    }
    // Reached for points in the gaps, in the border or below the last button.
    return -1;
}

void TIndexTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setFont(font());
    const int n = ShownButtons();
    for (int i = 0; i < n; ++i) {
        // A button held down looks raised again while the pointer is off it, though it remains the
        // pressed one.
        DrawButton(painter, i, i == pressed_ && pressedShown_);
    }
}

void TIndexTabs::DrawButton(QPainter& Painter, int Index, bool Pressed)
{
    const QRect r = ButtonRect(Index);
    const bool hot = Index == hot_;
    if (!flat_ || hot || Pressed) {
        qDrawShadePanel(&Painter, r, palette(), Pressed, 1);
    }
    QRect text = r.adjusted(1, 1, -1, -1);
    if (Pressed) {
        text.translate(1, 1);
    }
    Painter.setPen(hotTrack_ && hot ? hotTrackColor_ : palette().color(foregroundRole()));
    // One less than the buttons shown, because the "123" button has no letters. The click handler
    // uses the same count, so it reports the caption that was drawn.
    Painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     GetButtonCaption(Index, ShownButtons() - 1));
}

void TIndexTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int button = ButtonAt(event->position().toPoint());
    if (button >= 0) {
        pressed_ = button;
        tracking_ = true;
        pressedShown_ = true;
        update(ButtonRect(button));
    }
}

void TIndexTabs::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int button = ButtonAt(pos);
    if ((flat_ || hotTrack_) && button != hot_) {
        // The old hot button is repainted as well as the new one; otherwise its edge or colour
        // would stay behind.
        if (hot_ >= 0) {
            update(ButtonRect(hot_));
        }
        hot_ = button;
        if (hot_ >= 0) {
            update(ButtonRect(hot_));
        }
    }
    if (tracking_ && pressed_ >= 0) {
        const bool over = ButtonRect(pressed_).contains(pos);
        if (over != pressedShown_) {
            pressedShown_ = over;
            update(ButtonRect(pressed_));
        }
    }
}

void TIndexTabs::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        return;
    }
    const int button = pressed_;
    const bool over = ButtonRect(button).contains(event->position().toPoint());
    // The press is cleared before the callback runs, so a handler that opens a window or repaints
    // finds the column at rest. The index is kept in a local for the callback.
    pressed_ = -1;
    tracking_ = false;
    pressedShown_ = false;
    update(ButtonRect(button));
    if (over && OnButtonClick) {
        OnButtonClick(this, button, GetButtonCaption(button, ShownButtons() - 1));
    }
}

void TIndexTabs::leaveEvent(QEvent*)
{
    if (hot_ >= 0) {
        // The repaint is asked for while hot_ still names the button; after the reset its
        // rectangle could not be found.
        update(ButtonRect(hot_));
        hot_ = -1;
    }
}
