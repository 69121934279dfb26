#pragma once

#include "controls/grid/Floater.h"

#include <memory>
#include <vector>

class QWidget;
class TGridSource;

// The floaters of one source, owned by it.
class TFloaters {
public:
    explicit TFloaters(TGridSource* Source) : source_(Source) {}
    int Count() const { return int(items_.size()); }
    TFloater* Item(int i) const { return items_.at(i).get(); }
    TFloater* Add(std::unique_ptr<TFloater> Floater);
    // Takes the floater out and frees it.
    void Remove(TFloater* Floater);
    TFloater* FindByControl(const QWidget* Control) const;
    // Frees every floater, the last first.
    void Clear();
    void Assign(const TFloaters& Source);

private:
    TGridSource* source_;
    std::vector<std::unique_ptr<TFloater>> items_;
};
