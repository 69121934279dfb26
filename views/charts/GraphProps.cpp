/*
 * Builds the widgets of a chart's property pages once, in the constructor, and keeps them in step
 * with the settings held by the chart window. Showing the dialog runs FillControls, which copies
 * the settings into the controls while ready_ is off; after that a user's change travels from the
 * widget's signal through a setter or ChangeSettings into the chart. Because setting a widget from
 * code fires the same toggled and valueChanged signals as a user does, handlers test ready_ before
 * they write. The show...Options methods then refresh which controls are visible, enabled or
 * checked, asking TGraphPropsLogic for the rules.
 */
#include "GraphProps.h"

#include "ChartForm.h"
#include "GraphPropsLogic.h"

#include "controls/bars/SpeedBtn.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the dialog's Ready flag off for a scope.
class NotReady {
public:
    // Remembers the flag's old value instead of assuming it was on, so scopes can nest:
    // showBackgroundOptions called from FillControls finds ready_ already off and leaves it off.
    // It must be a named local, since a temporary would restore the flag at once.
    explicit NotReady(bool& Ready) : ready_(Ready), old_(Ready) { ready_ = false; }
    ~NotReady() { ready_ = old_; }

private:
    // A reference to the dialog's own flag, so the dialog has to outlive the scope.
    bool& ready_;
    bool old_;
};

// Draws a 16 by 16 swatch with a black outline, which keeps a white colour visible on the button.
// The rectangle is 15 wide and high because a one pixel pen paints the far edge at 15, the last
// pixel.
QIcon colorGlyph(const QColor& Color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

void invalidValue()
{
    ShowMsgBox(QStringLiteral("Invalid Value"), QStringLiteral("Invalid Value"), mtError, 0, mbOK);
}

// Sets the object name and hands the same pointer back with its concrete type, so a widget can be
// created, named and stored in one expression.
template <class W> W* named(W* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

} // namespace

// ready_ is still false here, so signals raised while the pages are built change nothing in the
// chart. The dialog belongs to the given parent or, without one, to the chart window; chart_ is a
// reference, so the chart must outlive the dialog.
TGraphProps::TGraphProps(TChartForm& Chart, QWidget* parent) : QDialog(parent ? parent : &Chart), chart_(Chart)
{
    setObjectName(QStringLiteral("GraphProps"));
    setWindowTitle(QStringLiteral("Chart Properties"));
    setFont(QFont(QStringLiteral("Liberation Sans"), font().pointSize()));
    auto* layout = new QVBoxLayout(this);
    NoteBook = named(new QTabWidget(this), "NoteBook");
    // The order of the tabs matters: the page index, 0 to 3, is what PageHelpContext turns into a
    // help number.
    NoteBook->addTab(typePage(), QStringLiteral("Type "));
    NoteBook->addTab(titlePage(), QStringLiteral(" Title "));
    NoteBook->addTab(labelsPage(), QStringLiteral("Labels "));
    NoteBook->addTab(backgroundPage(), QStringLiteral("Background"));
    layout->addWidget(NoteBook);
    auto* buttons = new QDialogButtonBox(this);
    OKButton = named(buttons->addButton(QDialogButtonBox::Ok), "OKButton");
    auto* help = named(buttons->addButton(QDialogButtonBox::Help), "HelpButton");
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowWhatsThisHelp(TGraphPropsLogic::PageHelpContext(NoteBook->currentIndex())); });
    layout->addWidget(buttons);
    // The size is fixed before FillControls has hidden any option group, so it leaves room for the
    // largest of the three groups that share one place, and never falls below 290 by 282.
    setFixedSize(sizeHint().expandedTo(QSize(290, 282)));
}

