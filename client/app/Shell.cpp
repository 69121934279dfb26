/*
 * Keeps the one registered shell pointer and hands out its change reader. While no shell is
 * registered, currentChanges returns a shared static reader that reports nothing, so its callers
 * get a valid reference either way.
 */
#include "Shell.h"

#include "ChangeReader.h"

namespace kest {

namespace {

TShell*& registeredShell()
{
    static TShell* shell = nullptr;
    return shell;
}

// Without a shell nobody polls: no changes, and nothing to take.
class TNoChanges final : public TChangeReader {
public:
    const QList<int>& ChangedIDs() const override { return none_; }
    qint64 LastChangeID() const override { return 0; }
    void ViewsTookChanges() override {}

private:
    const QList<int> none_{};
};

} // namespace

TShell* currentShell()
{
    return registeredShell();
}

void setCurrentShell(TShell* Shell)
{
    registeredShell() = Shell;
}

TChangeReader& currentChanges()
{
    static TNoChanges none;
    TShell* shell = currentShell();
    return shell ? shell->Changes() : none;
}

} // namespace kest
