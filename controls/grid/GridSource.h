#pragma once
// Ordinary controls as the editors of a grid's columns. A TGridSource
// watches one table view and keeps a list of floaters; each floater puts
// its control over the current cell of the column whose field it serves
// (as the cell's editor), and can paint the control into the other rows.
// The view's column is told by its field name: the horizontal header's
// Qt::UserRole data, or its text when the header has no such data.
//
// A control asks to float through a TGridParent (the GridParent of the
// data-aware combo).

#include <QColor>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemDelegate;
class TGridSource;

enum TAlwaysShowEditing { seAuto, seTrue };
enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// The field a view's column shows: the header's Qt::UserRole data, else its text.
QString GridColumnField(const QTableView* Grid, int Column);

// Where a floater's control goes in cell R of a column ColumnWidth wide:
// the cell's size with FitToCell (an editor-only floater R's width, others
// the column's), else ControlSize centred in R (divisions truncated).
QRect FloaterRect(const QRect& R, int ColumnWidth, const QSize& ControlSize, bool FitToCell, bool EditorOnly);

// The panel a floating control can sit in. Clicks anywhere on it go to
// its control.
class TGridPanel : public QFrame {
    Q_OBJECT

public:
    explicit TGridPanel(QWidget* parent = nullptr);
    void SetBevel(TPanelBevel Bevel);
    void SetColor(const QColor& Color);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TFloater {
public:
    using TGridMessageEvent = std::function<void(TGridSource* Sender, QEvent* Message)>;

    TFloater() = default;
    TFloater(const TFloater&) = delete;
    TFloater& operator=(const TFloater&) = delete;
    // Copies the settings and the control of Source.
    void Assign(const TFloater& Source);

    TGridSource* Source() const { return source_; }
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* c) { control_ = c; }
    TAlwaysShowEditing AlwaysShowEditing() const { return alwaysShowEditing_; }
    void SetAlwaysShowEditing(TAlwaysShowEditing v);
    TPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TPanelBevel v);
    QColor Color() const { return color_; }
    void SetColor(const QColor& v);
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& v);
    bool FitToCell() const { return fitToCell_; }
    void SetFitToCell(bool v);
    bool EditorOnly() const { return editorOnly_; }
    void SetEditorOnly(bool v);
    bool UsePanel() const { return usePanel_; }
    void SetUsePanel(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // The view column of its field; -1 when no column shows it under that exact name.
    int Col = -1;
    QWidget* HomeParent() const { return homeParent_; }
    TGridPanel* Panel() const { return panel_; }
    // True while the control is being painted into a row.
    bool Painting = false;
    // Called after each event of the view has been handled.
    TGridMessageEvent OnGridMessage;

private:
    friend class TGridSource;
    friend class TFloaters;
    QWidget* target() const;
    void changed();

    TGridSource* source_ = nullptr;
    QPointer<QWidget> control_;
    TAlwaysShowEditing alwaysShowEditing_ = seAuto;
    TPanelBevel bevel_ = bvNone;
    QColor color_{192, 192, 192};
    QString fieldName_;
    bool fitToCell_ = true;
    bool editorOnly_ = true;
    bool usePanel_ = false;
    bool visible_ = true;
    QPointer<QWidget> homeParent_;
    QPointer<TGridPanel> panel_;
    bool adopted_ = false;
};

// The floaters of one source, owned by it.
class TFloaters {
public:
    explicit TFloaters(TGridSource* Source) : source_(Source) {}
    int Count() const { return int(items_.size()); }
    TFloater* Item(int i) const { return items_.at(i).get(); }
    TFloater* Add(std::unique_ptr<TFloater> Floater);
    // Takes the floater out and frees it.
    void Remove(TFloater* Floater);
    TFloater* FindByControl(const QWidget* Control) const;
    // Frees every floater, the last first.
    void Clear();
    void Assign(const TFloaters& Source);

private:
    TGridSource* source_;
    std::vector<std::unique_ptr<TFloater>> items_;
};

