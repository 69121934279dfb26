#include "data/gui/FormUtils.h"
#include "tests/support/TestSeams.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// An "icons" search path on a folder of the test's own.
class IconFolder {
public:
    IconFolder()
    {
        saved_ = QDir::searchPaths(kest::IconSearchPrefix);
        QDir::setSearchPaths(kest::IconSearchPrefix, {folder_.path()});
    }
    ~IconFolder() { QDir::setSearchPaths(kest::IconSearchPrefix, saved_); }
    void add(const QString& file, QColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder_.file(file)));
    }

private:
    kest::test::TempFolder folder_;
    QStringList saved_;
};

QColor iconColour(const QWidget& form)
{
    return form.windowIcon().pixmap(16).toImage().pixelColor(8, 8);
}

} // namespace

TEST(FormSetup, LoadFormIconFindsTheNamedIcon)
{
    IconFolder icons;
    icons.add("TREE.png", Qt::green);
    icons.add("FLAG.ico", Qt::red);

    QWidget form;
    EXPECT_TRUE(LoadFormIcon(form, "TREE"));
    EXPECT_EQ(iconColour(form), QColor(Qt::green));
    EXPECT_TRUE(LoadFormIcon(form, "FLAG"));
    EXPECT_EQ(iconColour(form), QColor(Qt::red));

    // A name without an icon leaves the form's icon as it was.
    EXPECT_FALSE(LoadFormIcon(form, "RULES"));
    EXPECT_EQ(iconColour(form), QColor(Qt::red));
}

TEST(FormSetup, LookupCombosGetTheHeightAndTheFormsFont)
{
    QWidget form;
    QFont formFont = form.font();
    formFont.setPointSize(11);
    form.setFont(formFont);

    auto* lookup = new QComboBox(&form);
    lookup->setProperty(kest::DataFieldProperty, "PRIORITY_");
    QFont small = lookup->font();
    small.setPointSize(6);
    lookup->setFont(small);
    auto* plain = new QComboBox(&form);   // not bound to a field: not a lookup combo
    auto* edit = new QLineEdit(&form);
    edit->setProperty(kest::DataFieldProperty, "Title_");
    const int plainHeight = plain->sizeHint().height();

    SetLookupComboHeights(form, 17);
    EXPECT_EQ(lookup->height(), 17);
    EXPECT_EQ(lookup->minimumHeight(), 17);
    EXPECT_EQ(lookup->maximumHeight(), 17);
    EXPECT_FALSE(lookup->hasFrame());
    EXPECT_EQ(lookup->font().pointSize(), 11);

    EXPECT_TRUE(plain->hasFrame());
    EXPECT_EQ(plain->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(plain->sizeHint().height(), plainHeight);
    EXPECT_EQ(edit->maximumHeight(), QWIDGETSIZE_MAX);
}
