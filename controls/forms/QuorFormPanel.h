#pragma once
// The work-request form panel: the fields of one record as columns of
// labelled editors. The owner gives the column lists, the pairs of fields
// that share a row and a data source, and creates each editor itself in
// OnCreateField; the panel makes the caption labels and the separators,
// places, sizes and binds the editors, and maps field names to editors.

#include "QuorFormLayout.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class TDataSource;
class TField;
class TKestLabel;

// Field, the editor the owner made (null for none) and its caption label
// (null for check-box fields).
using TQuorFormCreateFieldEvent = std::function<void(TField* Field, QWidget*& Control, TKestLabel* Label)>;
using TQuorFormNotifyEvent = std::function<void(QObject* Sender)>;

class TQuorFormPanel : public QFrame {
    Q_OBJECT
public:
    explicit TQuorFormPanel(QWidget* parent = nullptr);
    ~TQuorFormPanel() override;

    // One entry per column, left to right; each lists field names separated
    // by blanks, ";" or line breaks, top to bottom.
    QStringList CurrentFields() const { return currentFields_; }
    void SetCurrentFields(const QStringList& Value) { currentFields_ = Value; }
    // name=value entries: a field and the field shown to its right.
    QStringList PairedFields() const { return pairedFields_; }
    void SetPairedFields(const QStringList& Value) { pairedFields_ = Value; }
    // Supplies the fields and is bound to the editors (not owned).
    TDataSource* Datasource() const { return datasource_; }
    void SetDatasource(TDataSource* Value) { datasource_ = Value; }
    // Check boxes and combo edits are left unbound.
    bool DesignMode() const { return designMode_; }
    void SetDesignMode(bool Value) { designMode_ = Value; }

    // The number of columns of the last layout pass (4 before the first).
    int ColumnCount() const { return columnCount_; }
    // The height and width the last pass needed, at the present zoom.
    int FormHeight() const { return layout_.FormHeight(); }
    int FormWidth() const { return layout_.FormWidth(); }

    // The window's zoom in percent (100 at first): lengths are taken by it
    // and heights follow the font. A change places what the last pass
    // made anew, then fires AfterZoom.
    int Zoom() const { return layout_.Zoom(); }
    void SetZoom(int Percent);

    // Builds the layout from CurrentFields, after clearing the previous one.
    // A failure of an event passes on after the separators were sized and
    // AfterLoadForm ran.
    void LoadForm();
    // BeforeClearForm, then frees the editors, labels and separators made by
    // the last pass.
    void ClearForm();
    // The editor placed for FieldName (any case); null when none.
    QWidget* FindFieldControl(const QString& FieldName) const;

    // The separators and caption labels of the last pass, left to right and
    // top to bottom.
    QList<QFrame*> Separators() const;
    QList<TKestLabel*> Labels() const;

    TQuorFormCreateFieldEvent OnCreateField;
    // Fired after an editor was placed and bound (the label may be null).
    std::function<void(TField* Field, QWidget* Control, TKestLabel* Label)> AfterCreateControl;
    TQuorFormNotifyEvent BeforeClearForm;
    TQuorFormNotifyEvent AfterLoadForm;
    TQuorFormNotifyEvent AfterZoom;

private:
    // One pass over the columns: Create makes the separators, labels and
    // editors; otherwise the ones made are placed again.
    void loadColumns(bool Create);
    void sizeSeparators();
    TKestLabel* labelOf(const QWidget* Editor) const;
    TKestLabel* CreateLabel(TField* Field, const QRect& Bounds);
    void SetupControl(QWidget* Editor, TKestLabel* Label, const QRect& Bounds, TField* Field);
    // Asks the owner for Field's editor; frees Label when none comes.
    QWidget* createEditor(TField* Field, TKestLabel*& Label);
    void dropLabel(TKestLabel*& Label);
    TField* findField(const QString& Name) const;
    int labelHeight() const;

    QStringList currentFields_;
    QStringList pairedFields_;
    TDataSource* datasource_ = nullptr;
    bool designMode_ = false;
    int columnCount_ = 4;
    TQuorFormLayout layout_;

    QHash<QString, QPointer<QWidget>> nameMap_;
    QList<QPointer<QWidget>> editors_;
    QList<QPointer<QFrame>> separators_;
    QList<QPointer<TKestLabel>> labels_;
};
