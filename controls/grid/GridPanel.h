#pragma once

#include "controls/edits/BevelCut.h"

#include <QColor>
#include <QFrame>

// The panel a floating control can sit in. Clicks anywhere on it go to
// its control.
class TGridPanel : public QFrame {
    Q_OBJECT

public:
    explicit TGridPanel(QWidget* parent = nullptr);
    void SetBevel(TPanelBevel Bevel);
    void SetColor(const QColor& Color);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};
