#pragma once
// The header of the record list: paints pressed sections (sort fields) and
// the marker and filter images its owner draws over a section.

#include <QHeaderView>
#include <functional>

class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}
    // Whether a section is shown pressed (its field is a sort field).
    std::function<bool(int Section)> IsDown;
    // Paints over a section after the style drew it (marker and filter images).
    std::function<void(QPainter& Painter, const QRect& Rect, int Section)> OnPaintSection;

protected:
    void paintEvent(QPaintEvent* event) override;
};
