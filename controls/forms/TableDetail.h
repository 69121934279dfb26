#pragma once
// A scroll box that lays out a whole record for editing without a designed
// form: for each field a right-justified caption label and a data editor
// beside it, one row under the other, chosen by the field's type. Rows are
// placed again when the panel is resized or its fonts, margins or colours
// change. The owner window may change an editor's kind, add controls below
// a row and move the running row position through the creation events.
//
// Every label, editor and button is a child of the panel's content widget
// and is freed by the panel when it clears.

#include "controls/edits/KestImage.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QMenu;
class QPushButton;
class TDataSet;
class TDataSource;
class TField;
class TKestLabel;

enum detailOption { SizeLabels = 1, SizeFields = 2, FixedSizedFields = 4, UseMemoforEdit = 8 };
using detailOptionSet = int;
enum detailFieldType { dftEdit = 0, dftMemo = 1, dftCheckBox = 2, dftComboEdit = 3 };

class TTableDetail : public QScrollArea {
    Q_OBJECT
public:
    using TDetailNotify = std::function<void(TDataSet& tab)>;
    using TDetailFieldBefore = std::function<void(TField& fld, int& ftype, int& newPos)>;
    using TDetailFieldAfter = std::function<void(TField& fld, QWidget* ctl, int& newPos)>;
    // The entries shown: field name and the field once resolved.
    using DisplayFieldList = QList<QPair<QString, TField*>>;

    explicit TTableDetail(QWidget* parent = nullptr);
    ~TTableDetail() override;

    TDataSource* Datasource() const { return datasource_; }
    // Clears the panel and, when Active, builds it again.
    void SetDatasource(TDataSource* Value);
    const QFont& LabelFont() const { return labelFont_; }
    void SetLabelFont(const QFont& Value);
    int LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return rightMargin_; }
    void SetRightMargin(int Value);
    int TopMargin() const { return topMargin_; }
    void SetTopMargin(int Value);
    int BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(int Value);
    int LabelOffset() const { return labelOffset_; }
    void SetLabelOffset(int Value);
    int LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int Value);
    QColor FieldColor() const { return fieldColor_; }
    void SetFieldColor(const QColor& Value);
    QColor FieldTextColor() const { return fieldTextColor_; }
    void SetFieldTextColor(const QColor& Value);
    int MaxFieldWidth() const { return maxFieldWidth_; }
    void SetMaxFieldWidth(int Value) { maxFieldWidth_ = Value; }
    int MaxLabelWidth() const { return maxLabelWidth_; }
    void SetMaxLabelWidth(int Value) { maxLabelWidth_ = Value; }
    bool Active() const { return active_; }
    void SetActive(bool Value);
    detailOptionSet Options() const { return options_; }
    void SetOptions(detailOptionSet Value) { options_ = Value; }
    // The list itself, for an owner that fills it and then sets Active.
    DisplayFieldList& DisplayFields() { return displayFields_; }
    // Copies the names; an empty list takes every field of the data set.
    // Throws the data set's field-not-found error for an unknown name.
    void SetDisplayFields(const QStringList& Names);
    TKestImage* CursorImage() const { return cursorImage_; }
    void SetCursorImage(TKestImage* Value) { cursorImage_ = Value; }

    std::function<void(QWidget* Sender)> OnDateDblClick;
    TDetailNotify BeforeCreate;
    TDetailNotify AfterCreate;
    std::function<void(QObject* Sender)> BeforeDelete;
    TDetailFieldBefore BeforeFieldCreate;
    TDetailFieldAfter AfterFieldCreate;
    // Given to every edit, memo and combo edit the panel makes (not owned).
    QPointer<QMenu> EditorPopupMenu;

    // A button below the current row (from AfterFieldCreate with its newPos).
    QPushButton* AddButton(const QString& Caption, int& Top);
    void ClearFields() { ClearControls(); }
    void ClearControls();
    int GetRowCount() const { return int(rows_.size()); }
    // 0 when the panel has no child controls, else the row count.
    int CountRows() const;
    // The editor of the label at row Index; null for a button row.
    QWidget* GetRowControl(int Index) const;
    // The first data control, in child order, whose field has that name (any case).
    QWidget* FindFieldControl(const QString& FieldName) const;
    // The widget the rows are children of.
    QWidget* Content() const { return content_; }
    // Where the next row goes; after a build the content height.
    int RunningTop() const { return top_; }
    int RowHeight() const { return rowHeight_; }

    void Build();
    void Relayout();

    // The caption cut from its end until it, with "...", fits Width in Metrics.
    static QString FitCaption(const QString& Caption, int Width, const QFontMetrics& Metrics);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measureLayout();
    TField* getDisplayField(int index);
    int fitFieldWidth(const TField& field) const;
    void addFieldRow(TField& field);
    void placeLabel(TKestLabel* label, TField* field, int top);
    void placeEditor(QWidget* editor, TField* field);
    void placeButton(QPushButton* button, int& top);
    QColor editorColor(QWidget* editor) const;
    void setBoundsIfChanged(QWidget* w, const QRect& r);

    QWidget* content_ = nullptr;
    TDataSource* datasource_ = nullptr;
    TDataSet* dataSet_ = nullptr;
    QFont labelFont_;
    int leftMargin_ = 4, rightMargin_ = 10, topMargin_ = 4, bottomMargin_ = 4, labelOffset_ = 8, lineSpacing_ = 6;
    QColor fieldColor_;
    QColor fieldTextColor_;
    int maxFieldWidth_ = 0, maxLabelWidth_ = 0;
    bool active_ = true;
    detailOptionSet options_ = SizeLabels | SizeFields;
    DisplayFieldList displayFields_;
    QPointer<TKestImage> cursorImage_;

    QList<QPointer<QWidget>> rows_;   // labels and added buttons, in creation order
    int top_ = 0;
    int rowHeight_ = 0, charWidth_ = 0, labelCharWidth_ = 0, memoHeight_ = 0, fieldLeft_ = 0;
    int scrollBarWidth_ = 0;
    QSize lastSize_{0, 0};
    bool resizing_ = false;
    bool relayouting_ = false;
};

// The field of a data edit, memo, check box, radio group, list box or combo
// edit; null for any other control.
TField* DataControlField(QWidget* Control);
