/*
 * Checks how MapFormFields rewrites the data field names of the controls on a form from the
 * mapper's "Old=New" entries. The fixture builds a window whose controls carry their field name in
 * a dynamic property; a test sets FieldRenameMap, runs the mapping and reads the names back.
 * Controls with a data source of their own are covered too, as are the "FieldList" widget that
 * receives the resulting names and the exception for a rename that is refused. The rename map has
 * to be set before the call, because the mapping works on its current content.
 */
#include "data/settings/IniMemo.h"
#include "data/tables/TableMapper.h"
#include "data/gui/FormFieldMapper.h"
#include "data/gui/FormUtils.h"
#include "platform/db/DataSource.h"
#include "platform/dbui/DBEdit.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DetailEdit : public QLineEdit {   // a subclass of the data edit
public:
    using QLineEdit::QLineEdit;
};

QString field(const QWidget* w) { return w->property(kest::DataFieldProperty).toString(); }

// A detail window with one data control of each kind, some nested in a panel.
class FormFieldMapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mapper is built on a reference to these settings, so settings_ is created first and,
        // being declared before mapper_, destroyed after it.
        settings_ = std::make_unique<TIniMemo>(dir_.file("KestSys.ini"));
        mapper_ = std::make_unique<TableMapper>(*settings_);
        auto* panel = new QWidget(&form_);
        status_ = bind(new QLineEdit(panel), "STATUS_");
        owner_ = bind(new DetailEdit(panel), "OWNER_");
        description_ = bind(new QPlainTextEdit(&form_), "DESCRIPTION_");
        resolution_ = bind(new QTextEdit(&form_), "Resolution_");
        approved_ = bind(new QCheckBox(&form_), "Approved_");
        priority_ = bind(new QComboBox(&form_), "PRIORITY_");
        effort_ = bind(new QSpinBox(&form_), "Est_Effort_");
        unbound_ = new QLineEdit(&form_);
    }

    template <class W>
    static W* bind(W* w, const char* name)
    {
        // Sets a dynamic property, which any QWidget can carry, so plain Qt controls can be bound
        // without a data-aware class.
        w->setProperty(kest::DataFieldProperty, QString::fromLatin1(name));
        return w;
    }

    kest::test::TempFolder dir_;
    std::unique_ptr<TIniMemo> settings_;
    std::unique_ptr<TableMapper> mapper_;
    QWidget form_;
    // These pointers do not own their controls; form_ deletes them through Qt's parent chain.
    QLineEdit* status_ = nullptr;
    DetailEdit* owner_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QTextEdit* resolution_ = nullptr;
    QCheckBox* approved_ = nullptr;
    QComboBox* priority_ = nullptr;
    QSpinBox* effort_ = nullptr;
    QLineEdit* unbound_ = nullptr;
};

} // namespace

TEST_F(FormFieldMapper, RenamesEditsMemosAndCheckBoxes)
{
    auto* list = new QListWidget(&form_);
    // The list is handed over by object name alone; MapFormFields gets no pointer to it.
    list->setObjectName("FieldList");
    mapper_->FieldRenameMap = {"status_=State_", "OWNER_=Engineer_", "Description_=Details_",
                               "Approved_=Signed_Off_", "PRIORITY_=Urgency_", "Est_Effort_=Guess_"};
    MapFormFields(*mapper_, form_);

    EXPECT_EQ(field(status_), "State_");   // old names compare without case
    EXPECT_EQ(field(owner_), "Engineer_");
    EXPECT_EQ(field(description_), "Details_");
    // No entry renames Resolution_, so it keeps its name and its mixed case, yet it still appears
    // in the list below.
    EXPECT_EQ(field(resolution_), "Resolution_");
    EXPECT_EQ(field(approved_), "Signed_Off_");
    // Combos and spin boxes are not among the controls renamed here.
    EXPECT_EQ(field(priority_), "PRIORITY_");
    EXPECT_EQ(field(effort_), "Est_Effort_");
    // A control without the property stays without a name and adds no item to the list.
    EXPECT_EQ(field(unbound_), "");

    // Every renamed kind of control adds its (new) field name, in the controls' order.
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items.append(list->item(i)->text());
    }
    EXPECT_EQ(items, (QStringList{"State_", "Engineer_", "Details_", "Resolution_", "Signed_Off_"}));
}

TEST_F(FormFieldMapper, WithoutRenamesNothingChanges)
{
    auto* list = new QComboBox(&form_);
    list->setObjectName("FieldList");
    MapFormFields(*mapper_, form_);
    EXPECT_EQ(field(status_), "STATUS_");
    // With no renames set the list stays empty, although five controls of the renamed kinds are
    // bound.
    EXPECT_EQ(list->count(), 0);

    // A field list that is a combo is filled as well.
    mapper_->FieldRenameMap = {"Title_=Heading_"};
    MapFormFields(*mapper_, form_);
    // The entry matches no control here, but a map that is not empty is enough to fill the list:
    // status, owner, description, resolution and approved make 5.
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(0), "STATUS_");
}

TEST_F(FormFieldMapper, OnlyTheSourcesControlsAndOnlyOnce)
{
    TDataSource requests;
    TDataSource notes;
    auto* title = new TDBEdit(&form_);
    title->SetDataSource(&requests);
    title->SetDataField("Title_");
    auto* author = new TDBEdit(&form_);
    author->SetDataSource(&requests);
    author->SetDataField("DESC_AUTHOR_");
    auto* noteAuthor = new TDBEdit(&form_);
    noteAuthor->SetDataSource(&notes);
    noteAuthor->SetDataField("DESC_AUTHOR_");
    // Title_ and Heading_ swapped: an editor already bound by the site's
    // name (the dictionary's renamed constant) keeps it.
    mapper_->FieldRenameMap = {"Title_=Heading_", "Heading_=Title_", "DESC_AUTHOR_=Written_By_"};
    // With a source given, title stays because its name Title_ is also the new name in
    // "Heading_=Title_". DESC_AUTHOR_ is no entry's new name, so author changes, while noteAuthor
    // hangs on the other source.
    MapFormFields(*mapper_, form_, &requests);
    EXPECT_EQ(title->DataField(), "Title_");
    EXPECT_EQ(author->DataField(), "Written_By_");
    EXPECT_EQ(noteAuthor->DataField(), "DESC_AUTHOR_");
    EXPECT_EQ(field(status_), "STATUS_");   // bound to no source
}

TEST_F(FormFieldMapper, AnIllegalRenameIsRefused)
{
    const QString long41(41, u'x');
    mapper_->FieldRenameMap = {"STATUS_=" + long41};
    try {
        MapFormFields(*mapper_, form_);
        // FAIL leaves the test at once, so the last check runs only after the exception was
        // caught.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Illegal field rename, field: STATUS_ = " + long41);
    }
    // The refused rename must leave the control's old name in place.
    EXPECT_EQ(field(status_), "STATUS_");
}
