#pragma once
// "Table Errors": the problems a verify found, in a read-only grid, and a
// Close button.

#include "TUtility.h"

#include <QDialog>

class QTableWidget;

class TBtnBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBtnBottomDlg(const QList<TVerifyError>& errors, QWidget* parent = nullptr);

private:
    QTableWidget* DBGridViewErr = nullptr;
};
