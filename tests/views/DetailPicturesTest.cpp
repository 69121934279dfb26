// Pictures of HTML output in the detail view: where a source is read from,
// and the viewer of a shown request getting its web pictures from a
// loopback server (or, when the fetch fails, no picture and no hang) and
// its local pictures from inside the template folder only.

#include "client/app/StartupConfig.h"
#include "controls/bars/QuorStatus.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/sys/AtomicFile.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/LoopbackHttp.h"
#include "views/templates/HtmlPictures.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

using kest::views::THtmlPictures;
using kest::views::WebPictureUrl;

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(HtmlPictures, WebSourcesAreFetchedAndOthersComeFromTheTemplateFolder)
{
    struct Case {
        const char* source;
        const char* url;   // empty: not fetched
    };
    const Case cases[] = {
        {"http://example.org/a.png", "http://example.org/a.png"},
        {"HTTPS://example.org/a.png", "HTTPS://example.org/a.png"},
        {"www.example.org/a.png", "http://www.example.org/a.png"},
        {"WWW.example.org/a.png", "http://WWW.example.org/a.png"},
        {"logo.png", ""},
        {"ftp://example.org/a.png", ""},
        {"file:///etc/hostname", ""},
        {"wwwlogo.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(WebPictureUrl(QLatin1String(c.source)), QLatin1String(c.url));
    }

    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("Print"));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/sub")));
    kest::writeFileAtomically(dir + QStringLiteral("/sub/in.png"), "inside");
    kest::writeFileAtomically(root.filePath(QStringLiteral("out.png")), "outside");
    THtmlPictures pictures;
    pictures.TemplateDir = dir + u'/';
    EXPECT_EQ(pictures.Picture(QStringLiteral("sub/in.png")), "inside");
    // The file outside does exist, so an empty result means it was refused. The three sources try
    // a relative path, an absolute path and a detour through a real subfolder.
    EXPECT_TRUE(pictures.Picture(QStringLiteral("../out.png")).isEmpty());
    EXPECT_TRUE(pictures.Picture(root.filePath(QStringLiteral("out.png"))).isEmpty());
    EXPECT_TRUE(pictures.Picture(QStringLiteral("sub/../../out.png")).isEmpty());

    // A web picture is only ever what its fetch gave.
    QTextDocument document;
    document.setHtml(QStringLiteral("<img src=\"www.example.org/a.png\"><img src=\"http://example.org/b.png\">"
                                    "<img src=\"sub/in.png\"><img src=\"www.example.org/a.png\">"));
    // The local picture is left out, and the source used twice is listed once, so it is fetched
    // once. The order is that of the document.
    EXPECT_EQ(pictures.Unfetched(document),
              (QStringList{QStringLiteral("www.example.org/a.png"), QStringLiteral("http://example.org/b.png")}));
    EXPECT_TRUE(pictures.Picture(QStringLiteral("www.example.org/a.png")).isEmpty());
    pictures.SetFetched(QStringLiteral("www.example.org/a.png"), true, "bytes");
    pictures.SetFetched(QStringLiteral("http://example.org/b.png"), false, "partial");
    EXPECT_TRUE(pictures.Unfetched(document).isEmpty());
    EXPECT_EQ(pictures.Picture(QStringLiteral("www.example.org/a.png")), "bytes");
    EXPECT_TRUE(pictures.Picture(QStringLiteral("http://example.org/b.png")).isEmpty());
}

class DetailPictures : public ::testing::Test {
protected:
    DetailPictures() : client_(3) {}
    void SetUp() override
    {
        ASSERT_TRUE(server_.listening());
        client_.start();
        programState().TemplateInfo = TemplateInfoType();
        // The program's time-out: a live server that is only slow to answer
        // on a busy machine still gives its picture. The case with a server
        // that never answers shortens it.
        kest::views::HtmlPictureLimits().MaxBytes = 20000;
        view_.SetDatabaseName(LogDatabaseName);
        view_.SetTableName(tblLog);
        view_.SetActive(true);
    }
    void TearDown() override
    {
        view_.Close();
    }

