#pragma once
// The detail view: one record, or every record of a view, rendered through
// a template and shown, printed, saved, opened in another program or
// copied. ShowDetailView is its one entry point; the window's decisions
// live in TPrintViewLogic.

#include "HtmlPictures.h"
#include "PrintDetail.h"
#include "PrintViewLogic.h"

#include "controls/forms/QuorForm.h"
#include "data/views/FilterTable.h"
#include "platform/db/Query.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QAction;
class QTextBrowser;
class QMimeData;
class QTimer;
class TButtonPanel;
class TCrosstab;
class TMyAppUtils;
class TQuorRichEdit;
class TQuorStatus;
class TQuorTableCache;
class TSpeedBtn;
namespace kest::mail {
class THttpClient;
}

class TPrintViewForm : public TQuorForm {
    Q_OBJECT
public:
    using TEditCallback = std::function<void(TDataSet& DataSet, TQuorTableCache* KeyCache)>;

    explicit TPrintViewForm(QWidget* parent = nullptr);
    // Saves the placement under the registry section.
    ~TPrintViewForm() override;

    TPrintViewLogic Logic;
    TPrintDetail PrintDetail1;
    TFilterTable Table1;
    // The data set shown: the window's crosstab for a crosstab source, its
    // own copy of the rows of a query source, else Table1.
    TDataSet& Shown();
    // The view shown (the crosstab or Table1); null for a query source.
    TFilterTable* ShownView();
    TEditCallback EditCallback;

    // The status bar shows the progress while every record is rendered.
    void UseProgress();
    // Removes the Edit button without an edit callback; shows the template
    // selector only in the print layout.
    void ArrangeTools();
    // Takes the source's records: its whole view, or only RecordKey's
    // record (filters, range and sorts dropped). A query source is read
    // again by the window's own query (its SQL and parameters, so only its
    // columns), because the window renders after the caller's query is gone.
    void SetSource(TDataSet& Source);
    // The first rendering: opens the data set, asks before a large report,
    // finds the record, chooses the template and renders. False when it
    // rendered nothing (refused, not found, no templates).
    bool TimerShowInfo();
    // Renders and shows the output (HTML in the viewer, RTF and text in the rich edit).
    void UpdateEdit();
    // Prints the shown document under the Caption, on the program's printer.
    void Print();
    // Writes Output to FileName; with an empty name asks for one first.
    // False when cancelled; Exception when the file cannot be written.
    bool Save(const QString& FileName = QString());
    // Writes Output into a new file of the private temporary folder and
    // hands it to the desktop; gives the file.
    QString OpenInAssociatedProgram();
    // Copies all of the display to the clipboard, its values whole.
    void CopyToClipboard();
    // The output as one text, as it is written to a file: every value whole.
    QString OutputText() const;
    // The output the display shows: OutputText with one-line values beyond
    // kest::ShownValueLength cut (laying out a megabyte of title in one
    // line kept the window busy for seconds).
    QString ShownText() const;
    // True when the HTML viewer, not the rich edit, shows the output.
    bool ShowsHtml() const;
    // The HTML viewer's request for the picture Source: see THtmlPictures.
    QByteArray HTMLViewerImageRequest(const QString& Source);
    // While the viewer works (Busy): "Loading..." in the message panel and
    // the window busy; it cannot be closed until Busy ends.
    void HTMLViewerProcessing(bool Busy);
    // The pictures of the HTML output: fetched web pictures, the template folder.
    kest::views::THtmlPictures Pictures;
    // Fetches web pictures; made on first use with HtmlPictureLimits.
    std::unique_ptr<kest::mail::THttpClient> TagHTTP;