QWidget* TGraphProps::typePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addLayout(typeButtons(page), 0, 0, 1, 3);

    D3Check = named(new QCheckBox(QStringLiteral("&3D"), page), "D3Check");
    // Besides storing the flag, this updates the controls that depend on 3D. When FillControls
    // sets the box the handler returns early, so FillControls has to set those enabled states
    // itself.
    connect(D3Check, &QCheckBox::toggled, this, [this](bool on) {
        if (!ready_) {
            return;
        }
        chart_.ChangeSettings([on](TChartSettings& s) { s.Chart3D = on; });
        PercentEdit->setEnabled(on);
        Points3DButton->setEnabled(TGraphPropsLogic::Points3DEnabled(on, ShowPointsButton->isChecked()));
    });
    grid->addWidget(D3Check, 1, 0);
    auto* percentLabel = new QLabel(QStringLiteral("&% 3D"), page);
    PercentEdit = named(new QLineEdit(page), "PercentEdit");
    PercentEdit->setMaximumWidth(40);
    percentLabel->setBuddy(PercentEdit);
    UpDown3d = named(new QSpinBox(page), "UpDown3d");
    // The spin box only supplies the arrows; the number is typed and read in PercentEdit. Its
    // range ends at 99 although 100 can be typed, see percentChange.
    UpDown3d->setRange(1, 99);
    UpDown3d->setSingleStep(5);
    UpDown3d->setFixedWidth(18);
    // textEdited fires for typing but not for setText, so percentChange can rewrite the text
    // without calling itself again.
    connect(PercentEdit, &QLineEdit::textEdited, this, [this] { percentChange(); });
    // An arrow click is passed on as if the number had been typed, so both ways share the checks
    // in percentChange. With cylinder bars, stepping down from 6 gives 1, which percentChange
    // turns into 5 in both controls.
    connect(UpDown3d, &QSpinBox::valueChanged, this, [this](int value) {
        if (ready_) {
            PercentEdit->setText(QString::number(value));
            percentChange();
        }
    });
    auto* percent = new QHBoxLayout;
    percent->addWidget(percentLabel);
    percent->addWidget(PercentEdit);
    percent->addWidget(UpDown3d);
    percent->addStretch();
    grid->addLayout(percent, 1, 1, 1, 2);

    // One of the three option groups shows at a time, in the same place.
    for (QGroupBox* options : {stackOptions(page), lineOptions(page), pieOptions(page)}) {
        grid->addWidget(options, 2, 0, 1, 3);
    }
    grid->setRowStretch(3, 1);
    return page;
}

// The button's index is its id in the group and also its TChartKind value, so names and captions
// must stay in the order of that enum.
QHBoxLayout* TGraphProps::typeButtons(QWidget* page)
{
    auto* types = new QHBoxLayout;
    auto* group = new QButtonGroup(page);
    const char* names[] = {"AreaButton", "BarButton", "ColumnButton", "LineButton", "PieButton"};
    const char* captions[] = {"Area", "Bar", "Column", "Line", "Pie"};
    for (int i = 0; i < 5; ++i) {
        TypeButtons[i] = named(new QToolButton(page), names[i]);
        TypeButtons[i]->setText(QLatin1String(captions[i]));
        TypeButtons[i]->setCheckable(true);
        group->addButton(TypeButtons[i], i);
        types->addWidget(TypeButtons[i]);
    }
    group->setExclusive(true);
    // idClicked comes from a click and not from setChecked, so FillControls can check a type
    // button without starting chartTypeClick.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { chartTypeClick(id); });
    return types;
}

// The radio's index is the TChartStacking value that is stored. The bar style controls sit inside
// the same group box, and showTypeOptions hides them separately, so an area chart shows the radios
// alone.
QGroupBox* TGraphProps::stackOptions(QWidget* page)
{
    StackOptions = named(new QGroupBox(QStringLiteral("Options"), page), "StackOptions");
    auto* stack = new QVBoxLayout(StackOptions);
    const char* radioNames[] = {"FrontToBackRadio", "SideBySideRadio", "StackedRadio", "Stacked100Radio"};
    const char* radioTexts[] = {"&Front to Back", "Side &By Side", "&Stacked", "Stacked &100%"};
    for (int i = 0; i < 4; ++i) {
        StackRadios[i] = named(new QRadioButton(QLatin1String(radioTexts[i]), StackOptions), radioNames[i]);
        stack->addWidget(StackRadios[i]);
        // Choosing another radio fires toggled twice, once for the one going off and once for the
        // one going on; testing on lets only the new choice reach the chart.
        connect(StackRadios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (ready_ && on) {
                chart_.SetStacked(i);
            }
        });
    }
    BarLabel = named(new QLabel(QStringLiteral("Bar S&tyle"), StackOptions), "BarLabel");
    BarOptions = named(new QComboBox(StackOptions), "BarOptions");
    BarOptions->addItems(TGraphPropsLogic::BarStyleNames());
    BarLabel->setBuddy(BarOptions);
    stack->addWidget(BarLabel);
    stack->addWidget(BarOptions);
    connect(BarOptions, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (ready_) {
            chart_.SetBarStyle(TGraphPropsLogic::BarStyleOfItem(item));
        }
    });
    return StackOptions;
}

