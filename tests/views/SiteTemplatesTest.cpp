// The templates a new server directory gets render every field they name,
// the last one included, for one record and for all of them.

#include "TemplateFixture.h"

#include "tools/NewServer.h"

using namespace kest::test;

TEST_F(TemplateFixture, SiteTemplatesRenderEveryFieldForOneAndForAllRecords)
{
    kest::tools::writeTemplates(folder_.file(QStringLiteral("site")));
    const QString dir = folder_.file(QStringLiteral("site/") + kest::tools::PrintTemplateFolder);
    pd_.SetTemplateDir(dir);
    ASSERT_EQ(pd_.TemplateFiles,
              (QStringList{QStringLiteral("Default.htm"), QStringLiteral("Default.rtf"), QStringLiteral("Default.txt")}));
    pd_.TableTitle = QStringLiteral("All requests");
    for (const QString& name : pd_.TemplateFiles) {
        SCOPED_TRACE(name.toStdString());
        pd_.TemplateFile = pd_.TemplateDir() + name;
        moveTo(2);
        pd_.PrintAll = false;
        pd_.Options = 0;
        pd_.Render();
        QString out = pd_.Output.join(u'\n');
        EXPECT_TRUE(out.contains(QStringLiteral("Request 2")));
        // The description is the last field line of each template.
        EXPECT_TRUE(out.contains(QStringLiteral("second")));
        EXPECT_FALSE(out.contains(QStringLiteral("Request 1")));
        EXPECT_FALSE(out.contains(u'[')) << out.toStdString();

        pd_.PrintAll = true;
        pd_.Options = name.endsWith(QStringLiteral(".htm")) ? tpoWriteTable : 0;
        pd_.Render();
        out = pd_.Output.join(u'\n');
        for (const char* value : {"first", "second", "Request 3"}) {
            EXPECT_TRUE(out.contains(QLatin1String(value))) << value;
        }
        EXPECT_FALSE(out.contains(u'[')) << out.toStdString();
    }
    // The text template lines its values up at column 20.
    pd_.TemplateFile = pd_.TemplateDir() + QStringLiteral("Default.txt");
    pd_.PrintAll = false;
    moveTo(2);
    pd_.Render();
    const QStringList titleLine = pd_.Output.filter(QStringLiteral("Request 2"));
    ASSERT_EQ(titleLine.size(), 1);
    EXPECT_EQ(titleLine[0].indexOf(QStringLiteral("Request 2")), 19);
}
