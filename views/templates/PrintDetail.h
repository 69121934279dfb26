#pragma once
// The template renderer: fills a text, RTF or HTML template with the records
// of a data set. Tokens in square brackets stand for field values, labels,
// record counts and repeated sections; without a template file it builds an
// RTF template of its own. It knows no windows: the detail view gives it the
// data set and two finders (related tables, lookup caches) and shows, prints,
// saves or mails Output.

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TField;
class TQuorLookupCache;
class TQuorTableCache;

enum TpOption {
    tpoWriteTable = 1,
    tpoNoDetail = 2,
    tpoCellBorder = 4,
    tpoLinktoDetail = 8,
    tpoLinkToList = 16,
};
using TpOptions = int;

// The kinds of template, as TemplateKind numbers them.
enum TemplateKinds { tkText = 0, tkRTF = 1, tkHTML = 2 };

class TPrintDetail {
public:
    using NotifyEvent = std::function<void(TDataSet&)>;
    using FindTableEvent = std::function<TDataSet*(const QString& Name)>;
    using FindFieldCacheEvent = std::function<TQuorTableCache*(TDataSet& Table, const QString& FieldName)>;

    // The most tab stops a "$tabs" token sets, and the farthest column one may name.
    static constexpr int MaxTabStops = 41;
    static constexpr int MaxTabColumn = 1000;
    // Fields whose tag has this bit are never shown.
    static constexpr int NeverShownTag = 0x8000;

    TPrintDetail();
    ~TPrintDetail();
    TPrintDetail(const TPrintDetail&) = delete;
    TPrintDetail& operator=(const TPrintDetail&) = delete;

    // Full path of the template; empty selects the built-in RTF template.
    QString TemplateFile;
    // The template folder with a trailing "/"; setting it refills TemplateFiles.
    QString TemplateDir() const { return templateDir_; }
    void SetTemplateDir(const QString& Dir);
    // The records to render (not owned).
    TDataSet* MainTable = nullptr;
    // The table MainTable's rows come from when it is no table (a query):
    // the template names its fields after it.
    QString MainTableName;
    // Lookup-table cache (not owned); without one no other table is found.
    TQuorLookupCache* LookupCache = nullptr;
    // True: every record of MainTable; false: the current one only.
    bool PrintAll = false;
    // Written at the list table's title marker of an HTML template.
    QString TableTitle;
    // Above 0: the width in pixels of the list table's header cells.
    int MinColWidth = 0;
    TpOptions Options = 0;
    // Save-dialog filters, indexed by TemplateKind.
    QStringList PrintFilters;
    // The building blocks of the built-in RTF template.
    QStringList RTFIntro;
    QString RTFTitle, RTFLabel, RTFData, RTFPlain, RTFDefaultLine, RTFFirstLabel, RTFFirstData;
    // OnPercentChange fires with MainTable after each step to the next main
    // record while every record is rendered; the other two are never fired.
    NotifyEvent OnPercentStart, OnPercentStop, OnPercentChange;

    // Above 0: every one-line value (any field's but a memo's, a lookup
    // value, the built-in template's title, the list's title) longer than
    // this is written cut (kest::CutText), for a document that is only
    // shown; 0: whole, for what is saved, copied, mailed or opened.
    int ShownValueLimit = 0;
    // Whether the last Render cut a value.
    bool ValuesCut() const { return valuesCut_; }

    // The rendered lines, cleared by every Render.
    QStringList Output;
    // File names (no folder) of the templates in TemplateDir.
    QStringList TemplateFiles;
    // tkText, tkRTF or tkHTML; set by Render.
    int TemplateKind = tkRTF;
    // The title of the built-in RTF template.
    QString DetailTitle;
    // The data set of a related table by its physical name, or null.
    FindTableEvent OnFindTable;
    // The lookup-table cache of a field of the main table, or null.
    FindFieldCacheEvent OnFindFieldCache;
    // Fixed-pitch font for showing plain-text output.
    const QFont& PlainFont() const { return plainFont_; }
    // The extension of the output: the template file's, "rtf" for the built-in template.
    QString TemplateExtension() const;

    // Renders MainTable into Output. Throws an Exception with a message for an
    // unknown template kind or no records; file errors pass on.
    void Render();
    // The main table for its prefix, else the related table OnFindTable gives
    // for the mapped name (opened when closed); null without LookupCache.
    TDataSet* FindTable(const QString& Name);

    // Strings := the names of the files in Dir whose extension is one of
    // "rtf", "txt", "htm", "html" (case ignored), sorted.
    static void ListTemplateFiles(QStringList& Strings, const QString& Dir);

private:
    struct FieldShown {
        QString name;
        bool visible;
    };

    void loadTemplate();
    void BuildDefaultTemplate();
    void RenderRange(TDataSet& Table, const QString& Prefix, int FirstLine, int LastLine, bool Iterate);
    QString ProcessLine(const QString& Line);
    void trackRtfFormatting(const QString& Line);
    // False when the token does not resolve (it is then written as it stands).
    bool EvalToken(const QString& Token, QString& Result);
    bool evalFieldToken(TDataSet& Table, const QString& Name, bool Label, QString& Result);
    void readTabs(const QString& Token);
    QString ApplyTabs(const QString& Line) const;
    QString FormatValue(const TField& Field) const;
    QString formatText(const QString& Text) const;
    // Text as ShownValueLimit has it written.
    QString shownValue(const QString& Text) const;
    QString escape(const QString& Text) const;
    bool LinkDetail(TDataSet& Master, TDataSet& Detail);
    void unlinkDetail(TDataSet& Detail);
    int linkedCount(TDataSet& Table);
    int findMarker(const QString& Marker, int From, int To = -1) const;
    QString mainPrefix() const;

    // HTML templates (PrintDetailHtml.cpp).
    void PrepareHtmlTemplate();
    void SplitMarkers(const QString& Line);
    void BuildListTable(int Position);
    void RenderListOnly();
    void AddDetailAnchor();
    void removeParagraphWrappers();
    void removeWorkLine(int Index);
    QString tagOpen(const QString& Name, const QStringList& Attributes) const;

    QString templateDir_;
    QStringList source_;
    QStringList work_;
    int escapeKind_ = tkRTF;
    bool builtIn_ = false;
    QString mainPrefix_;
    TDataSet* sectionTable_ = nullptr;
    QString sectionPrefix_;
    // Tables whose section is being rendered, outermost first: they are
    // linked already and are counted as they stand.
    QList<TDataSet*> openSections_;
    bool startSeen_ = false;
    bool directive_ = false;
    int lineIndex_ = 0;
    QList<int> tabs_;
    QString lastIndent_;
    QString lastPlain_;
    int tableStart_ = -1, tableTitle_ = -1, tableTable_ = -1, tableEnd_ = -1, afterTable_ = -1;
    // The working lines the renderer wrote itself (the list's title line, and
    // the list table from tableFirst_ up to afterTable_): their values go to
    // the output as they are, never read again for tokens.
    int titleLine_ = -1, tableFirst_ = -1;
    bool writtenLine(int Index) const;
    bool busy_ = false;
    mutable bool valuesCut_ = false;
    QFont plainFont_;
};
