#pragma once
// The caption label of a data window's field, and how a label is kept
// aligned with the editor it names.

#include <QLabel>
#include <QPointer>
#include <functional>

// LabelAlignLeft puts the label above the editor on its left edge;
// LabelAlignTop puts it level with the editor's top; LabelAlignNone leaves it.
enum TKestLabelAlignOptions { LabelAlignNone, LabelAlignLeft, LabelAlignTop };

class TKestLabel : public QLabel {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TKestLabel* Sender)>;

    explicit TKestLabel(QWidget* parent = nullptr);

    // The editor this label names; null once that editor is gone.
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* Value);
    // A caption too long for the label ends in an ellipsis.
    bool ShowElipsis() const { return showElipsis_; }
    void SetShowElipsis(bool Value);

    // Fired after the label's own click handling.
    TNotifyEvent OnClick;

    // What a click does before OnClick: a data check box as Control has
    // its field toggled between 1 and 0 (editing the record first); any
    // Control then takes the focus.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> control_;
    bool showElipsis_ = false;
};

// Moves Label to Editor as Align says; a coordinate changes only when it
// differs. Nothing without a label or with LabelAlignNone.
void AlignKestLabel(QLabel* Label, const QWidget& Editor, TKestLabelAlignOptions Align);