    // Shows request 2 through a template of the given picture sources.
    QPointer<TPrintViewForm> show(const QStringList& sources)
    {
        // The template is written to disk and named in the settings before the view is opened,
        // since the view renders from that file.
        QString html = QStringLiteral("<html><body>\n[%1!Start]\n<p>[%2]</p>\n").arg(tblLog, fld_Title);
        for (const QString& source : sources) {
            html += QStringLiteral("<img src=\"%1\">\n").arg(source);
        }
        html += QStringLiteral("[%1!End]\n</body>\n</html>\n").arg(tblLog);
        kest::writeFileAtomically(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("Pictures.htm")),
                                  html.toUtf8());
        programState().TemplateInfo.PrintTemplate = QStringLiteral("Pictures.htm");
        // Waiting runs the event loop, in which the window could be deleted. The QPointer then
        // turns null, and the condition checks it before each use.
        QPointer<TPrintViewForm> form =
            ShowDetailView(view_, QStringLiteral("2"), QString(), paShow, 1, {}, QStringLiteral("Request 2"));
        // ASSERT macros work only in functions returning void, so this helper uses EXPECT and
        // leaves it to the caller to assert the window.
        EXPECT_TRUE(form);
        if (form) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form && form->ShowsHtml(); }, kest::test::kPatientMs));
        }
        return form;
    }
    // Looks the picture up under the source exactly as the template wrote it. The document may
    // hold it as a pixmap, an image or the raw file bytes, so each form is turned into an image;
    // bytes that cannot be decoded give a null image.
    static QImage pictureIn(TPrintViewForm& form, const QString& source)
    {
        // Once laid out, the document keeps a picture as an image of its own.
        const QVariant got = form.HTMLViewer->document()->resource(QTextDocument::ImageResource, QUrl(source));
        if (got.userType() == QMetaType::QPixmap) {
            return got.value<QPixmap>().toImage();
        }
        if (got.userType() == QMetaType::QImage) {
            return got.value<QImage>();
        }
        return QImage::fromData(got.toByteArray());
    }

    LoopbackHttp server_;
    ClientFixture client_;
    TFilterTable view_;
};

TEST_F(DetailPictures, AFetchedPictureReachesTheViewerWhileTheWindowShowsLoading)
{
    server_.serve(QStringLiteral("/pic.png"), pngOf(7, 5));
    QStringList statusDuringFetch;
    QList<bool> enabledDuringFetch;
    QPointer<TPrintViewForm> form;
    // This runs while show() has not returned yet, so form is still null and the window has to be
    // found among the top-level widgets.
    server_.OnRequest = [&](const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TPrintViewForm*>(w)) {
                statusDuringFetch << f->StatusPanel->LastText();
                enabledDuringFetch << f->isEnabled();
                // The window stays while its pictures are fetched.
                EXPECT_FALSE(f->close());
            }
        }
    };
    form = show({server_.url(QStringLiteral("/pic.png"))});
    ASSERT_TRUE(form);
    // One entry means one request was made while one such window was open; a second fetch of the
    // same picture would add another.
    EXPECT_EQ(statusDuringFetch, QStringList{QStringLiteral("Loading...")});
    EXPECT_EQ(enabledDuringFetch, QList<bool>{false});
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->StatusPanel->LastText(), QString());
    EXPECT_EQ(pictureIn(*form, server_.url(QStringLiteral("/pic.png"))).size(), QSize(7, 5));
    delete form.data();
}

TEST_F(DetailPictures, FailedFetchesAndOutsideFilesGiveNoPicture)
{
    // The data starts with a valid picture, but the 40000 bytes after it exceed the limit of
    // 20000, so the whole fetch has to be given up.
    server_.serve(QStringLiteral("/big.png"), pngOf(400, 400) + QByteArray(40000, 'x'));
    server_.stall(QStringLiteral("/slow.png"));
    // The server never answers for slow.png, so the wait lasts the full time-out. One second keeps
    // the test short and must be set before the window is shown.
    kest::views::HtmlPictureLimits().TimeoutSeconds = 1;
    kest::writeFileAtomically(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("inside.png")), pngOf(3, 2));
    // Both exist: one named by its path, one reached by climbing out of the folder.
    const QString outside = QDir(client_.serverDir()).filePath(QStringLiteral("outside.png"));
    kest::writeFileAtomically(outside, pngOf(3, 2));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(LoopbackHttp::refusedPort());
    const QStringList none{server_.url(QStringLiteral("/big.png")), server_.url(QStringLiteral("/slow.png")),
                           server_.url(QStringLiteral("/missing.png")), refused, outside,
                           QStringLiteral("../../outside.png")};

    QElapsedTimer clock;
    clock.start();
    // The good picture comes last, so it also shows that the failures before it do not stop the
    // rest.
    QPointer<TPrintViewForm> form = show(none + QStringList{QStringLiteral("inside.png")});
    ASSERT_TRUE(form);
    // Even if the four web sources each used up their second one after the other, that would be
    // about 4 seconds; the remainder is room for a busy machine.
    EXPECT_LT(clock.elapsed(), 15000) << "each fetch ends within its time-out";
    EXPECT_TRUE(form->isEnabled());
    for (const QString& source : none) {
        SCOPED_TRACE(source.toStdString());
        const QImage shown = pictureIn(*form, source);
        EXPECT_EQ(shown.size(), kest::views::NoPicture().size());
        // The size alone could match by chance. The transparent pixel settles it, because the
        // pictures made by pngOf are opaque.
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    }
    EXPECT_EQ(pictureIn(*form, QStringLiteral("inside.png")).size(), QSize(3, 2));
    delete form.data();
}

} // namespace
} // namespace kest::test
