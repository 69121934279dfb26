/*
 * Builds a five-tab dialog over a report's settings and moves values between the two. The
 * constructor creates the widgets once; LoadRepProperties must then supply the settings, since
 * ApplyChanges refuses to work without them. Until an apply, edits live in the widgets alone, with
 * the sample labels and memos carrying the chosen fonts. ApplyChanges validates the eight
 * measurements first, then writes everything back and notifies the report. The memo used last,
 * tracked by an event filter, is the target of the token and font buttons.
 */
#include "RepProperties.h"

#include "RepPropertiesLogic.h"

#include "controls/forms/FormList.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// Indexed by TRepPropertiesLogic::TEdit, like Edits, so the order has to follow that enumeration.
const char* const editNames[] = {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin",
                                 "RowSpacing", "ColSpacing", "HeaderOffset", "FooterOffset"};
// Indexed like Memos: 0 to 2 are the header's, 3 to 5 the footer's.
const char* const memoNames[] = {"HeaderLeft", "HeaderCenter", "HeaderRight", "FooterLeft", "FooterCenter", "FooterRight"};

// The blocks in memo order: left, centre, right (the blocks' own order).
const int blockOfMemo[] = {0, 1, 2};

// Takes the font without its colour; the samples do not show a colour, and an apply stores black.
QFont sampleFont(const TFontSetting& Font)
{
    return Font.Font;
}

} // namespace

TRepProperties::TRepProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RepProperties"));
    setWindowTitle(QStringLiteral("Report Properties"));
    setFixedSize(579, 455);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    NoteBook = new QTabWidget(this);
    NoteBook->setObjectName(QStringLiteral("NoteBook"));
    // The tab order is relied on by number: 0 is where ApplyChanges shows a refused value, and 3
    // and 4 are Header and Footer in the handler below and in InsertToken.
    NoteBook->addTab(buildPage(), QStringLiteral(" Page "));
    NoteBook->addTab(buildFonts(), QStringLiteral(" Fonts "));
    NoteBook->addTab(buildLines(), QStringLiteral(" Lines "));
    NoteBook->addTab(buildBlocks(true), QStringLiteral(" Header "));
    NoteBook->addTab(buildBlocks(false), QStringLiteral(" Footer "));
    layout->addWidget(NoteBook, 1);
    // Moving the focus to the left memo also makes it LastEditor through eventFilter, so the
    // insert buttons of the new page do not write into a memo on the page just left.
    connect(NoteBook, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 3) {
            Memos[0]->setFocus();
        } else if (index == 4) {
            Memos[3]->setFocus();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [this, buttons](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // Buttons in a QDialog are auto-default unless told otherwise; with this off, Enter in an
        // edit does not press one of these.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OkButton = button("OkButton", QStringLiteral("OK"), QStringLiteral("Accept changes and close"));
    CancelButton = button("CancelButton", QStringLiteral("Cancel"), QStringLiteral("Cancels changes and closes form"));
    ApplyButton = button("ApplyButton", QStringLiteral("Apply"), QStringLiteral("Applies Changes"));
    QPushButton* help = button("HelpButton", QStringLiteral("Help"), QString());
    layout->addLayout(buttons);
    // A refused value keeps the dialog open, with the focus on the field to correct.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (ApplyChanges()) {
            close();
        }
    });
    // Nothing needs undoing here, because the settings change only in ApplyChanges. What an
    // earlier Apply stored stays stored.
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { (void)ApplyChanges(); });
    connect(help, &QPushButton::clicked, this, [] {
        ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
    });
}

