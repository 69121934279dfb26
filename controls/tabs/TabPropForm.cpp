/*
 * A dialog that edits a live tab strip: each click or tick is applied to the strip at once, and OK
 * merely closes the window. The strip holds the real state, and UpdateChecks copies it into the
 * controls when the dialog is built and after each change of style. The ready_ flag separates the
 * two directions, so that setting the controls from the strip doesn't act on the strip again.
 */
#include "controls/tabs/TabPropForm.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/tabs/QuorTabControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The buttons in the order they are shown, with the style each sets.
struct StyleButton {
    const char* name;
    const char* caption;
    int style;
};
// The order differs from the style numbers (0, 3, 1, 2, 4), so a button has to carry its style
// with it; its position in the row doesn't tell it.
constexpr StyleButton styleButtons[] = {
    {"TopButton", "Top", TQuorTabControl::StyleTop},
    {"BottomButton", "Bottom", TQuorTabControl::StyleBottom},
    {"LeftButton", "Left", TQuorTabControl::StyleLeft},
    {"RightButton", "Right", TQuorTabControl::StyleRight},
    {"ButtonButton", "Buttons", TQuorTabControl::StyleButtons},
};

// Holds the hourglass and the window's painting for one change of style.
class StyleChangeScope {
public:
    explicit StyleChangeScope(QWidget* window) : window_(window)
    {
        // Qt keeps override cursors on a stack, so this call needs exactly one restore. The
        // destructor makes it on every way out of the scope.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (window_ != nullptr) {
            window_->setUpdatesEnabled(false);
        }
    }
    ~StyleChangeScope()
    {
        if (window_ != nullptr) {
            // Turning updates back on repaints the window once, with the finished layout in place
            // of the steps between.
            window_->setUpdatesEnabled(true);
        }
        QApplication::restoreOverrideCursor();
    }
    // A copy would turn updates on too early and restore the cursor a second time.
    StyleChangeScope(const StyleChangeScope&) = delete;
    StyleChangeScope& operator=(const StyleChangeScope&) = delete;

private:
    QWidget* window_;
};

} // namespace

TTabPropState TTabPropState::For(const TQuorTabControl& Strip)
{
    TTabPropState state;
    // The style is tested before the side: button tabs are at the top, and by side alone they
    // would show as Top.
    if (Strip.TabStyle() == tabStButton) {
        state.DownStyle = TQuorTabControl::StyleButtons;
    } else {
        switch (Strip.TabPosition()) {
        case tabPosLeft:
            state.DownStyle = TQuorTabControl::StyleLeft;
            break;
        case tabPosRight:
            state.DownStyle = TQuorTabControl::StyleRight;
            break;
        case tabPosBottom:
            state.DownStyle = TQuorTabControl::StyleBottom;
            break;
        default:
            state.DownStyle = TQuorTabControl::StyleTop;
            break;
        }
    }
    // Top and bottom tabs have one line and an automatic width, so neither check box has an effect
    // to offer there. Button tabs count as neither, though they sit at the top, and keep both
    // boxes enabled.
    const bool topOrBottom =
        state.DownStyle == TQuorTabControl::StyleTop || state.DownStyle == TQuorTabControl::StyleBottom;
    state.MultiLineEnabled = !topOrBottom;
    state.WideEnabled = !topOrBottom;
    return state;
}

TTabPropForm::TTabPropForm(TQuorTabControl& Strip, QWidget* Parent) : QDialog(Parent), strip_(Strip)
{
    setObjectName(QStringLiteral("TabPropForm"));
    setWindowTitle(QStringLiteral("Tab Display Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    // The count has to match styleButtons, and buttons_ needs room for as many; a further style
    // means changing all three.
    for (int i = 0; i < 5; ++i) {
        auto* button = new TSpeedBtn(panel);
        button->setObjectName(QLatin1String(styleButtons[i].name));
        button->SetCaption(QLatin1String(styleButtons[i].caption));
        button->SetGroupIndex(1);
        // UpdateChecks reads this number back to find the button that should be down.
        button->setProperty("Tag", styleButtons[i].style);
        button->SetHelpContext(styleButtons[i].style == TQuorTabControl::StyleButtons ? 609 : 605);
        // A local copy for the handler to capture by value, so each button keeps its own style
        // after the loop moves on.
        const int style = styleButtons[i].style;
        button->OnClick = [this, style](TWin97Button&) { TabTypeClick(style); };
        // The button has no size of its own in a layout: room for its caption.
        const QFontMetrics metrics(button->font());
        button->setMinimumSize(metrics.horizontalAdvance(button->Caption()) + 2 * metrics.averageCharWidth() + 8,
                               metrics.height() + 12);
        row->addWidget(button);
        buttons_[i] = button;
    }
    layout->addWidget(panel);
    multiLine_ = new QCheckBox(QStringLiteral("&Multiple Lines"), this);
    multiLine_->setObjectName(QStringLiteral("MultiLineCheck"));
    wide_ = new QCheckBox(QStringLiteral("&Wide Tabs"), this);
    wide_->setObjectName(QStringLiteral("LargeCheck"));
    layout->addWidget(multiLine_);
    layout->addWidget(wide_);
    connect(multiLine_, &QCheckBox::toggled, this, [this](bool on) {
        // Ticks made by UpdateChecks arrive here as well as the user's; while ready_ is false they
        // are dropped.
        if (ready_) {
            strip_.SetLines(on);
        }
    });
    connect(wide_, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            strip_.SetWide(on);
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The controls show the strip before their handlers may act on it.
    UpdateChecks();
    ready_ = true;
}

TTabPropForm::~TTabPropForm() = default;

void TTabPropForm::UpdateChecks()
{
    // The old value is put back at the end instead of true, so the call from the constructor
    // leaves the handlers off until the constructor itself turns them on.
    const bool wasReady = ready_;
    ready_ = false;
    const TTabPropState state = TTabPropState::For(strip_);
    for (TSpeedBtn* button : buttons_) {
        button->SetDown(button->property("Tag").toInt() == state.DownStyle);
    }
    // setChecked emits toggled when the tick changes. Let through, it would call SetLines, which
    // gives top or bottom tabs a height of two lines if Lines is on. A disabled box still shows
    // the stored choice.
    multiLine_->setChecked(strip_.Lines());
    multiLine_->setEnabled(state.MultiLineEnabled);
    wide_->setChecked(strip_.Wide());
    wide_->setEnabled(state.WideEnabled);
    ready_ = wasReady;
}

void TTabPropForm::TabTypeClick(int Style)
{
    if (!ready_) {
        return;
    }
    // This is the strip's own window, not the dialog. The scope lasts to the end of the method, so
    // the window stays frozen through both calls below.
    StyleChangeScope scope(strip_.window());
    strip_.SetStyle(Style);
    // Needed after SetStyle, as the new side decides which check boxes are enabled.
    UpdateChecks();
}
