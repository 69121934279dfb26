#pragma once
// A picture that switches to a second image while the mouse is over it and
// can recolour its background. Windows use one as the row cursor beside
// their data fields.

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>

class TKestImage : public QLabel {
    Q_OBJECT
public:
    explicit TKestImage(QWidget* parent = nullptr);
    ~TKestImage() override;

    // The picture shown (the streamed one, or image 0 or 1 of the list).
    QPixmap Picture() const { return picture_; }
    void SetPicture(const QPixmap& Value);

    // Image 0 is shown normally, image 1 while the mouse is over the
    // picture. An empty list keeps the current picture.
    const QList<QPixmap>& ImageList() const { return imageList_; }
    void SetImageList(const QList<QPixmap>& Value);

    // The background colour: every pixel of the picture's background (the
    // colour of its top-left pixel) takes it.
    QColor FillColor() const { return fillColor_; }
    void SetFillColor(const QColor& Value);
    // Stored only.
    bool ReplaceColor() const { return replaceColor_; }
    void SetReplaceColor(bool Value) { replaceColor_ = Value; }

    bool Hot() const { return hot_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Show(const QPixmap& picture);

    QPixmap picture_;
    QList<QPixmap> imageList_;
    QColor fillColor_ = QColor(0xC0, 0xC0, 0xC0);
    bool replaceColor_ = false;
    bool hot_ = false;
};
