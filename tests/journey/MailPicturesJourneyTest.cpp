// The pictures of a mailed template reach the reader whatever the
// document's shape: File > Send... of a list window and the request
// window's Mail, through the mail window and the loopback SMTP server, the
// message read back with a MIME parser. A document beyond the HTML
// parser's limits goes as written with its picture attached; one within
// them has its picture as a related part its source points at.

#include "JourneyClient.h"

#include "client/app/StartupConfig.h"
#include "client/detail/ProbForm.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorEdit.h"
#include "data/settings/Globals.h"
#include "platform/sys/AtomicFile.h"
#include "tests/platform_mail/ReceivedMail.h"
#include "views/mail/SMTPForm.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace kest::test {
namespace {

const QByteArray Picture("\x89PNG\r\n\x1a\npicture", 15);

// The mail template: its request line with the picture, then Filler. The
// last two lines of a template are never written.
QByteArray mailTemplate(const QByteArray& filler)
{
    return "<html><body>\n<p>Request [id] <img src=\"a.png\"></p>\n" + filler + "\n</body></html>\n<!-- a -->\n<!-- b -->\n";
}

// Answers the mail window the next command opens: the address and Marker
// as its subject, then a click on Send.
class MailWindowAnswer {
public:
    explicit MailWindowAnswer(const QString& marker)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, marker] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TSMTPForm*>(window);
                if (form == nullptr || !form->isVisible()) {
                    continue;
                }
                // A window still open after Send did not send: it goes, so
                // that the command returns and the case fails.
                if (answered_) {
                    stayed_ = true;
                    form->hide();
                    continue;
                }
                answered_ = true;
                form->ToEdit->SetAddressText(QStringLiteral("reader@example.org"));
                form->SubjectEdit->setFocus();
                form->SubjectEdit->selectAll();
                QTest::keyClicks(form->SubjectEdit, marker);
                QTest::mouseClick(form->SendButton, Qt::LeftButton);
            }
        });
        timer_.start();
    }
    bool answered() const { return answered_; }
    bool stayed() const { return stayed_; }

private:
    QTimer timer_;
    bool answered_ = false;
    bool stayed_ = false;
};

// Request 2's detail window, opened from the tab of all requests.
TProbForm* openRequest(TPevForm& main)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    const int row = int(shownColumn(*main.Grid, fld_ID).indexOf(QStringLiteral("2")));
    if (row < 0) {
        return nullptr;
    }
    doubleClickRow(*main.Grid, row);
    return qobject_cast<TProbForm*>(clientState().ProbForm.data());
}

TEST(MailPicturesJourney, ThePictureGoesAlongWhateverTheDocumentsShape)
{
    if (smtpServer().isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_SMTP is not set (start scripts/test-servers.sh)";
    }
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    client.exec([] { return QStringLiteral("update %1 set %2 = 'tester@example.org' where %3 = 'TESTER'")
                         .arg(tblPeople, fld_Email, fld_Name); });
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    programState().MailInfo.MailType = 2;
    programState().MailInfo.SMTPServer = smtpServer();
    programState().MailInfo.SMTPTimout = 10;
    programState().TemplateInfo.MailTemplate = QStringLiteral("Default.htm");
    programState().TemplateInfo.MailImages = true;
    programState().TemplateInfo.MailAttach = false;
    const QDir templates(clientState().PrintTemplateDir);
    ASSERT_TRUE(templates.mkpath(QStringLiteral(".")));
    kest::writeFileAtomically(templates.filePath(QStringLiteral("a.png")), Picture);

    QByteArray nested;
    for (int i = 0; i < 25000; ++i) {
        nested += "<div>";
    }
    struct Shape {
        const char* name;
        QByteArray filler;
        bool pointedAt; // the source points at a related part
    };
    const Shape shapes[] = {
        {"25,000 nested div: beyond the parser's limits", nested, false},
        {"a short letter", "<p>Thank you.</p>", true},
    };
    enum class Window { List, Request };
    for (const Window window : {Window::List, Window::Request}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(window == Window::List ? "File > Send... of a list window: "
                                                            : "the request window's Mail: ")
                         + shape.name);
            kest::writeFileAtomically(templates.filePath(QStringLiteral("Default.htm")), mailTemplate(shape.filler));
            const QString marker = QStringLiteral("Pictures ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            ScriptedBoxes boxes;
            MailWindowAnswer answer(marker);
            if (window == Window::List) {
                QPointer<TCrossTabForm> list = openByButton(*main, QStringLiteral("ListButton"));
                ASSERT_NE(list, nullptr);
                auto* send = list->findChild<QAction*>(QStringLiteral("Send1"));
                ASSERT_NE(send, nullptr);
                send->trigger();
                delete list.data();
            } else {
                QPointer<TProbForm> request = openRequest(*main);
                ASSERT_NE(request, nullptr);
                QTest::mouseClick(request->MailButton, Qt::LeftButton);
                delete request.data();
            }
            ASSERT_TRUE(answer.answered()) << "no mail window opened";
            EXPECT_FALSE(answer.stayed()) << "the mail window stayed open after Send";
            for (const MessageBoxRequest& box : boxes.shown()) {
                ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
            }

            const auto got = receivedWith(marker.toUtf8());
            ASSERT_TRUE(got);
            const auto picture = std::find_if(got->parts.begin(), got->parts.end(),
                                              [](const ReceivedMail::Part& p) { return p.filename == "a.png"; });
            ASSERT_NE(picture, got->parts.end()) << got->structure().toStdString() << got->html.left(300).toStdString();
            EXPECT_EQ(picture->type, "image/png");
            const auto bytes = std::find_if(got->attachments.begin(), got->attachments.end(),
                                            [](const auto& a) { return a.first == "a.png"; });
            ASSERT_NE(bytes, got->attachments.end());
            EXPECT_EQ(bytes->second, Picture);
            // The document: the message's HTML, or the attachment beside the text.
            QString html = got->html;
            for (const auto& [name, data] : got->attachments) {
                if (name.endsWith(QLatin1String(".htm"))) {
                    html = QString::fromUtf8(data);
                }
            }
            ASSERT_TRUE(html.contains(QStringLiteral("<p>Request "))) << got->structure().toStdString();
            if (shape.pointedAt) {
                ASSERT_FALSE(picture->contentId.isEmpty()) << got->structure().toStdString();
                EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"cid:") + picture->contentId + u'"'));
            } else {
                EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"a.png\">")));
            }
        }
    }
}

} // namespace
} // namespace kest::test
