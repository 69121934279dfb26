#pragma once
// The progress windows of a table verify and a table rebuild. Each
// component makes its window when shown and frees it when hidden, so at
// most one of each exists; a call while it does not exist does nothing.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;

class TVerifyDlg {
public:
    ~TVerifyDlg();
    // Phases of a verify, in the order of the window's gauges.
    enum Phase { Header, Index, Data, SecHeader, SecIndex, SecData, Integrity };

    void Show();
    void Hide();
    bool Exists() const { return !window_.isNull(); }
    void SetStatusText(const QString& text);
    // Sets the gauge of Phase (0 to 6) to Percent.
    void SetGauge(int phase, int percent);
    // The secondary index being verified: "Number of Count".
    void SetIndexNumbers(int number, int count);
    // The window while it exists (for pictures and tests).
    QDialog* window() const { return window_; }

private:
    QPointer<QDialog> window_;
    QLabel* LabelStatus = nullptr;
    QLabel* LabelZeroOf = nullptr;
    QLabel* LabelOfZero = nullptr;
    QProgressBar* gauges_[7] = {};
};

class TRebuildDlg {
public:
    ~TRebuildDlg();
    void Show();
    void Hide();
    bool Exists() const { return !window_.isNull(); }
    // The packed-records line.
    void SetPacked(const QString& text);
    void SetGauge(int percent);
    QDialog* window() const { return window_; }

private:
    QPointer<QDialog> window_;
    QLabel* LabelNumPacked = nullptr;
    QProgressBar* GaugeRebuild = nullptr;
};
