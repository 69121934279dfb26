/*
 * Owns the floaters of one source and tells the source when one comes or goes. Add() hooks a
 * floater up so the source can adopt it; Remove() has it released before it is freed, and taking
 * the last one out switches the source off.
 */
#include "Floaters.h"

#include "GridSource.h"

#include <algorithm>

TFloater* TFloaters::Add(std::unique_ptr<TFloater> Floater)
{
    TFloater* f = Floater.get();
    f->source_ = source_;
    items_.push_back(std::move(Floater));
    // Called after the push, because added() may activate the source, and activation adopts only
    // what is in the list.
    source_->added(f);
    return f;
}

void TFloaters::Remove(TFloater* Floater)
{
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == Floater; });
    if (it == items_.end()) {
        return;
    }
    source_->removing(Floater);
    // Taken out before it is freed, so the source never sees a floater half gone.
    std::unique_ptr<TFloater> gone = std::move(*it);
    items_.erase(it);
    if (items_.empty()) {
        source_->SetActive(false);
    }
}

TFloater* TFloaters::FindByControl(const QWidget* Control) const
{
    for (const auto& f : items_) {
        if (f->Control() == Control) {
            return f.get();
        }
    }
    return nullptr;
}

void TFloaters::Clear()
{
    while (!items_.empty()) {
        Remove(items_.back().get());
    }
}

void TFloaters::Assign(const TFloaters& Source)
{
    Clear();
    for (const auto& f : Source.items_) {
        auto copy = std::make_unique<TFloater>();
        copy->Assign(*f);
        Add(std::move(copy));
    }
}