QWidget* TRepProperties::buildPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto group = [](const QString& title) {
        auto* g = new QGroupBox(title);
        // The layout installs itself on the group box, which owns it. addEdit casts the box's
        // layout back to a grid, so its boxes must come from this helper.
        new QGridLayout(g);
        return g;
    };
    // Places one labelled row and files the edit under its TEdit number, which is how loading,
    // checking and focusing find it again.
    auto addEdit = [this](QGroupBox* g, int edit, const QString& label, int row) {
        auto* l = static_cast<QGridLayout*>(g->layout());
        auto* e = new QLineEdit(g);
        e->setObjectName(QLatin1String(editNames[edit]));
        e->setMaxLength(MaxInchText);
        Edits[size_t(edit)] = e;
        l->addWidget(new QLabel(label, g), row, 0);
        l->addWidget(e, row, 1);
        l->addWidget(new QLabel(QStringLiteral("inches"), g), row, 2);
    };
    QGroupBox* margins = group(QStringLiteral("Page Margins"));
    addEdit(margins, TRepPropertiesLogic::edTop, QStringLiteral("Top"), 0);
    addEdit(margins, TRepPropertiesLogic::edBottom, QStringLiteral("Bottom"), 1);
    addEdit(margins, TRepPropertiesLogic::edLeft, QStringLiteral("Left"), 2);
    addEdit(margins, TRepPropertiesLogic::edRight, QStringLiteral("Right"), 3);
    QGroupBox* line = group(QStringLiteral("Line"));
    addEdit(line, TRepPropertiesLogic::edRowSpacing, QStringLiteral("Spacing"), 0);
    QGroupBox* column = group(QStringLiteral("Column"));
    addEdit(column, TRepPropertiesLogic::edColSpacing, QStringLiteral("Spacing"), 0);
    QGroupBox* offsets = group(QStringLiteral("Header and Footer Offsets"));
    addEdit(offsets, TRepPropertiesLogic::edHeaderOffset, QStringLiteral("Header Offset"), 0);
    addEdit(offsets, TRepPropertiesLogic::edFooterOffset, QStringLiteral("Footer Offset"), 1);
    // Margins spans two rows so that Line and Column stack beside it.
    grid->addWidget(margins, 0, 0, 2, 1);
    grid->addWidget(line, 0, 1);
    grid->addWidget(column, 1, 1);
    grid->addWidget(offsets, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TRepProperties::buildFonts()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Makes one group of button and sample label. The label is more than a preview: chooseFont
    // sets its font and ApplyChanges reads that font back.
    auto sample = [this, layout](const QString& title, const QString& button, const char* name, const QString& text) {
        auto* g = new QGroupBox(title);
        auto* l = new QHBoxLayout(g);
        auto* b = new QPushButton(button, g);
        auto* s = new QLabel(text, g);
        s->setObjectName(QLatin1String(name));
        s->setFrameShape(QFrame::Panel);
        s->setFrameShadow(QFrame::Sunken);
        s->setMinimumHeight(40);
        s->setAlignment(Qt::AlignCenter);
        s->setAutoFillBackground(true);
        l->addWidget(b);
        l->addWidget(s, 1);
        layout->addWidget(g);
        connect(b, &QPushButton::clicked, this, [this, s] { chooseFont(s); });
        return s;
    };
    TitleText = sample(QStringLiteral("Title"), QStringLiteral("Title Font"), "TitleText", QStringLiteral("Title"));
    LineText = sample(QStringLiteral("Line"), QStringLiteral("Line Font"), "LineText", QStringLiteral("Text"));
    layout->addStretch(1);
    return page;
}

QWidget* TRepProperties::buildLines()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* explain = new QLabel(QStringLiteral("Use the horizontal, vertical and outer box selections\n"
                                              "to change the appearance of this report."),
                               page);
    layout->addWidget(explain, 0, 0, 1, 2);
    // Radio buttons exclude each other among siblings of one parent, so each pair needs its own
    // group box. show and hide refer to the dialog's members and are filled in here.
    auto radio = [page](const QString& title, const char* name, QRadioButton*& show, QRadioButton*& hide) {
        auto* g = new QGroupBox(title, page);
        g->setObjectName(QLatin1String(name));
        auto* l = new QVBoxLayout(g);
        show = new QRadioButton(QStringLiteral(" Show"), g);
        hide = new QRadioButton(QStringLiteral(" Hide"), g);
        l->addWidget(show);
        l->addWidget(hide);
        return g;
    };
    layout->addWidget(radio(QStringLiteral("Horizontal Lines"), "HorzRadio", HorzShow, HorzHide), 1, 0);
    layout->addWidget(radio(QStringLiteral("Vertical Lines"), "VertRadio", VertShow, VertHide), 1, 1);
    HeaderLineRadio = radio(QStringLiteral("Column Heading Underline"), "HeaderLineRadio", HeaderLineShow, HeaderLineHide);
    layout->addWidget(HeaderLineRadio, 2, 0);
    layout->addWidget(radio(QStringLiteral("Outer Box"), "OuterRadio", OuterShow, OuterHide), 2, 1);
    layout->setRowStretch(3, 1);
    // The underline choice depends on whether horizontal lines are shown. toggled fires on changes
    // alone, so LoadRepProperties sets the same state itself.
    connect(HorzShow, &QRadioButton::toggled, this,
            [this](bool on) { HeaderLineRadio->setEnabled(TRepPropertiesLogic::HeaderUnderlineEnabled(on)); });
    return page;
}

// The existing option is copied and only its alignment changed, so that settings such as the wrap
// mode survive.
void TRepProperties::setMemoAlignment(QPlainTextEdit* Memo, int Alignment)
{
    QTextOption option = Memo->document()->defaultTextOption();
    option.setAlignment(BlockTextAlignment(Alignment));
    Memo->document()->setDefaultTextOption(option);
}