// The two radios exclude each other because they share the group box as parent, so listening to
// StairsButton is enough: picking "Diagonal Lines" switches it off and stores false.
QGroupBox* TGraphProps::lineOptions(QWidget* page)
{
    LineOptions = named(new QGroupBox(QStringLiteral("Options"), page), "LineOptions");
    auto* line = new QVBoxLayout(LineOptions);
    DiagnalButton = named(new QRadioButton(QStringLiteral("Diagonal Lines"), LineOptions), "DiagnalButton");
    StairsButton = named(new QRadioButton(QStringLiteral("Stairs"), LineOptions), "StairsButton");
    ShowPointsButton = named(new QCheckBox(QStringLiteral("Show Points"), LineOptions), "ShowPointsButton");
    Points3DButton = named(new QCheckBox(QStringLiteral("3D Points"), LineOptions), "Points3DButton");
    for (QWidget* w : {static_cast<QWidget*>(DiagnalButton), static_cast<QWidget*>(StairsButton),
                       static_cast<QWidget*>(ShowPointsButton), static_cast<QWidget*>(Points3DButton)}) {
        line->addWidget(w);
    }
    connect(StairsButton, &QRadioButton::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetLineStairs(on);
        }
    });
    connect(ShowPointsButton, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetLinePoints(on);
        }
        // Runs even while ready_ is off, as it only touches the dialog. It reads the 3D flag from
        // the chart, while the D3Check handler reads the points flag from the check box.
        Points3DButton->setEnabled(TGraphPropsLogic::Points3DEnabled(chart_.Logic.Settings.Chart3D, on));
    });
    connect(Points3DButton, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetPoints3D(on);
        }
    });
    return LineOptions;
}

// As with the line options, one connection covers both radios: choosing Oval turns CircleRadio
// off, which stores false.
QGroupBox* TGraphProps::pieOptions(QWidget* page)
{
    PieOptions = named(new QGroupBox(QStringLiteral("Options"), page), "PieOptions");
    auto* pie = new QVBoxLayout(PieOptions);
    OvalRadio = named(new QRadioButton(QStringLiteral("Oval"), PieOptions), "OvalRadio");
    CircleRadio = named(new QRadioButton(QStringLiteral("Circle"), PieOptions), "CircleRadio");
    pie->addWidget(OvalRadio);
    pie->addWidget(CircleRadio);
    connect(CircleRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetPieCircle(on);
        }
    });
    return PieOptions;
}

QWidget* TGraphProps::titlePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    TitleCheck = named(new QCheckBox(QStringLiteral("&Show Title"), page), "TitleCheck");
    TitleFontButton = named(new QPushButton(QStringLiteral("Title &Font"), page), "TitleFontButton");
    TitleLabel = named(new QLabel(QStringLiteral("&Title"), page), "TitleLabel");
    titleText = named(new QPlainTextEdit(page), "titleText");
    TitleLabel->setBuddy(titleText);
    layout->addWidget(TitleCheck);
    layout->addWidget(TitleFontButton);
    layout->addWidget(TitleLabel);
    layout->addWidget(titleText, 1);
    connect(TitleCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.ChangeSettings([on](TChartSettings& s) { s.TitleVisible = on; });
            showTitleOptions();
        }
    });
    // Each edit sends the whole title, cut at line breaks, the reverse of the join in
    // FillControls. An emptied box yields a list with one empty line, not an empty list.
    connect(titleText, &QPlainTextEdit::textChanged, this, [this] {
        if (ready_) {
            chart_.SetChartTitle(titleText->toPlainText().split(u'\n'));
        }
    });
    connect(TitleFontButton, &QPushButton::clicked, this, [this] {
        QFontDialog dialog(chart_.Logic.Settings.TitleFont.Font, this);
        dialog.setOption(QFontDialog::ScalableFonts);
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        // Nothing changes unless the dialog is accepted. The font goes to the edit box as a
        // preview and to the chart, and only the Font member of the setting is replaced.
        if (kest::execDialog(dialog) == QDialog::Accepted) {
            const QFont font = dialog.selectedFont();
            titleText->setFont(font);
            chart_.ChangeSettings([font](TChartSettings& s) { s.TitleFont.Font = font; });
        }
    });
    return page;
}

