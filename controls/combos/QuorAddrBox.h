#pragma once
// The To, CC and BCC field of the mail windows: each recipient is an
// underlined, protected token, tokens are separated by "; ", new addresses
// are typed between them, and a click, Backspace or Delete next to a token
// selects the whole token so it goes in one piece. Role placeholders are
// stored as "[value]" and shown as "[$display name]".

#include "controls/edits/QuorRichEdit.h"

#include <QHash>
#include <QStringList>

class TQuorAddrBox : public TQuorRichEdit {
    Q_OBJECT
public:
    explicit TQuorAddrBox(QWidget* parent = nullptr);
    ~TQuorAddrBox() override;

    // Placeholder lines "display name=value", filled by the owner.
    QStringList GroupList;

    // Appends one token (after a "; " when the box is not empty).
    void AddAddress(const QString& Address);
    // Empties the box and shows the addresses of Text as tokens; a
    // placeholder "[value]" with a display name in GroupList shows as
    // "[$display name]", others stay as they are.
    void SetAddressText(const QString& Text);
    // The recipients joined by "; ", placeholders back as "[value]".
    QString GetAddressText() const;

    // Whether the character at Position belongs to a token.
    bool IsProtected(int Position) const;
    int LastKey() const { return lastKey_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void SelectionChange();
    // The token holding the character at Position: [start, end), or an empty
    // range.
    std::pair<int, int> TokenAt(int Position) const;
    void SetPlainInsertion();

    QHash<QString, QString> groupMap_;
    QStringList tokens_;
    bool adding_ = false;
    bool appending_ = false;
    int lastKey_ = 0;
};
