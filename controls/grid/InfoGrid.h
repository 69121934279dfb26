#pragma once
// A two-column caption/value grid for information pages: captions in
// column 0, values in column 1, on the button face; a cell reading "-"
// draws a rule instead.

#include <QTableWidget>

class TInfoGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TInfoGrid(QWidget* Parent = nullptr);

    // Least width of the caption column (0: none).
    int MinCol1Width() const { return minCol1Width_; }
    void SetMinCol1Width(int Value) { minCol1Width_ = Value; }

    // Starts over: one empty row, row height from the font.
    void ClearLines();
    // Adds a line; the caption column is sized for the widest caption.
    void AddLine(const QString& Caption, const QString& Value);
    void AddBlankLine();
    // Sizes the caption column for the widest caption (at least
    // MinCol1Width), gives the rest to the value column and, with
    // FitHeight, makes the grid as high as its rows.
    void SizeColumns(bool FitHeight);

private:
    int minCol1Width_ = 0;
    int lastLine_ = -1;
    int widestCaption_ = 0;
};