// Builds the value label controls. The position has a text field and a spin box for one number,
// joined in the same way as the 3D percentage, with positionChange doing the checks.
QWidget* TGraphProps::labelsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    LabelsCheck = named(new QCheckBox(QStringLiteral("Show &Labels"), page), "LabelsCheck");
    LabelFontButton = named(new QPushButton(QStringLiteral("Label &Font"), page), "LabelFontButton");
    PositionLabel = named(new QLabel(QStringLiteral("&Position"), page), "PositionLabel");
    PositionEdit = named(new QLineEdit(page), "PositionEdit");
    PositionEdit->setMaximumWidth(40);
    PositionLabel->setBuddy(PositionEdit);
    UpDownPosition = named(new QSpinBox(page), "UpDownPosition");
    // The same limits as PositionEntered accepts, so an accepted number always fits the spin box.
    UpDownPosition->setRange(-50, 50);
    UpDownPosition->setFixedWidth(18);
    LabelSample = named(new QLabel(QStringLiteral("1234"), page), "LabelSample");
    LabelSample->setAlignment(Qt::AlignCenter);
    LabelSample->setFrameShape(QFrame::Panel);
    // Without the filled background the label would not paint the Window colour that
    // updateLabelOptions gives it.
    LabelSample->setAutoFillBackground(true);
    LabelSample->setMinimumHeight(40);
    BorderCheck = named(new QCheckBox(QStringLiteral("Show &Border"), page), "BorderCheck");
    TransCheck = named(new QCheckBox(QStringLiteral("&Transparent"), page), "TransCheck");
    ShowArrowsCheck = named(new QCheckBox(QStringLiteral("Show &Arrows"), page), "ShowArrowsCheck");
    grid->addWidget(LabelsCheck, 0, 0);
    grid->addWidget(LabelFontButton, 0, 1);
    auto* position = new QHBoxLayout;
    position->addWidget(PositionLabel);
    position->addWidget(PositionEdit);
    position->addWidget(UpDownPosition);
    position->addStretch();
    grid->addLayout(position, 1, 0);
    grid->addWidget(LabelSample, 1, 1, 2, 1);
    grid->addWidget(BorderCheck, 2, 0);
    grid->addWidget(TransCheck, 3, 0);
    grid->addWidget(ShowArrowsCheck, 4, 0);
    grid->setRowStretch(5, 1);
    connect(LabelsCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetMarkers(on);
            updateLabelOptions();
        }
    });
    connect(BorderCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetLabelBorder(on);
        }
    });
    connect(TransCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetLabelTrans(on);
        }
    });
    connect(ShowArrowsCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.SetLabelArrow(on);
        }
    });
    connect(PositionEdit, &QLineEdit::textEdited, this, [this] { positionChange(); });
    connect(UpDownPosition, &QSpinBox::valueChanged, this, [this](int value) {
        if (ready_) {
            PositionEdit->setText(QString::number(value));
            positionChange();
        }
    });
    connect(LabelFontButton, &QPushButton::clicked, this, [this] {
        QFontDialog dialog(LabelSample->font(), this);
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (kest::execDialog(dialog) == QDialog::Accepted) {
            LabelSample->setFont(dialog.selectedFont());
            // Starts from a copy of the stored setting and replaces only the font, so whatever
            // else the setting holds is kept.
            TFontSetting font = chart_.Logic.Settings.LabelFont;
            font.Font = dialog.selectedFont();
            chart_.SetLabelFont(font);
        }
    });
    return page;
}

