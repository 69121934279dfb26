/*
 * Shows the progress of long table work in two small windows, built anew by each Show and deleted
 * by Hide. The shared helpers make the gauges and the frame, and repaint a widget at once so that
 * progress is seen while the caller is still working. The label and gauge pointers belong to the
 * current window, so the setters test the window pointer before they use them.
 */
#include "RepairDialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {
QProgressBar* gauge(const char* name, QWidget* parent)
{
    auto* g = new QProgressBar(parent);
    g->setObjectName(QLatin1String(name));
    g->setRange(0, 100);
    g->setValue(0);
    g->setStyleSheet(QStringLiteral("QProgressBar { font-weight: bold; text-align: center; }"
                                    " QProgressBar::chunk { background: blue; }"));
    return g;
}

QDialog* fixedDialog(const QString& caption, const char* name)
{
    // The dialog has no parent, so whoever calls this must delete it. The window hints ask for a
    // title bar without the usual close button.
    auto* d = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setObjectName(QLatin1String(name));
    d->setWindowTitle(caption);
    // Closing may hide the window but not delete it; that is left to Hide.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    return d;
}

// repaint() draws immediately, where update() would wait for the event loop, which may not run
// during a verify or rebuild.
void repaintNow(QWidget* w)
{
    if (w != nullptr) {
        w->repaint();
    }
}
} // namespace

TVerifyDlg::~TVerifyDlg()
{
    Hide();
}

void TVerifyDlg::Show()
{
    // A window still up from an earlier table is removed first, so gauges and labels start afresh
    // and no dialog is leaked.
    Hide();
    QDialog* d = fixedDialog(QStringLiteral("Verify Table"), "FormVerifyStatus");
    auto* grid = new QGridLayout(d);
    LabelStatus = new QLabel(d);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    grid->addWidget(LabelStatus, 0, 0, 1, 4);
    static const char* names[7] = {"GaugeHeader", "GaugeIndex", "GaugeData", "GaugeHeaderIdx",
                                   "GaugeIndexIdx", "GaugeDataIdx", "GaugeIntegrity"};
    static const char* captions[3] = {"Header", "Index", "Data"};
    // The index in gauges_ is the Phase value, so the order of the names must match that enum.
    for (int i = 0; i < 7; ++i) {
        gauges_[i] = gauge(names[i], d);
    }
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QLatin1String(captions[i]), d), 1 + i, 0);
        grid->addWidget(gauges_[i], 1 + i, 1, 1, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Secondary Index"), d), 4, 0);
    LabelZeroOf = new QLabel(d);
    LabelZeroOf->setObjectName(QStringLiteral("LabelZeroOf"));
    LabelOfZero = new QLabel(d);
    LabelOfZero->setObjectName(QStringLiteral("LabelOfZero"));
    grid->addWidget(LabelZeroOf, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("of"), d), 4, 2);
    grid->addWidget(LabelOfZero, 4, 3);
    // The same three captions serve again for the secondary index, offset by 3 in gauges_: i = 1
    // puts SecIndex, gauge 4, on row 6.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QLatin1String(captions[i]), d), 5 + i, 0);
        grid->addWidget(gauges_[3 + i], 5 + i, 1, 1, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Integrity"), d), 8, 0);
    grid->addWidget(gauges_[6], 8, 1, 1, 3);
    d->setFixedSize(360, 300);
    window_ = d;
    d->show();
    repaintNow(d);
}

void TVerifyDlg::Hide()
{
    if (window_) {
        window_->hide();
        // Deleting the dialog also deletes its child labels and gauges, whose raw pointers are not
        // reset here. The null window_ is what marks them as unusable.
        delete window_.data();
    }
    window_.clear();
}

void TVerifyDlg::SetStatusText(const QString& text)
{
    if (window_) {
        LabelStatus->setText(text);
        repaintNow(LabelStatus);
    }
}

void TVerifyDlg::SetGauge(int phase, int percent)
{
    // A phase outside 0 to 6 is ignored because it would index past the array; a percentage is
    // clamped instead, so 130 shows as 100.
    if (window_ && phase >= 0 && phase < 7) {
        gauges_[phase]->setValue(std::clamp(percent, 0, 100));
        repaintNow(gauges_[phase]);
    }
}

void TVerifyDlg::SetIndexNumbers(int number, int count)
{
    if (window_) {
        LabelZeroOf->setText(QString::number(number));
        LabelOfZero->setText(QString::number(count));
        repaintNow(LabelZeroOf);
        repaintNow(LabelOfZero);
    }
}

TRebuildDlg::~TRebuildDlg()
{
    Hide();
}

void TRebuildDlg::Show()
{
    Hide();
    QDialog* d = fixedDialog(QStringLiteral("Table Rebuild"), "FormRebuildStatus");
    // Set before show(), since changing window flags on a visible widget hides it.
    d->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(d);
    GaugeRebuild = gauge("GaugeRebuild", d);
    LabelNumPacked = new QLabel(d);
    LabelNumPacked->setObjectName(QStringLiteral("LabelNumPacked"));
    grid->addWidget(new QLabel(QStringLiteral("Data"), d), 0, 0);
    grid->addWidget(GaugeRebuild, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pack"), d), 1, 0);
    grid->addWidget(LabelNumPacked, 1, 1);
    d->setFixedSize(340, 110);
    window_ = d;
    d->show();
    repaintNow(d);
}

void TRebuildDlg::Hide()
{
    if (window_) {
        window_->hide();
        delete window_.data();
    }
    window_.clear();
}

void TRebuildDlg::SetPacked(const QString& text)
{
    if (window_) {
        LabelNumPacked->setText(text);
        repaintNow(LabelNumPacked);
    }
}

void TRebuildDlg::SetGauge(int percent)
{
    if (window_) {
        GaugeRebuild->setValue(std::clamp(percent, 0, 100));
        repaintNow(window_);
    }
}
