#pragma once
// Where the work-request form panel puts its separators, caption labels and
// editors: columns 120 pixels wide at 100 % zoom, a separator left of every column but the
// first, and rows that go down one field at a time. The panel walks the
// fields and asks this class for each rectangle, so the pixel rules can be
// tested without widgets.
//
//   TQuorFormLayout layout;  layout.BeginColumn(i, clientHeight);
//   QRect label = layout.LabelRect(w, h);  ...  layout.EndRow(editorRect);

#include <QList>
#include <QRect>
#include <QStringList>

class TQuorFormLayout {
public:
    static constexpr int Margin = 2;
    static constexpr int LeftMargin = 16;
    static constexpr int ColumnWidth = 120;
    static constexpr int ColumnGap = 10;
    static constexpr int EditorHeight = 18;
    // A field with a partner and the partner share the column: each editor
    // is half the column less 5; the partner's label is 60 wide.
    static constexpr int PairedWidth = ColumnWidth / 2 - 5;
    static constexpr int PartnerLabelWidth = 60;

    // The field names of each column: every entry split at blanks, ";" and
    // line breaks, empty names dropped (an empty entry is an empty column).
    static QList<QStringList> SplitColumns(const QStringList& CurrentFields);
    // The partner that the name=value entries of PairedFields give FieldName
    // (names compared without regard to case); empty when none.
    static QString PartnerOf(const QStringList& PairedFields, const QString& FieldName);

    // The zoom in percent (100 at first) that every length above is taken
    // by, rounded: a zoomed window's panel grows with its font.
    void SetZoom(int Percent) { zoom_ = Percent > 0 ? Percent : 100; }
    int Zoom() const { return zoom_; }
    int Zoomed(int Length) const;
    int ColumnW() const { return Zoomed(ColumnWidth); }
    int PairedW() const { return Zoomed(PairedWidth); }
    int PartnerLabelW() const { return Zoomed(PartnerLabelWidth); }
    // An editor's height: the zoomed design height, or more when its font
    // needs more (a text FontHeight high and a pixel above and below).
    int EditorH(int FontHeight) const;

    // Forgets the rows and the sizes needed.
    void Reset();
    // Starts column Column (from 0) at the top. Returns the separator left
    // of it, as high as a client area of ClientHeight allows; an empty
    // rectangle for the first column, which has none.
    QRect BeginColumn(int Column, int ClientHeight);

    int Left() const { return x_; }
    int Top() const { return y_; }
    // The caption label of the current row, Width wide and LabelHeight high.
    QRect LabelRect(int Width, int LabelHeight) const { return {x_, y_, Width, LabelHeight}; }
    // The partner's caption label, right of the paired editor.
    QRect PartnerLabelRect(int LabelHeight) const;
    // The left edge of the partner's editor.
    int PartnerLeft() const { return x_ + PairedW() + Zoomed(ColumnGap); }
    // The editor's top: the row's top for a field without a label, one
    // pixel below the label otherwise.
    int EditorTop(int LabelHeight) const { return LabelHeight > 0 ? y_ + LabelHeight + Zoomed(1) : y_; }

    // A label was placed: the height needed reaches its bottom.
    void AddLabel(const QRect& Label);
    // The row's editors were placed: the height needed reaches their
    // bottoms and the next row starts 3 pixels below the lowest.
    void EndRow(const QList<QRect>& Editors);

    // The lowest bottom of a placed label or editor plus the margin; 0
    // before anything was placed.
    int FormHeight() const { return height_; }
    // The last column's left edge + 120 + 16 (zoomed); 0 before a column.
    int FormWidth() const { return width_; }
    // The height of every separator once the pass has ended.
    int SeparatorHeight() const { return height_ - 2 * Zoomed(Margin); }

private:
    void reach(int bottom);

    int zoom_ = 100;
    int x_ = LeftMargin;
    int y_ = Margin;
    int height_ = 0;
    int width_ = 0;
};