QWidget* TGraphProps::backgroundPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    AxisCheck = named(new QCheckBox(QStringLiteral("Show &Axis"), page), "AxisCheck");
    FrameCheck = named(new QCheckBox(QStringLiteral("Show &Frame"), page), "FrameCheck");
    HorzCheck = named(new QCheckBox(QStringLiteral("&Horizontal Lines"), page), "HorzCheck");
    VertCheck = named(new QCheckBox(QStringLiteral("&Vertical Lines"), page), "VertCheck");
    GradientCheck = named(new QCheckBox(QStringLiteral("&Gradient"), page), "GradientCheck");
    StartColorButton = named(new QPushButton(QStringLiteral("&Start Color"), page), "StartColorButton");
    EndColorButton = named(new QPushButton(QStringLiteral("&End Color"), page), "EndColorButton");
    GradFillOption = named(new QGroupBox(QStringLiteral("Fill From"), page), "GradFillOption");
    auto* fill = new QVBoxLayout(GradFillOption);
    // This order is not that of TGradientDirection, which begins with top to bottom, so an index
    // here must go through GradientDirectionOfFillItem and its reverse.
    const char* fills[] = {"&Bottom", "&Top", "&Left", "&Right"};
    for (int i = 0; i < 4; ++i) {
        FillRadios[i] = new QRadioButton(QLatin1String(fills[i]), GradFillOption);
        fill->addWidget(FillRadios[i]);
        connect(FillRadios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            const int direction = GradientDirectionOfFillItem(i);
            // Only the radio that goes on counts, and only if it differs from the stored
            // direction, which spares the chart a needless change.
            if (ready_ && on && direction != chart_.Logic.Settings.GradientDirection) {
                chart_.ChangeSettings([direction](TChartSettings& s) { s.GradientDirection = direction; });
            }
        });
    }
    grid->addWidget(AxisCheck, 0, 0);
    grid->addWidget(FrameCheck, 0, 1);
    grid->addWidget(HorzCheck, 1, 0);
    grid->addWidget(VertCheck, 2, 0);
    grid->addWidget(GradientCheck, 3, 0);
    grid->addWidget(StartColorButton, 4, 0);
    grid->addWidget(EndColorButton, 5, 0);
    grid->addWidget(GradFillOption, 3, 1, 3, 1);
    grid->setRowStretch(6, 1);
    // Connects a box to a setter and to the stored flag, both given as member pointers. The
    // handler passes the opposite of the stored flag, not the state of the box, so the two must
    // agree before a click; showBackgroundOptions then sets the boxes from the settings again.
    auto toggle = [this](QCheckBox* box, auto setter, auto current) {
        connect(box, &QCheckBox::toggled, this, [this, setter, current] {
            if (ready_) {
                (chart_.*setter)(!(chart_.Logic.Settings.*current));
                showBackgroundOptions();
            }
        });
    };
    toggle(AxisCheck, &TChartForm::SetAxisVisible, &TChartSettings::AxisVisible);
    toggle(HorzCheck, &TChartForm::SetHorzLines, &TChartSettings::HorzLines);
    toggle(VertCheck, &TChartForm::SetVertLines, &TChartSettings::VertLines);
    toggle(FrameCheck, &TChartForm::SetShowFrame, &TChartSettings::ShowFrame);
    connect(GradientCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (ready_) {
            chart_.ChangeSettings([on](TChartSettings& s) { s.Gradient = on; });
            showBackgroundOptions();
        }
    });
    connect(StartColorButton, &QPushButton::clicked, this, [this] { chooseColor(true); });
    connect(EndColorButton, &QPushButton::clicked, this, [this] { chooseColor(false); });
    return page;
}

// Refills on each show event, so settings changed while the dialog was hidden appear when it opens
// again.
void TGraphProps::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillControls();
}

