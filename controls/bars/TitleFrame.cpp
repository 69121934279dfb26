/*
 * Shows a caption and lays a line edit over it while the user edits. Typing flows from the
 * editor's textChanged into the caption, and the event filter turns keys and focus loss into
 * actions. Two flags keep this from feeding back: updating_ marks caption changes that come from
 * the editor, and ending_ keeps EndEdit from running inside itself.
 */
#include "TitleFrame.h"

#include <QKeyEvent>
#include <QLineEdit>

TTitleFrame::TTitleFrame(QWidget* parent) : TFrame(parent)
{
    SetLeftBorderWidth(2);
    SetRightBorderWidth(2);
    SetTopBorderWidth(4);
    SetBottomBorderWidth(3);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    BevelInner = bvRaised;
    BevelOuter = bvRaised;
    SetDefaultDrawing(false);
    setFixedHeight(27);
    editor_ = new QLineEdit(this);
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textChanged, this, [this](const QString& text) {
        placeEditor();
        updating_ = true;
        setCaption(text);
        updating_ = false;
    });
    // A caption set from elsewhere during an edit hides the editor, without OnChange and without
    // setting Changed.
    OnCaptionChange = [this](TFrame&) {
        if (!updating_ && editor_ != nullptr) {
            editor_->hide();
        }
    };
}

TTitleFrame::~TTitleFrame()
{
    // The editor losing the focus while it is destroyed ends no edit.
    editor_->removeEventFilter(this);
}

void TTitleFrame::setCaption(const QString& Value)
{
    SetCaption(Value);
}

bool TTitleFrame::Editing() const
{
    // Asks relative to this frame, so an open edit still counts while the frame or its window is
    // hidden.
    return editor_->isVisibleTo(this);
}

void TTitleFrame::placeEditor()
{
    const int inside = width() - LeftBorderWidth() - RightBorderWidth();
    const int h = height() - 2;
    const int top = (height() - TopBorderWidth() - BottomBorderWidth() - h) / 2;
    QFontMetrics fm(editor_->font());
    // As wide as the text plus 20, up to 8 less than the inside. In a frame 200 wide with side
    // borders of 2, a text of 80 gives w = 100, left = 48 + 10 and an editor at x = 60.
    const int w = std::min(fm.horizontalAdvance(editor_->text()) + 20, inside - 8);
    const int left = (inside - w) / 2 + 10;
    editor_->setGeometry(LeftBorderWidth() + left, TopBorderWidth() + top, w, h);
}

void TTitleFrame::EditCaption()
{
    if (Editing()) {
        EndEdit();
        return;
    }
    savedCaption_ = caption();
    {
        // With signals blocked, loading the text does not write the caption back. It also skips
        // the placing done on textChanged, hence the call below.
        const QSignalBlocker block(editor_);
        editor_->setText(savedCaption_);
    }
    placeEditor();
    editor_->show();
    editor_->raise();
    editor_->setFocus();
}

void TTitleFrame::EndEdit()
{
    // OnChange may move the focus, for instance by opening a dialog, and the event filter would
    // then call this again.
    if (ending_) {
        return;
    }
    ending_ = true;
    if (OnChange) {
        OnChange(*this);
    }
    editor_->hide();
    // Set after OnChange, so a handler that clears the flag is overruled.
    Changed = true;
    ending_ = false;
}

void TTitleFrame::CancelEdit()
{
    // Signals are live here, so the caption returns to the old title before OnChange runs. The
    // edit still counts as ended and sets Changed.
    editor_->setText(savedCaption_);
    EndEdit();
}

void TTitleFrame::AdjustHeight()
{
    const int h = GetTextHeight() + 6;
    // resizeEvent calls this method and setFixedHeight causes another resize; the test ends that
    // circle once the height fits.
    if (height() != h) {
        setFixedHeight(h);
    }
    update();
}

void TTitleFrame::mousePressEvent(QMouseEvent* event)
{
    TFrame::mousePressEvent(event);
    EditCaption();
}

void TTitleFrame::resizeEvent(QResizeEvent* event)
{
    TFrame::resizeEvent(event);
    AdjustHeight();
}

bool TTitleFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (NextControl) {
                    // Moving the focus is what ends the edit, through the FocusOut branch below.
                    // With no NextControl, Enter is swallowed and editing goes on.
                    NextControl->setFocus();
                }
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                editor_->setText(savedCaption_);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && editor_->isVisible()) {
            EndEdit();
        }
    }
    return TFrame::eventFilter(watched, event);
}
