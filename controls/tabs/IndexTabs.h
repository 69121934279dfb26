#pragma once
// A narrow column of index buttons beside a record list: "123", then the
// alphabet divided into as many groups as the column's height holds.
// Clicking a button reports its index and caption, so the owner can search
// its list for that letter.

#include <QColor>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>

class TIndexTabs : public QWidget {
    Q_OBJECT
public:
    explicit TIndexTabs(QWidget* Parent = nullptr);

    // Pixels between buttons, clamped to 0..16.
    int ButtonGap() const { return gap_; }
    void SetButtonGap(int Value);
    // Margin on all sides, clamped to 0..16.
    int BorderWidth() const { return border_; }
    void SetBorderWidth(int Value);
    // Captions in capitals, else in small letters.
    bool UpperCase() const { return upperCase_; }
    void SetUpperCase(bool Value);
    // Edges only under the mouse.
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    // Caption of the button under the mouse in HotTrackColor.
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool Value);
    QColor HotTrackColor() const { return hotTrackColor_; }
    void SetHotTrackColor(const QColor& Value);

    // The caption of button Index when LetterButtons letter buttons are
    // shown; a group too wide for the column reads first letter, "-", last.
    QString GetButtonCaption(int Index, int LetterButtons) const;

    // Layout at the current size: buttons shown (2 to 27), their height and
    // rectangles; the button under the mouse (-1: none).
    int ShownButtons() const;
    int ButtonHeight() const;
    QRect ButtonRect(int Index) const;
    int HotButton() const { return hot_; }

    // Sender = this control, Index from 0, ButtonCaption as drawn.
    std::function<void(QWidget* Sender, int Index, const QString& ButtonCaption)> OnButtonClick;

    // The letters of each of K letter buttons, in order ("ABC", "DEF"...);
    // empty for K outside 1..26.
    static QStringList LetterGroups(int K);
    // Buttons that fit a column: at least 2, at most 27.
    static int ButtonsFitting(int ClientHeight, int Gap, int Border, int ButtonHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int ButtonAt(const QPoint& Pos) const;
    void DrawButton(class QPainter& Painter, int Index, bool Pressed);

    int gap_ = 2;
    int border_ = 0;
    bool upperCase_ = false;
    bool flat_ = false;
    bool hotTrack_ = false;
    QColor hotTrackColor_;
    int pressed_ = -1;
    bool tracking_ = false;
    bool pressedShown_ = false;
    int hot_ = -1;
};
