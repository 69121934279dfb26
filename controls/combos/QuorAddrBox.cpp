/*
 * Edits a list of addresses in which added ones are underlined tokens, selected and removed as a
 * whole, while typed or pasted text stays plain. What is a token is recorded only in the character
 * format of the document; TokenAt reads it back, and the caret and key handling build on that.
 * SetAddressText splits a text and adds each part through AddAddress, and GetAddressText joins the
 * addresses again from the plain text. While adding_ is set, SelectionChange ignores the cursor
 * moves the code makes itself.
 */
#include "QuorAddrBox.h"

#include "data/services/DataSeams.h"
#include "data/views/FilterList.h"
#include "data/services/GeneralUtils.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// Marks the characters of a token in their character format.
constexpr int ProtectedProperty = QTextFormat::UserProperty + 1;

QTextCharFormat plainFormat()
{
    QTextCharFormat format;
    format.setForeground(Qt::black);
    format.setFontUnderline(false);
    format.setProperty(ProtectedProperty, false);
    return format;
}

QTextCharFormat tokenFormat()
{
    // Differs from plain text by underline and property alone. The underline is only for the eye;
    // TokenAt goes by the property.
    QTextCharFormat format = plainFormat();
    format.setFontUnderline(true);
    format.setProperty(ProtectedProperty, true);
    return format;
}
} // namespace

TQuorAddrBox::TQuorAddrBox(QWidget* parent) : TQuorRichEdit(parent)
{
    setAcceptRichText(false);
    // One user action can raise both signals. The second run does no harm, since a token already
    // selected whole is left as it is.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TQuorAddrBox::SelectionChange);
    connect(this, &QTextEdit::selectionChanged, this, &TQuorAddrBox::SelectionChange);
}

TQuorAddrBox::~TQuorAddrBox() = default;

// Returns the token as start and end, the end excluded, or an empty range at Position when there
// is none. A fragment is a run of equally formatted characters, so a token is one fragment. In
// "ann; bob" with two tokens, position 1 gives 0 to 3, position 3 (the semicolon) gives 3 to 3,
// and position 6 gives 5 to 8.
std::pair<int, int> TQuorAddrBox::TokenAt(int Position) const
{
    const QTextBlock block = document()->findBlock(Position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position();
        const int end = start + fragment.length();
        if (Position >= start && Position < end) {
            if (fragment.charFormat().property(ProtectedProperty).toBool()) {
                return {start, end};
            }
            break;
        }
    }
    return {Position, Position};
}

bool TQuorAddrBox::IsProtected(int Position) const
{
    const auto [start, end] = TokenAt(Position);
    return start != end;
}

void TQuorAddrBox::SetPlainInsertion()
{
    setCurrentCharFormat(plainFormat());
}

void TQuorAddrBox::AddAddress(const QString& Address)
{
    appending_ = true;
    adding_ = true;
    if (isVisible()) {
        setFocus();
    }
    QTextCursor cursor(document());
    if (!document()->firstBlock().text().isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        // The separator is plain, which also keeps neighbouring tokens apart: without it their
        // equal formats would merge into one fragment.
        cursor.insertText(QStringLiteral("; "), plainFormat());
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Address, tokenFormat());
    setTextCursor(cursor);
    // After the insertion the caret stands behind token characters and would pass their format on
    // to what is typed next. SelectionChange cannot reset it here, because adding_ is set.
    SetPlainInsertion();
    adding_ = false;
    appending_ = false;
}

