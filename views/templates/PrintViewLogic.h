#pragma once
// The detail view's decisions, without widgets: which template a request
// renders with, which options the renderer gets, the texts the window shows
// and where a document opened in another program is written.

#include "PrintDetail.h"

#include <QString>
#include <QStringList>

struct TemplateInfoType;

// What ShowDetailView asks the view to do with the rendered document.
enum TPrintViewAction {
    paShow = 0,
    paPrint = 1,
    paMail = 2,
    paNotify = 3,
    paSave = 4,
    paOpen = 5,
    paCopy = 6,
};

class TPrintViewLogic {
public:
    // A larger view asks before it renders every record.
    static constexpr int LargeReportLimit = 200;

    int Action = paShow;
    // Bit 0: print layout (template selector); bit 1: the information icon.
    int Layout = 0;
    bool IsLogTable = false;
    bool IsCrosstab = false;
    bool IsRulesTable = false;
    // Empty: every record of the view.
    QString RecordKey;
    QString FileName;
    // Whole: the document's heading and the mail's subject use it too.
    QString Caption;
    // Above 0: Caption is a request's (its ID RecordKey, two blanks, its
    // title), and the window's title shows at most this many characters of
    // the title: its field's length.
    int TitleLength = 0;
    QString RequestedTemplate;
    // Table.htm of the server directory for lists; empty otherwise.
    QString ListTemplatePath;

    bool PrintLayout() const { return (Layout & 1) != 0; }
    bool PrintAll() const { return RecordKey.isEmpty(); }
    // The label of the view's key field (its first shown field).
    QString KeyLabel;
    // Caption + " - Detail", Caption cut with "..." where it is longer than
    // a window shows: a request's title at TitleLength, another record's
    // caption at kest::CaptionValueLength, a view's title at
    // kest::ShownValueLength. Without a caption (a view without a
    // title) the document's own title: AllRecordsTitle for every record,
    // else "Detail".
    QString WindowCaption() const;
    // "PrintView" in the print layout, "InfoView" otherwise.
    QString RegistrySection() const;
    // Lists, crosstabs and the rules table render through ServerDir's
    // Table.htm (and leave the print layout); another table that is not the
    // work-request table renders through the built-in template.
    void UseListTemplate(const QString& ServerDir);

    // The user's text template for ".txt", HTML template for ".htm", RTF
    // template for anything else (first three letters of the extension).
    static QString TemplateForKind(const QString& FileName, const TemplateInfoType& Templates);
    // "Default.txt", "Default.rtf" or "Default.htm" by the requested name's extension.
    static QString DefaultTemplateName(const QString& Requested);
    // The entry of Files to select for Requested: the same name (case
    // ignored), else the default of its kind, else the first; -1 without files.
    static int SelectTemplate(const QStringList& Files, const QString& Requested);
    // True when every record would be rendered and there are more than LargeReportLimit.
    static bool NeedsLargeConfirm(bool PrintAll, int Count);
    static QString LargeReportText(int Count);
    // "All " + the key field's label + " Detail".
    static QString AllRecordsTitle(const QString& KeyLabel);
    // Renderer options for an HTML template rendering every record: the list
    // table with links; list only for crosstabs and list templates.
    TpOptions RenderOptions(const QString& TemplateFile) const;
    // True for the actions whose HTML output the viewer shows, prints or
    // copies (0, 1, 6): only they fetch the output's web pictures.
    bool ShowsWebPictures() const { return Action == paShow || Action == paPrint || Action == paCopy; }
    // True when the list table's header cells get a minimum width.
    bool UsesMinColWidth(const QString& TemplateFile) const;
    // A new, empty file in Dir for a document opened in another program:
    // Base made safe as a file name (no folders, no leading dot, at most 64
    // characters), a unique suffix and the extension. Exception when it cannot be made.
    static QString MakeOpenFile(const QString& Dir, const QString& Base, const QString& Extension);
};