QWidget* TRepProperties::buildBlocks(bool Header)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* memos = new QHBoxLayout;
    const QString part = Header ? QStringLiteral("Header") : QStringLiteral("Footer");
    const QString captions[] = {QStringLiteral("Left (Page %1)"), QStringLiteral("Center (Page %1)"),
                                QStringLiteral("Right (Page %1)")};
    const QString hints[] = {QStringLiteral("Page left %1"), QStringLiteral("Page center %1"),
                             QStringLiteral("Page right %1")};
    for (int b = 0; b < 3; ++b) {
        // The footer's memos follow the header's three: its centre memo, b = 1, is number 4.
        const int index = (Header ? 0 : 3) + b;
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(captions[b].arg(part), page));
        auto* memo = new QPlainTextEdit(page);
        memo->setObjectName(QLatin1String(memoNames[index]));
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setToolTip(hints[b].arg(part.toLower()));
        // Lets eventFilter see the focus arrive, which is how LastEditor is kept.
        memo->installEventFilter(this);
        Memos[size_t(index)] = memo;
        // Each memo shows its lines as its block prints them.
        setMemoAlignment(memo, HeaderFooter(Header).Blocks[size_t(blockOfMemo[b])].Alignment);
        column->addWidget(memo);
        memos->addLayout(column);
    }
    layout->addLayout(memos, 1);
    layout->addWidget(new QLabel(QStringLiteral("To add a value or change the font.:"), page));
    layout->addWidget(new QLabel(QStringLiteral("Place the cursor in the edit box and press the button."), page));
    // Each page has its own row of insert buttons; those of the Header page
    // are the ones tests and callers find by name.
    auto* row = new QGridLayout;
    int slot = 0;
    struct Token {
        const char* name;
        int tag;
        const char* caption;
        const char* hint;
    };
    // The order here is the order on screen. The tag is separate: it selects the text in
    // GetTokenText and the place in TokenButtons.
    const Token tokens[] = {
        {"PageNoButton", 3, "Page #", "Insert Page Number"},   {"PageCountButton", 4, "Pages", "Insert Page Count"},
        {"LongDateButton", 1, "Long Date", "Insert Long Date"}, {"ShortDateButton", 0, "Date", "Insert Short Date"},
        {"TimeButton", 2, "Time", "Insert Time"},               {"userNameButton", 5, "User", "Insert User Name"},
        {"FileLongButton", 7, "Path", "Insert File Path"},      {"FilenameButton", 6, "File", "Insert File Name"},
    };
    for (const Token& t : tokens) {
        auto* b = new QPushButton(QLatin1String(t.caption), page);
        b->setObjectName(Header ? QLatin1String(t.name) : QLatin1String(t.name) + QStringLiteral("2"));
        b->setToolTip(QLatin1String(t.hint));
        // A click leaves the focus and caret in the memo, where the token is to go.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        const int tag = t.tag;
        connect(b, &QPushButton::clicked, this, [this, tag] { InsertToken(tag); });
        if (Header) {
            TokenButtons[size_t(tag)] = b;
        }
        // Five buttons to a row. The eight tokens fill slots 0 to 7, and the Font button takes
        // slot 8: row 1, column 3.
        row->addWidget(b, slot / 5, slot % 5);
        ++slot;
    }
    auto* font = new QPushButton(QStringLiteral("Font"), page);
    font->setObjectName(Header ? QStringLiteral("fontButton") : QStringLiteral("fontButton2"));
    font->setToolTip(QStringLiteral("Changes Font"));
    font->setFocusPolicy(Qt::NoFocus);
    connect(font, &QPushButton::clicked, this, [this] { chooseMemoFont(); });
    row->addWidget(font, slot / 5, slot % 5);
    layout->addLayout(row);
    return page;
}