// Copies the chart's settings into the controls with ready_ off throughout; otherwise setting one
// control would write to the chart, and a half filled dialog could overwrite settings not yet
// read. It calls the show and update methods directly, since widgets fire no signal when their
// value stays the same.
void TGraphProps::FillControls()
{
    ready_ = false;
    const TChartSettings& s = chart_.Logic.Settings;
    // Clamping picks an existing button even for a number outside the enum: a stacking of 7 checks
    // the last radio, index 3.
    StackRadios[std::clamp(s.Stacked, 0, 3)]->setChecked(true);
    TypeButtons[std::clamp(s.ChartType, 0, 4)]->setChecked(true);
    // For a chart without bars the hidden list is put on its first entry; the stored bar style is
    // not touched.
    BarOptions->setCurrentIndex(TGraphPropsLogic::BarOptionsVisible(s.ChartType)
                                    ? TGraphPropsLogic::ItemOfBarStyle(s.BarStyle)
                                    : 0);
    showTypeOptions(s.ChartType);
    StackRadios[csSideBySide]->setEnabled(TGraphPropsLogic::SideBySideEnabled(s.ChartType));
    (s.PieCircle ? CircleRadio : OvalRadio)->setChecked(true);
    (s.LineStairs ? StairsButton : DiagnalButton)->setChecked(true);
    ShowPointsButton->setChecked(s.LinePoints);
    Points3DButton->setChecked(s.Points3D);
    Points3DButton->setEnabled(TGraphPropsLogic::Points3DEnabled(s.Chart3D, s.LinePoints));
    LabelSample->setFont(s.LabelFont.Font);
    LabelsCheck->setChecked(s.Markers);
    BorderCheck->setChecked(s.LabelBorder);
    TransCheck->setChecked(s.LabelTrans);
    ShowArrowsCheck->setChecked(s.LabelArrow);
    PositionEdit->setText(QString::number(s.LabelPosition));
    UpDownPosition->setValue(s.LabelPosition);
    updateLabelOptions();
    D3Check->setChecked(s.Chart3D);
    PercentEdit->setText(QString::number(s.Percent3D));
    PercentEdit->setEnabled(s.Chart3D);
    UpDown3d->setValue(s.Percent3D);
    titleText->setPlainText(chart_.Crosstab.TitleLines.join(u'\n'));
    titleText->setFont(s.TitleFont.Font);
    showBackgroundOptions();
    showTitleOptions();
    // Must stay last: from here on the controls write to the chart.
    ready_ = true;
}

// Switches the chart type and brings the rest of the dialog in line. The options are refreshed
// even when the current type is clicked again.
void TGraphProps::chartTypeClick(int Type)
{
    const TChartSettings& s = chart_.Logic.Settings;
    if (ready_ && Type != s.ChartType) {
        // Worked out from the stacking in force before the type changes. Going from side by side
        // columns to an area chart gives 0, front to back, because areas cannot stand side by
        // side.
        const int stacked = TGraphPropsLogic::StackedForType(Type, s.Stacked);
        chart_.SetChartType(Type);
        StackRadios[csSideBySide]->setEnabled(TGraphPropsLogic::SideBySideEnabled(Type));
        if (stacked != chart_.Logic.Settings.Stacked) {
            // ready_ is on here, so checking the radio also stores the stacking through its
            // toggled handler; no separate SetStacked call is needed.
            StackRadios[stacked]->setChecked(true);
        }
    }
    showTypeOptions(Type);
    showBackgroundOptions();
}

void TGraphProps::showTypeOptions(int Type)
{
    BarOptions->setVisible(TGraphPropsLogic::BarOptionsVisible(Type));
    BarLabel->setVisible(TGraphPropsLogic::BarOptionsVisible(Type));
    StackOptions->setVisible(TGraphPropsLogic::StackOptionsVisible(Type));
    LineOptions->setVisible(TGraphPropsLogic::LineOptionsVisible(Type));
    PieOptions->setVisible(TGraphPropsLogic::PieOptionsVisible(Type));
}

// Takes the percentage from the text field, whether typed or put there by the spin box, and stores
// it if PercentEntered accepts it. Empty text, 0 and negative numbers are ignored without a
// message, so the field can be cleared while typing.
void TGraphProps::percentChange()
{
    if (!ready_) {
        return;
    }
    // Keeps the spin box from answering setValue below. Typing 100 stores 100 while the spin box
    // stops at 99; without the hold its signal would write 99 back to the field and the chart.
    NotReady hold(ready_);
    const TChartSettings& s = chart_.Logic.Settings;
    const TGraphPropsLogic::TEntry entry = TGraphPropsLogic::PercentEntered(PercentEdit->text(), s.ChartType, s.BarStyle);
    if (entry.Action == TGraphPropsLogic::eaInvalid) {
        invalidValue();
        return;
    }
    if (entry.Action == TGraphPropsLogic::eaSet) {
        // Shown is filled only when the entry was corrected, as with 3 for cylinder bars, which
        // becomes 5; otherwise the user's text is left as typed.
        if (!entry.Shown.isEmpty()) {
            PercentEdit->setText(entry.Shown);
        }
        const int value = entry.Value;
        chart_.ChangeSettings([value](TChartSettings& settings) { settings.Percent3D = value; });
        UpDown3d->setValue(value);
    }
}