void TQuorAddrBox::SetAddressText(const QString& Text)
{
    adding_ = true;
    clear();
    adding_ = false;
    groupMap_.clear();
    // Maps each group's value, in lower case, to its name, so the lookup below ignores case.
    for (const QString& line : GroupList) {
        QString name, value;
        SplitNameValue(line, name, value);
        groupMap_.insert(value.toLower(), name);
    }
    SplitAddresses(tokens_, Text);
    for (QString address : tokens_) {
        const int close = address.indexOf(u']');
        // Holds only when the first closing bracket is also the last character, so "[a]b]" is no
        // group. With a group named Team whose value is sales, "[Sales]" gives the key "sales" and
        // becomes "[$Team]"; an unknown group is added as written.
        if (address.startsWith(u'[') && close == address.size() - 1) {
            QString inner = address.mid(1, address.size() - 2);
            if (kest::dataSeams().FilterFieldNameHook) {
                kest::dataSeams().FilterFieldNameHook(inner);
            }
            const auto found = groupMap_.constFind(inner.toLower());
            if (found != groupMap_.constEnd()) {
                address = QStringLiteral("[$") + found.value() + u']';
            }
        }
        AddAddress(address);
    }
}

QString TQuorAddrBox::GetAddressText() const
{
    QStringList list;
    // Formats play no part here: tokens and typed addresses are read alike.
    SplitAddresses(list, toPlainText());
    QString text;
    JoinAddresses(list, &GroupList, text);
    return text;
}

void TQuorAddrBox::SelectionChange()
{
    if (adding_) {
        return;
    }
    QTextCursor cursor = textCursor();
    // The character count includes the closing paragraph mark, so one less is the last caret
    // position: "ann" counts 4 and ends at 3.
    const int end = document()->characterCount() - 1;
    if (!cursor.hasSelection()) {
        const int p = cursor.position();
        // The caret between two characters of one token: take the token.
        if (p > 0 && p < end && IsProtected(p - 1) && TokenAt(p - 1) == TokenAt(p)) {
            const auto [start, stop] = TokenAt(p);
            adding_ = true;
            cursor.setPosition(start);
            cursor.setPosition(stop, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            adding_ = false;
            return;
        }
        // Anywhere else typing gives a plain address.
        SetPlainInsertion();
        return;
    }
    // A selection that lies inside one token grows to the whole token.
    const int from = cursor.selectionStart(), to = cursor.selectionEnd();
    const auto token = TokenAt(from);
    // For a token from 5 to 8, a selection from 6 to 7 grows to the whole token. One from 5 to 8
    // needs no change, and one from 6 to 10 reaches past the token and is left alone.
    if (token.first != token.second && to <= token.second && (token.first != from || token.second != to)) {
        adding_ = true;
        cursor.setPosition(token.first);
        cursor.setPosition(token.second, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        adding_ = false;
    }
}

void TQuorAddrBox::keyPressEvent(QKeyEvent* event)
{
    lastKey_ = event->key();
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        const int p = cursor.position();
        // A token never loses single characters: the first Backspace or
        // Delete next to it selects it, the next one removes it whole.
        if (event->key() == Qt::Key_Backspace && p > 0 && IsProtected(p - 1)) {
            // With the caret at 3 in "ann; bob", the character before it is at 2, so 0 to 3 gets
            // selected. The next Backspace finds a selection, skips this block and reaches the
            // base class, which deletes it.
            const auto [start, stop] = TokenAt(p - 1);
            cursor.setPosition(start);
            cursor.setPosition(stop, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            return;
        }
        // Delete looks at the character after the caret, hence p and not p - 1.
        if (event->key() == Qt::Key_Delete && IsProtected(p)) {
            const auto [start, stop] = TokenAt(p);
            cursor.setPosition(start);
            cursor.setPosition(stop, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            return;
        }
    }
    // Typed characters are plain addresses, also over a selected token.
    const QString typed = event->text();
    // Backspace, Delete and Enter carry no printable text and go on to the base class, as do Ctrl
    // shortcuts.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // Replaces any selection. The explicit format keeps a character typed right behind a token
        // from becoming part of it.
        cursor.insertText(typed, plainFormat());
        setTextCursor(cursor);
        return;
    }
    TQuorRichEdit::keyPressEvent(event);
}

void TQuorAddrBox::insertFromMimeData(const QMimeData* source)
{
    // Pasted text is typed text: plain addresses.
    if (source && source->hasText()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(source->text(), plainFormat());
        setTextCursor(cursor);
    }
}
