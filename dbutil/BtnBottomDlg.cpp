/*
 * Fills a fixed-size dialog with one grid row per error of a list and ends it with a centred Close
 * button; all the work is done in the constructor.
 */
#include "BtnBottomDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TBtnBottomDlg::TBtnBottomDlg(const QList<TVerifyError>& errors, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BtnBottomDlg"));
    setWindowTitle(QStringLiteral("Table Errors"));
    // The rows are made here, before the loop, because setItem needs an existing row. An empty
    // list leaves just the column headings.
    DBGridViewErr = new QTableWidget(int(errors.size()), 3, this);
    DBGridViewErr->setObjectName(QStringLiteral("DBGridViewErr"));
    DBGridViewErr->setHorizontalHeaderLabels({QStringLiteral("Error Code"), QStringLiteral("Error Level"), QStringLiteral("Error Message")});
    DBGridViewErr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridViewErr->verticalHeader()->setVisible(false);
    DBGridViewErr->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < errors.size(); ++row) {
        const TVerifyError& e = errors[row];
        DBGridViewErr->setItem(row, 0, new QTableWidgetItem(QString::number(e.code)));
        DBGridViewErr->setItem(row, 1, new QTableWidgetItem(QString::number(e.level)));
        // A message of 400 characters is cut to its first 150; one of 150 or fewer stays whole.
        DBGridViewErr->setItem(row, 2, new QTableWidgetItem(e.message.left(150)));
    }
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // accept() hides the dialog and ends an exec() with Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridViewErr, 1);
    layout->addLayout(buttons);
    setFixedSize(601, 396);
}
