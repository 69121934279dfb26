#pragma once
// Which work request a window asks the detail window for: a new one, the
// one it shows already, or a request by its ID. Made only through the named
// constructors, so no number doubles as a code.
//
//     ShowWorkRequest(button, kest::TRequestRef::newRequest(), true);
//     ShowWorkRequest(nullptr, kest::TRequestRef::id(42), false);

#include <QString>

namespace kest {

class TRequestRef {
public:
    enum class Kind { New, Current, ID };

    // A work request not yet written.
    static constexpr TRequestRef newRequest() { return TRequestRef(Kind::New, 0); }
    // Whatever the detail window shows now.
    static constexpr TRequestRef current() { return TRequestRef(Kind::Current, 0); }
    // The work request whose ID field holds ID.
    static constexpr TRequestRef id(int ID) { return TRequestRef(Kind::ID, ID); }
    // An ID as a view's cell or line shows it: a whole number (blanks
    // around it allowed) is that request; an empty or other text names
    // none and leaves the detail window as it is, like current().
    static TRequestRef fromIDText(const QString& Text)
    {
        bool ok = false;
        const int number = Text.trimmed().toInt(&ok, 10);
        return ok ? id(number) : current();
    }

    constexpr Kind kind() const { return kind_; }
    constexpr bool isNew() const { return kind_ == Kind::New; }
    constexpr bool isCurrent() const { return kind_ == Kind::Current; }
    constexpr bool isID() const { return kind_ == Kind::ID; }
    // The requested ID; 0 unless isID().
    constexpr int requestID() const { return id_; }

    friend constexpr bool operator==(const TRequestRef&, const TRequestRef&) = default;

private:
    constexpr TRequestRef(Kind K, int ID) : kind_(K), id_(ID) {}

    Kind kind_;
    int id_;
};

} // namespace kest
