#pragma once
// The Qt tab bar under the owner-drawn tab controls: it keeps the tabs and
// their rectangles; sizes, drawing, selection and hints go to its control.

#include <QTabBar>

class TExtTabBase;

class TExtTabBar : public QTabBar {
    Q_OBJECT
public:
    TExtTabBar(TExtTabBase& Host, QWidget* Parent);
    // Lays the tabs out again after their sizes changed.
    void Relayout();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    TExtTabBase& host_;
};
