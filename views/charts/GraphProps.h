#pragma once
// The Chart Properties dialog: chart type, 3D, stacking, bar style, line
// and pie options, the title, value labels and background of one chart
// window, each change drawn at once (there is no Cancel). Its decisions
// live in TGraphPropsLogic; it changes the window through its setters.

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TChartForm;

class TGraphProps : public QDialog {
    Q_OBJECT
public:
    explicit TGraphProps(TChartForm& Chart, QWidget* parent = nullptr);

    QTabWidget* NoteBook = nullptr;
    QToolButton* TypeButtons[5] = {};
    QCheckBox* D3Check = nullptr;
    QLineEdit* PercentEdit = nullptr;
    QSpinBox* UpDown3d = nullptr;
    QGroupBox* StackOptions = nullptr;
    QRadioButton* StackRadios[4] = {};    // front to back, side by side, stacked, stacked 100 %
    QLabel* BarLabel = nullptr;
    QComboBox* BarOptions = nullptr;
    QGroupBox* LineOptions = nullptr;
    QRadioButton* DiagnalButton = nullptr;
    QRadioButton* StairsButton = nullptr;
    QCheckBox* ShowPointsButton = nullptr;
    QCheckBox* Points3DButton = nullptr;
    QGroupBox* PieOptions = nullptr;
    QRadioButton* OvalRadio = nullptr;
    QRadioButton* CircleRadio = nullptr;
    QCheckBox* TitleCheck = nullptr;
    QPushButton* TitleFontButton = nullptr;
    QLabel* TitleLabel = nullptr;
    QPlainTextEdit* titleText = nullptr;
    QCheckBox* LabelsCheck = nullptr;
    QPushButton* LabelFontButton = nullptr;
    QLabel* PositionLabel = nullptr;
    QLineEdit* PositionEdit = nullptr;
    QSpinBox* UpDownPosition = nullptr;
    QLabel* LabelSample = nullptr;
    QCheckBox* BorderCheck = nullptr;
    QCheckBox* TransCheck = nullptr;
    QCheckBox* ShowArrowsCheck = nullptr;
    QCheckBox* AxisCheck = nullptr;
    QCheckBox* FrameCheck = nullptr;
    QCheckBox* HorzCheck = nullptr;
    QCheckBox* VertCheck = nullptr;
    QCheckBox* GradientCheck = nullptr;
    QPushButton* StartColorButton = nullptr;
    QPushButton* EndColorButton = nullptr;
    QGroupBox* GradFillOption = nullptr;
    QRadioButton* FillRadios[4] = {};    // "Bottom", "Top", "Left", "Right"
    QPushButton* OKButton = nullptr;

    // Fills the controls from the chart window (as when shown).
    void FillControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* typePage();
    // The Type page's parts: the chart type buttons and the options group
    // of each kind of chart.
    QHBoxLayout* typeButtons(QWidget* page);
    QGroupBox* stackOptions(QWidget* page);
    QGroupBox* lineOptions(QWidget* page);
    QGroupBox* pieOptions(QWidget* page);
    QWidget* titlePage();
    QWidget* labelsPage();
    QWidget* backgroundPage();
    void chartTypeClick(int Type);
    void showTypeOptions(int Type);
    void percentChange();
    void positionChange();
    void updateLabelOptions();
    void showBackgroundOptions();
    void showTitleOptions();
    void chooseColor(bool Start);

    TChartForm& chart_;
    bool ready_ = false;
};
