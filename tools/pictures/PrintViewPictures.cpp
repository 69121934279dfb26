/*
 * Pictures the detail view of the log table's first request twice, once for each template kind,
 * with a form built and deleted on each pass.
 */
#include "PrintViewPictures.h"

#include "PictureBook.h"

#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "views/templates/PrintViewForm.h"

#include <QComboBox>
#include <QPointer>
#include <stdexcept>

void printViewPictures(PictureBook& book)
{
    TFilterTable view;
    view.SetDatabaseName(LogDatabaseName);
    view.SetTableName(tblLog);
    view.SetActive(true);
    view.First();
    const QString key = view.Fields(0)->AsString();
    for (const QString& kind : {QStringLiteral("htm"), QStringLiteral("rtf")}) {
        QPointer<TPrintViewForm> form =
            ShowDetailView(view, key, QString(), paShow, 1, {}, QStringLiteral("Work Request ") + key);
        if (!form || !form->TimerShowInfo()) {
            throw std::runtime_error("the detail view did not render");
        }
        const int index = form->TemplateList->findText(QStringLiteral("Default.") + kind);
        form->TemplateList->setCurrentIndex(index);
        // Qt sends activated for a user's choice and not for setCurrentIndex, so it is emitted by
        // hand to let the form's handlers run.
        emit form->TemplateList->activated(index);
        book.Take(QStringLiteral("print-view-") + kind, *form);
        delete form.data();
    }
    view.Close();
}
