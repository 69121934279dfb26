/*
 * Checks that LoadFormIcon finds an icon by its bare name, as .png or .ico, through a Qt search
 * path redirected to a temporary folder.
 */
#include "data/gui/FormUtils.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// An "icons" search path on a folder of the test's own.
class IconFolder {
public:
    IconFolder()
    {
        // The search paths are global to the process, so the old ones are kept and put back by the
        // destructor, before folder_ is deleted.
        saved_ = QDir::searchPaths(kest::IconSearchPrefix);
        QDir::setSearchPaths(kest::IconSearchPrefix, {folder_.path()});
    }
    ~IconFolder() { QDir::setSearchPaths(kest::IconSearchPrefix, saved_); }
    void add(const QString& file, QColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        // One solid colour per file makes a single pixel enough to tell which icon was loaded.
        image.fill(colour);
        ASSERT_TRUE(image.save(folder_.file(file)));
    }

private:
    kest::test::TempFolder folder_;
    QStringList saved_;
};

QColor iconColour(const QWidget& form)
{
    // Reads a pixel near the middle of the 16 by 16 image, away from its edges.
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

