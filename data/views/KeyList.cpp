#include "KeyList.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace {

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator x;
        x.setCaseSensitivity(Qt::CaseInsensitive);
        return x;
    }();
    return c;
}

// Whether the collation's sort keys ignore case themselves (not every
// locale's do: the C locale's keys are the texts); where they do not, a
// text's key is made from its case-folded copy.
bool keysIgnoreCase()
{
    static const bool ignore = collator().sortKey(QStringLiteral("A")).compare(collator().sortKey(QStringLiteral("a"))) == 0;
    return ignore;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    // A null value (a blank row of a crosstab) comes first, as the table's
    // index orders it; compared with a value it has no order of its own.
    if (a.isValid() != b.isValid()) {
        return a.isValid() ? 1 : -1;
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

int compareValueLists(const QVariantList& a, const QVariantList& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int c = compareValues(a[i], b[i]);
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

template <class T>
void applyOrder(std::vector<T>& v, const std::vector<quint32>& order, size_t width)
{
    if (v.empty()) {
        return;
    }
    std::vector<T> out;
    out.reserve(v.size());
    for (quint32 from : order) {
        for (size_t k = 0; k < width; ++k) {
            out.push_back(std::move(v[size_t(from) * width + k]));
        }
    }
    v.swap(out);
}

} // namespace

kest::KeyEntry TKeyList::operator[](size_t At) const
{
    kest::KeyEntry e;
    e.id = ids_[At];
    if (!values_.empty()) {
        e.keyValues = values_[At];
    }
    return e;
}

void TKeyList::clear()
{
    // Swapped with empty ones: a cleared list of a million entries gives its memory back.
    std::vector<qint64>().swap(ids_);
    std::vector<QVariantList>().swap(values_);
    std::vector<quint8>().swap(ranks_);
    std::vector<double>().swap(numbers_);
    std::vector<QString>().swap(texts_);
    textIndex_ = QHash<QString, quint32>();
    sorted_ = false;
}

void TKeyList::reserve(size_t Count)
{
    ids_.reserve(Count);
    ranks_.reserve(Count * size_t(parts_));
    numbers_.reserve(Count * size_t(parts_));
}

void TKeyList::setPartCount(int Count)
{
    parts_ = std::max(0, Count);
}

double TKeyList::textNumber(const QString& Text)
{
    if (!sorted_) {
        auto it = textIndex_.constFind(Text);
        if (it == textIndex_.constEnd()) {
            it = textIndex_.insert(Text, quint32(texts_.size()));
            texts_.push_back(Text);
        }
        return double(*it);
    }
    // Sorted: the text's place among the texts in collation order; a new
    // text moves the places of the texts after it.
    size_t lo = 0;
    size_t hi = texts_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = collator().compare(Text, texts_[mid]);
        if (c == 0) {
            return double(mid);
        }
        if (c < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    texts_.insert(texts_.begin() + qsizetype(lo), Text);
    for (size_t k = 0; k < numbers_.size(); ++k) {
        if (ranks_[k] == kest::SortPart::Text && numbers_[k] >= double(lo)) {
            numbers_[k] += 1;
        }
    }
    return double(lo);
}

void TKeyList::push(const std::vector<kest::SortPart>& Key, qint64 Id, const QVariantList& Values)
{
    for (int p = 0; p < parts_; ++p) {
        const kest::SortPart* part = size_t(p) < Key.size() ? &Key[size_t(p)] : nullptr;
        const kest::SortPart::Rank rank = part != nullptr ? part->rank : kest::SortPart::None;
        ranks_.push_back(quint8(rank));
        numbers_.push_back(rank == kest::SortPart::Text ? textNumber(part->text)
                                                        : (rank == kest::SortPart::Number ? part->number : 0.0));
    }
    // Key values take room only once some entry has them.
    if (!Values.isEmpty() || !values_.empty()) {
        values_.resize(ids_.size());
        values_.push_back(Values);
    }
    ids_.push_back(Id);
}

void TKeyList::add(const std::vector<kest::SortPart>& Key, qint64 Id, const QVariantList& KeyValues)
{
    if (!sorted_) {
        push(Key, Id, KeyValues);
        return;
    }
    // Into its sorted place: after the entries it does not sort before.
    push(Key, Id, KeyValues);
    const size_t last = ids_.size() - 1;
    const std::vector<quint8> ranks(ranks_.end() - parts_, ranks_.end());
    const std::vector<double> numbers(numbers_.end() - parts_, numbers_.end());
    size_t lo = 0;
    size_t hi = last;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (compareWith(ranks.data(), numbers.data(), Id, KeyValues, mid) < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    std::rotate(ids_.begin() + qsizetype(lo), ids_.end() - 1, ids_.end());
    if (!values_.empty()) {
        std::rotate(values_.begin() + qsizetype(lo), values_.end() - 1, values_.end());
    }
    const qsizetype at = qsizetype(lo) * parts_;
    std::rotate(ranks_.begin() + at, ranks_.end() - parts_, ranks_.end());
    std::rotate(numbers_.begin() + at, numbers_.end() - parts_, numbers_.end());
}

int TKeyList::compareWith(const quint8* Ranks, const double* Numbers, qint64 Id, const QVariantList& Values,
                          size_t At) const
{
    const size_t base = At * size_t(parts_);
    for (int p = 0; p < parts_; ++p) {
        const quint8 r = ranks_[base + size_t(p)];
        if (Ranks[p] != r) {
            return Ranks[p] < r ? -1 : 1;
        }
        const double n = numbers_[base + size_t(p)];
        if (Numbers[p] != n) {
            return Numbers[p] < n ? -1 : 1;
        }
    }
    const QVariantList none;
    const QVariantList& other = values_.empty() ? none : values_[At];
    if (Values.isEmpty() && other.isEmpty()) {
        return Id < ids_[At] ? -1 : (ids_[At] < Id ? 1 : 0);
    }
    return compareValueLists(Values, other);
}

bool TKeyList::less(size_t A, size_t B) const
{
    const size_t a = A * size_t(parts_);
    const size_t b = B * size_t(parts_);
    for (int p = 0; p < parts_; ++p) {
        if (ranks_[a + size_t(p)] != ranks_[b + size_t(p)]) {
            return ranks_[a + size_t(p)] < ranks_[b + size_t(p)];
        }
        if (numbers_[a + size_t(p)] != numbers_[b + size_t(p)]) {
            return numbers_[a + size_t(p)] < numbers_[b + size_t(p)];
        }
    }
    if (values_.empty() || (values_[A].isEmpty() && values_[B].isEmpty())) {
        return ids_[A] < ids_[B];
    }
    return compareValueLists(values_[A], values_[B]) < 0;
}

void TKeyList::sort()
{
    if (sorted_) {
        return;
    }
    // The texts' places in collation order, each distinct text keyed once
    // (the texts of a column of few values are keyed a few times, not once
    // a record); texts that collate alike, whatever their case, share a place.
    std::vector<quint32> byText(texts_.size());
    std::iota(byText.begin(), byText.end(), 0);
    {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts_.size());
        for (const QString& t : texts_) {
            keys.push_back(collator().sortKey(keysIgnoreCase() ? t : t.toCaseFolded()));
        }
        std::sort(byText.begin(), byText.end(), [&keys](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
        std::vector<double> place(texts_.size());
        std::vector<QString> ordered;
        for (size_t i = 0; i < byText.size(); ++i) {
            if (i == 0 || keys[byText[i - 1]].compare(keys[byText[i]]) != 0) {
                ordered.push_back(texts_[byText[i]]);
            }
            place[byText[i]] = double(ordered.size() - 1);
        }
        for (size_t k = 0; k < numbers_.size(); ++k) {
            if (ranks_[k] == kest::SortPart::Text) {
                numbers_[k] = place[size_t(numbers_[k])];
            }
        }
        texts_.swap(ordered);
        textIndex_ = QHash<QString, quint32>();
    }
    std::vector<quint32> order(ids_.size());
    std::iota(order.begin(), order.end(), 0);
    auto less = [this](quint32 a, quint32 b) { return this->less(a, b); };
    if (values_.empty()) {
        // Integer IDs are unique and end every comparison, so no two
        // entries tie and an unstable sort gives the stable order.
        std::sort(order.begin(), order.end(), less);
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
    applyOrder(ids_, order, 1);
    applyOrder(values_, order, 1);
    applyOrder(ranks_, order, size_t(parts_));
    applyOrder(numbers_, order, size_t(parts_));
    sorted_ = true;
}

void TKeyList::erase(size_t At)
{
    ids_.erase(ids_.begin() + qsizetype(At));
    if (!values_.empty()) {
        values_.erase(values_.begin() + qsizetype(At));
    }
    const qsizetype at = qsizetype(At) * parts_;
    ranks_.erase(ranks_.begin() + at, ranks_.begin() + at + parts_);
    numbers_.erase(numbers_.begin() + at, numbers_.begin() + at + parts_);
}

int TKeyList::indexOfId(qint64 Id) const
{
    const auto it = std::find(ids_.begin(), ids_.end(), Id);
    return it == ids_.end() ? -1 : int(it - ids_.begin());
}