// Takes the label position from the text field, brings the spin box in line and then acts on the
// verdict of PositionEntered.
void TGraphProps::positionChange()
{
    if (!ready_) {
        return;
    }
    const TGraphPropsLogic::TEntry entry =
        TGraphPropsLogic::PositionEntered(PositionEdit->text(), chart_.Logic.Settings.LabelPosition);
    // -60 is what PositionEntered returns for text that is not a number, and then the spin box
    // keeps its value. Other numbers are passed on even if refused or unchanged: 75 moves the spin
    // box to its limit of 50, and typing the stored 16 afterwards moves it back to 16.
    if (entry.Value != -60) {
        // Held only for this block, so that the spin box does not replace the typed text with its
        // own limited value.
        NotReady hold(ready_);
        UpDownPosition->setValue(entry.Value);
    }
    PositionEdit->setCursorPosition(int(PositionEdit->text().size()));
    if (entry.Action == TGraphPropsLogic::eaInvalid) {
        invalidValue();
    } else if (entry.Action == TGraphPropsLogic::eaSet) {
        chart_.SetLabelPosition(entry.Value);
    }
}

// Makes the other label controls follow the "Show Labels" box. The sample is drawn on the Base
// colour when labels are on and on the Button colour when off, so it looks disabled too.
void TGraphProps::updateLabelOptions()
{
    const bool on = LabelsCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(PositionEdit), static_cast<QWidget*>(PositionLabel),
                       static_cast<QWidget*>(UpDownPosition), static_cast<QWidget*>(BorderCheck),
                       static_cast<QWidget*>(TransCheck), static_cast<QWidget*>(ShowArrowsCheck),
                       static_cast<QWidget*>(LabelFontButton), static_cast<QWidget*>(LabelSample)}) {
        w->setEnabled(on);
    }
    QPalette palette = LabelSample->palette();
    palette.setColor(QPalette::Window, on ? palette.color(QPalette::Base) : palette.color(QPalette::Button));
    LabelSample->setPalette(palette);
}

// Sets the Background page from the stored settings and the chart type. It runs after a type
// change as well, because a pie chart has no use for axis, frame or grid lines.
void TGraphProps::showBackgroundOptions()
{
    // The box handlers invert the stored flag, so without this hold a setChecked here would flip
    // the very setting being shown.
    NotReady hold(ready_);
    const TChartSettings& s = chart_.Logic.Settings;
    const TGraphPropsLogic::TBackground state = TGraphPropsLogic::Background(s.ChartType, s.AxisVisible, s.Gradient);
    AxisCheck->setChecked(s.AxisVisible);
    AxisCheck->setEnabled(state.AxisEnabled);
    HorzCheck->setChecked(s.HorzLines);
    VertCheck->setChecked(s.VertLines);
    HorzCheck->setEnabled(state.GridLinesEnabled);
    VertCheck->setEnabled(state.GridLinesEnabled);
    FrameCheck->setChecked(s.ShowFrame);
    FrameCheck->setEnabled(state.FrameEnabled);
    GradientCheck->setChecked(s.Gradient);
    StartColorButton->setIcon(colorGlyph(s.GradientStart));
    EndColorButton->setIcon(colorGlyph(s.GradientEnd));
    for (QWidget* w : {static_cast<QWidget*>(StartColorButton), static_cast<QWidget*>(EndColorButton),
                       static_cast<QWidget*>(GradFillOption)}) {
        w->setEnabled(state.GradientOptionsEnabled);
    }
    // FillRadios has four entries, so the conversion must return 0 to 3.
    FillRadios[FillItemOfGradientDirection(s.GradientDirection)]->setChecked(true);
}

void TGraphProps::showTitleOptions()
{
    const bool on = chart_.Logic.Settings.TitleVisible;
    TitleCheck->setChecked(on);
    for (QWidget* w : {static_cast<QWidget*>(TitleFontButton), static_cast<QWidget*>(TitleLabel),
                       static_cast<QWidget*>(titleText)}) {
        w->setEnabled(on);
    }
}

// Serves both colour buttons: Start selects which end of the gradient receives the colour.
// Cancelling leaves the settings alone, and the closing refresh redraws the swatch on the button.
void TGraphProps::chooseColor(bool Start)
{
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const QColor color = dialog.selectedColor();
    chart_.ChangeSettings([color, Start](TChartSettings& s) { (Start ? s.GradientStart : s.GradientEnd) = color; });
    showBackgroundOptions();
}
