#pragma once
// The sorted key list of a filtered table's view, packed for views of a
// million records: per record its ID and, per sort field, a rank byte and
// one number, in contiguous arrays. A text is kept once, and its part
// holds the text's place in the collation order of the texts met, so
// sorting compares numbers only. About 17 bytes a record for one sort field.
//
//   list.setPartCount(keys.count());
//   for (each row) { keys.readCurrentRow(parts); list.add(parts, id, {}); }
//   list.sort();   // later adds go to their sorted place

#include "SortKey.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <cstddef>
#include <iterator>
#include <vector>

class TKeyList {
public:
    // Iterates the entries as values (ID and key values, not the sort key).
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = kest::KeyEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = kest::KeyEntry;
        const_iterator(const TKeyList& List, size_t At) : list_(&List), at_(At) {}
        kest::KeyEntry operator*() const { return (*list_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        const TKeyList* list_;
        size_t at_;
    };

    size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    // Entry At (no range check beyond the vectors' own).
    kest::KeyEntry operator[](size_t At) const;
    qint64 id(size_t At) const { return ids_[At]; }
    // Whether entry At is told by key values (a non-integer ID).
    bool hasKeyValues(size_t At) const { return !values_.empty() && !values_[At].isEmpty(); }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

    // Empties the list and gives its memory back; the next adds start a new, unsorted list.
    void clear();
    void reserve(size_t Count);
    // Sort parts of every entry; set on an empty list before the first add.
    void setPartCount(int Count);
    int partCount() const { return parts_; }
    // Adds an entry: at the end while the list is being built, at its
    // sorted place (after entries with an equal key) once it is sorted.
    // KeyValues is empty for an integer ID.
    void add(const std::vector<kest::SortPart>& Key, qint64 Id, const QVariantList& KeyValues);
    // Sorts the entries built so far: key parts in turn, then the ID (or the
    // key values, keeping the order of entries that tie).
    void sort();
    bool sorted() const { return sorted_; }
    void erase(size_t At);
    // The entry with this integer ID, or -1.
    int indexOfId(qint64 Id) const;

private:
    // The number a text part holds: while building the text's index in
    // texts_, once sorted its place in the collation order.
    double textNumber(const QString& Text);
    // Whether entry A sorts before entry B (indices into the arrays).
    bool less(size_t A, size_t B) const;
    // -1, 0 or 1: the new key (with its ID and values) against entry At.
    int compareWith(const quint8* Ranks, const double* Numbers, qint64 Id, const QVariantList& Values, size_t At) const;
    void push(const std::vector<kest::SortPart>& Key, qint64 Id, const QVariantList& Values);

    int parts_ = 0;
    bool sorted_ = false;
    std::vector<qint64> ids_;
    // Filled only when some entry has key values; then one per entry.
    std::vector<QVariantList> values_;
    std::vector<quint8> ranks_;    // parts_ per entry
    std::vector<double> numbers_;  // parts_ per entry
    // Building: every distinct text once. Sorted: the distinct texts in
    // collation order (texts that collate alike share a place).
    std::vector<QString> texts_;
    QHash<QString, quint32> textIndex_;
};