    // Mails Output as an attached file (Action 3: silently, to
    // NotifyRecipients). A failure shows "Mail Not Sent", keeps the file and
    // passes the exception on.
    void MailButtonClick();
    // A new empty file in a folder of its own under the private temporary
    // folder, named after the record (see kest::views::MailFileBase).
    void MakeMailFileName(QString& FileName);
    // The transport of the user's settings for this action (1 mail program, 2 SMTP).
    int MailKind() const;
    // True when that transport can be used; else the box saying why not is shown.
    bool CheckMailEnabled();
    // The box saying why the transport of the settings cannot be used
    // (kest::views::MailUnusableMessage): "Mail Disabled", or the missing
    // mail program named.
    static void ShowMailDisabled(bool Notification);
    // The "Mail Not Sent" box with the reason, also written to the trace.
    static void ShowMailNotSent(const QString& Reason);
    // Attach the local pictures of HTML output with the document.
    bool SendImages = false;
    // Send one blank as the text so that the document is always an attachment.
    bool ForceAttach = false;
    // Action 3: the addresses, one a line.
    QString NotifyRecipients;
    // Action 3: the subject of the rule being sent (with the caption when it asks for it).
    QString NotifySubjectText;

    TButtonPanel* ToolPanel = nullptr;
    TSpeedBtn* PrintBtn = nullptr;
    TSpeedBtn* EditBtn = nullptr;
    TSpeedBtn* SaveBtn = nullptr;
    TSpeedBtn* MailButton = nullptr;
    TSpeedBtn* refreshButton = nullptr;
    TSpeedBtn* PrintSetupBtn = nullptr;
    QWidget* TemplatePanel = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* TemplateList = nullptr;
    TQuorRichEdit* RichEdit1 = nullptr;
    QTextBrowser* HTMLViewer = nullptr;
    TQuorStatus* StatusPanel = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Refresh = nullptr;
    QAction* LargeButtons1 = nullptr;
    QTimer* Timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWidgets();
    // The window's parts, top to bottom, and the displays' menu.
    void buildToolBar(QWidget* top, QHBoxLayout* topLayout);
    QWidget* buildTemplatePanel(QWidget* top);
    QWidget* buildDisplay(QWidget* client);
    void buildPopupMenu();
    void templateListChange();
    // Shows the HTML output; gives what the status bar says of it (empty
    // when it is shown as HTML).
    QString loadHtml();
    TDataSet* findRelatedDataSet(const QString& Name);
    // The clipboard's data for the whole output (its kind and plain text),
    // values whole; null when the display cut none (it is copied as shown).
    QMimeData* wholeCopy() const;

    QStringList visibleFields_;
    std::unique_ptr<TTable> tabLog_;
    std::unique_ptr<TTable> tabRelate_;
    std::unique_ptr<TTable> tabAttach_;
    std::unique_ptr<TMyAppUtils> utils_;
    std::unique_ptr<TCrosstab> crosstab_;
    // A query source's rows, read by the window's own query: the source's
    // labels, visibility and tags go to its columns once it is open.
    struct TSourceColumn {
        QString Name;
        QString Label;
        bool Visible = true;
        int Tag = 0;
    };
    std::unique_ptr<TQuery> query_;
    QList<TSourceColumn> queryColumns_;
    // The table a query source reads (its file names and template prefix).
    QString queryTable_;
    void openQuery();
    QString shownTableName();
    bool portrait_ = true;
    bool placed_ = false;
    // ShownText when the display cut a value; null when it shows OutputText.
    QString shownOutput_;
};

// Renders DataSet (RecordKey's record, or all records when it is empty) and
// acts on it: 0 show (the window stays open and is returned), 1 print, 4
// save (to FileName without a dialog when it is given), 5 open with the
// desktop's program, 6 copy, 2 mail (the mail program's or the program's
// own mail window), 3 notification mail to the recipients of CurrentNotify
// without a window. For 2 and 3 a FileName names the template to use. An
// empty data set shows "Empty Report" and gives null. Mail failures have
// shown "Mail Not Sent" and pass the exception on.
TPrintViewForm* ShowDetailView(TDataSet& DataSet, const QString& RecordKey, const QString& FileName, int Action,
                               int Layout, TPrintViewForm::TEditCallback EditCallback, const QString& Caption);