class TGridSource : public QObject {
    Q_OBJECT

public:
    // Owner is the grid's owner (its parent widget); the source is its child.
    explicit TGridSource(QObject* Owner);
    ~TGridSource() override;

    QTableView* Grid() const { return grid_; }
    // Throws when another source of the same owner already serves the grid.
    void SetGrid(QTableView* Grid);
    bool Active() const { return active_; }
    void SetActive(bool v);
    TFloaters& Floaters() { return floaters_; }
    // The field of the view's current column; empty when none.
    QString SelectedField() const;
    // The source among Owner's children that serves Grid, or null.
    static TGridSource* Find(const QObject* Owner, const QTableView* Grid);

    // Placement after a change; runs once when control returns to the event loop.
    void SchedulePlacement();
    // Places every floater now.
    void PlaceFloaters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFloaters;
    friend class TFloater;
    void activate();
    void deactivate();
    void adopt(TFloater* f);
    void release(TFloater* f);
    void added(TFloater* f);
    void removing(TFloater* f);
    void refreshCols();
    bool onSelectedField(const TFloater* f) const;
    bool hasFocus(const TFloater* f) const;
    void hideFloater(TFloater* f);
    void hideAll(bool exceptFocused);
    void place(TFloater* f, int row, int column, bool forced);
    void paintRows(QPaintEvent* e);
    bool gridKey(QKeyEvent* e);

    QPointer<QTableView> grid_;
    bool active_ = false;
    bool placementPending_ = false;
    bool inPaint_ = false;
    TFloaters floaters_{this};
    std::vector<QMetaObject::Connection> connections_;
    std::unique_ptr<QAbstractItemDelegate> noEditor_;
    std::vector<std::pair<int, QPointer<QAbstractItemDelegate>>> savedDelegates_;
};

// How a control asks to float over a grid's column: set Grid and Field and
// attach. Created with its control; the floater lives in the grid's source.
class TGridParent {
public:
    explicit TGridParent(QWidget* Control);
    virtual ~TGridParent();
    TGridParent(const TGridParent&) = delete;
    TGridParent& operator=(const TGridParent&) = delete;

    // Always "2.2"; kept for stored settings that name it.
    QString Version() const { return QStringLiteral("2.2"); }
    void SetVersion(const QString&) {}
    TAlwaysShowEditing AlwaysShowEditing() const { return alwaysShowEditing_; }
    void SetAlwaysShowEditing(TAlwaysShowEditing v);
    QTableView* Grid() const { return grid_; }
    // Detaches from the old grid; attaches to the new one when it was attached before.
    void SetGrid(QTableView* Grid);
    QString Field() const { return field_; }
    void SetField(const QString& v);
    bool FitToCell() const { return fitToCell_; }
    void SetFitToCell(bool v);
    bool EditorOnly() const { return editorOnly_; }
    void SetEditorOnly(bool v);
    bool UsePanel() const { return usePanel_; }
    void SetUsePanel(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    // Makes the control's floater on Grid (creating the grid's source when
    // it has none). Nothing without a control or grid.
    virtual void AttachToGrid();
    // Frees the control's floater, if any.
    virtual void DetachFromGrid();
    // The control's floater, or null.
    TFloater* Floater() const;

protected:
    QPointer<QWidget> control_;
    TAlwaysShowEditing alwaysShowEditing_ = seAuto;
    TPanelBevel bevel_ = bvRaised;
    QColor color_;
    QPointer<QTableView> grid_;
    QString field_;
    bool fitToCell_ = true;
    bool editorOnly_ = true;
    bool usePanel_ = false;
    bool visible_ = true;
};

// The grid parent of the incremental combo: an editor that fits its cell.
class TIncGridParent : public TGridParent {
public:
    explicit TIncGridParent(QWidget* Control);
};