// Notes the memo and passes the event on, so the memo still handles its focus as usual. LastEditor
// is not cleared on focus out and outlasts a move to another control.
bool TRepProperties::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusIn) {
        for (QPlainTextEdit* memo : Memos) {
            if (memo == Watched) {
                LastEditor = memo;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TRepProperties::InsertToken(int Tag)
{
    // Before a memo has had the focus, the left one is used: memo 3 on the Footer page, otherwise
    // memo 0.
    QPlainTextEdit* editor = LastEditor ? LastEditor : Memos[NoteBook->currentIndex() == 4 ? 3 : 0];
    editor->setFocus();
    // Selected text is replaced by the token, as with typing.
    editor->insertPlainText(GetTokenText(Tag));
}

void TRepProperties::chooseFont(QLabel* Sample)
{
    // Starts from the sample's present font; cancelling leaves it unchanged.
    QFontDialog dialog(Sample->font(), this);
    dialog.setOption(QFontDialog::ScalableFonts);
    if (kest::execDialog(dialog) == QDialog::Accepted) {
        Sample->setFont(dialog.selectedFont());
    }
}

void TRepProperties::chooseMemoFont()
{
    // Unlike InsertToken there is no fallback: without a memo used before, the button does
    // nothing.
    if (!LastEditor) {
        return;
    }
    QFontDialog dialog(LastEditor->font(), this);
    dialog.setOption(QFontDialog::ScalableFonts);
    if (kest::execDialog(dialog) == QDialog::Accepted) {
        // Applies to the whole memo, since a block holds one font for its lines.
        LastEditor->setFont(dialog.selectedFont());
    }
}

// Memo m maps to header or footer by m < 3 and to a block by m % 3, so memo 4 shows the footer's
// block 1. takeFromEditors must use the same mapping, or blocks would change places on an apply.
void TRepProperties::showInEditors()
{
    for (int m = 0; m < 6; ++m) {
        HeaderFooter& part = m < 3 ? settings_->HeadFoot.Header : settings_->HeadFoot.Footer;
        const HeaderFooterBlock& block = part.Blocks[size_t(blockOfMemo[m % 3])];
        Memos[size_t(m)]->setPlainText(block.Lines.join(u'\n'));
        Memos[size_t(m)]->setFont(block.Font.Font);
        setMemoAlignment(Memos[size_t(m)], block.Alignment);
    }
}

void TRepProperties::takeFromEditors()
{
    for (int m = 0; m < 6; ++m) {
        HeaderFooter& part = m < 3 ? settings_->HeadFoot.Header : settings_->HeadFoot.Footer;
        HeaderFooterBlock& block = part.Blocks[size_t(blockOfMemo[m % 3])];
        const QString text = Memos[size_t(m)]->toPlainText();
        // Splitting an empty string would give one empty line, so an empty memo is stored as no
        // lines. Otherwise blank lines are kept: a text ending in a line break yields a last empty
        // line.
        block.Lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        block.Font.Font = Memos[size_t(m)]->font();
        block.Font.Color = Qt::black;
    }
}

void TRepProperties::LoadRepProperties(QWidget* Report, TReportSettings* Settings, const TPageMetrics& Metrics, bool Show)
{
    report_ = Report;
    // Settings is kept by pointer and written by later applies, so it must stay alive while the
    // dialog can apply. report_ is a QPointer and clears itself when the window is destroyed.
    settings_ = Settings;
    metrics_ = Metrics;
    ApplyButton->setFocus();
    const QStringList texts = Settings->InchTexts();
    // InchTexts must give at least eight texts in TEdit order.
    for (int i = 0; i < 8; ++i) {
        Edits[size_t(i)]->setText(texts.at(i));
    }
    TitleText->setFont(sampleFont(Settings->TitleFont));
    LineText->setFont(sampleFont(Settings->LineFont));
    (Settings->RowLines ? HorzShow : HorzHide)->setChecked(true);
    (Settings->ColLines ? VertShow : VertHide)->setChecked(true);
    (Settings->OuterBox ? OuterShow : OuterHide)->setChecked(true);
    (Settings->HeaderUnderline ? HeaderLineShow : HeaderLineHide)->setChecked(true);
    // Set here as well, because checking a button that is already checked emits no toggled.
    HeaderLineRadio->setEnabled(TRepPropertiesLogic::HeaderUnderlineEnabled(Settings->RowLines));
    showInEditors();
    // Without Show the fields are filled and the window's visibility is left as it is. raise()
    // brings a dialog that is already open to the front.
    if (Show) {
        show();
        raise();
    }
}

bool TRepProperties::ApplyChanges()
{
    if (!settings_) {
        return false;
    }
    // Collected in the order of Edits, so that check.Edit can be used as an index below.
    QStringList texts;
    for (QLineEdit* edit : Edits) {
        texts.append(edit->text());
    }
    // Checked before the first store, so a refusal leaves the settings untouched.
    const TRepPropertiesLogic::TCheck check = TRepPropertiesLogic::ValidateSettings(texts, metrics_);
    if (!check.ok()) {
        ShowMsgBox(QStringLiteral("Invalid Value"), check.Text, mtError, 0, mbOK);
        // The Page tab must be in front first, since the edit cannot take the focus on a hidden
        // page.
        NoteBook->setCurrentIndex(0);
        Edits[size_t(check.Edit)]->setFocus();
        return false;
    }
    settings_->SetInchTexts(texts);
    settings_->TitleFont.Font = TitleText->font();
    settings_->TitleFont.Color = Qt::black;
    settings_->LineFont.Font = LineText->font();
    settings_->LineFont.Color = Qt::black;
    settings_->RowLines = HorzShow->isChecked();
    settings_->ColLines = VertShow->isChecked();
    settings_->OuterBox = OuterShow->isChecked();
    settings_->HeaderUnderline = HeaderLineShow->isChecked();
    takeFromEditors();
    // The settings are stored even if the report window has gone; only the notice is skipped.
    if (report_) {
        SendAppNotify(report_, 0);
    }
    return true;
}
