// The packed key list of a view: the order of its entries as built and
// sorted, entries added later at their places, texts that arrive after the
// sort, and entries told by key values.

#include "data/views/KeyList.h"

#include <gtest/gtest.h>

namespace kest::test {
namespace {

// Builds a number part; the text member stays empty because the kind tells which member counts.
SortPart num(double v)
{
    return SortPart{SortPart::Number, v, QString()};
}

SortPart text(const QString& t)
{
    return SortPart{SortPart::Text, 0, t};
}

SortPart null()
{
    return SortPart{SortPart::Null, 0, QString()};
}

// One entry before it is added: its sort parts in order of weight, and the id that settles ties.
struct Row {
    std::vector<SortPart> key;
    qint64 id;
};

// Reads the ids by position, so one comparison checks the whole order of the list.
QList<qint64> ids(const TKeyList& list)
{
    QList<qint64> out;
    for (size_t i = 0; i < list.size(); ++i) {
        out << list.id(i);
    }
    return out;
}

struct OrderCase {
    const char* name;
    // Set on the list before the first add; each row's key has this many parts.
    int parts;
    std::vector<Row> rows;
    QList<qint64> expected;
};

class KeyListOrder : public ::testing::TestWithParam<OrderCase> {};

// Rows go in unsorted and without key values, so only the parts and the id can decide the order.
TEST_P(KeyListOrder, SortsByPartsThenId)
{
    const OrderCase& c = GetParam();
    TKeyList list;
    list.setPartCount(c.parts);
    for (const Row& r : c.rows) {
        list.add(r.key, r.id, {});
    }
    list.sort();
    EXPECT_EQ(ids(list), c.expected);
}

// Nulls come before numbers and numbers before texts. Texts that differ only in case are equal, so
// the ids decide: both alphas give 3, 9 and both betas 2, 5. With two parts, "w" wins over "x"
// despite its larger number, and only the two "x" rows are ordered by 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyListOrder,
    ::testing::Values(
        OrderCase{"TextsIgnoreCaseAndTiesGoById", 1,
                  {{{text("beta")}, 5}, {{text("Alpha")}, 9}, {{text("BETA")}, 2}, {{text("alpha")}, 3}},
                  {3, 9, 2, 5}},
        OrderCase{"NullsThenNumbersThenTexts", 1,
                  {{{text("a")}, 1}, {{num(2)}, 2}, {{null()}, 3}, {{num(-1.5)}, 4}},
                  {3, 4, 2, 1}},
        OrderCase{"SecondPartDecidesEqualFirstParts", 2,
                  {{{text("x"), num(3)}, 1}, {{text("x"), num(1)}, 2}, {{text("w"), num(9)}, 3}},
                  {3, 2, 1}},
        OrderCase{"ManyDistinctTexts", 1,
                  {{{text("pear")}, 1}, {{text("apple")}, 2}, {{text("fig")}, 3}, {{text("date")}, 4}, {{text("kiwi")}, 5}},
                  {2, 4, 3, 5, 1}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// After the sort the ids stand as 1, 3, 2. Carl goes between bob and dan, al to the front, BOB
// with id 0 ahead of the other bobs, eve to the end, and the number before all texts. No second
// sort is called.
TEST(KeyList, AddedAfterTheSortGoesToItsPlaceAlsoWithANewText)
{
    TKeyList list;
    list.setPartCount(1);
    list.add({text("bob")}, 1, {});
    list.add({text("dan")}, 2, {});
    list.add({text("bob")}, 3, {});
    list.sort();
    // A text not met before moves the places of the texts after it.
    list.add({text("Carl")}, 4, {});
    list.add({text("al")}, 5, {});
    list.add({text("BOB")}, 0, {});
    list.add({text("eve")}, 6, {});
    list.add({num(7)}, 7, {});
    EXPECT_EQ(ids(list), (QList<qint64>{7, 5, 0, 1, 3, 4, 2, 6}));
    // Texts added after the sort still order the entries that follow.
    list.add({text("carl")}, 8, {});
    list.add({text("dan")}, 9, {});
    EXPECT_EQ(ids(list), (QList<qint64>{7, 5, 0, 1, 3, 4, 8, 2, 9, 6}));
}

TEST(KeyList, EraseAndFindById)
{
    TKeyList list;
    list.setPartCount(1);
    for (qint64 id : {4, 2, 8, 6}) {
        list.add({num(double(id))}, id, {});
    }
    list.sort();
    EXPECT_EQ(list.indexOfId(6), 2);
    // erase takes a position, not an id: the sorted ids are 2, 4, 6, 8, so position 1 removes 4.
    list.erase(1);
    EXPECT_EQ(ids(list), (QList<qint64>{2, 6, 8}));
    EXPECT_EQ(list.indexOfId(4), -1);
    list.add({num(5)}, 5, {});
    EXPECT_EQ(ids(list), (QList<qint64>{2, 5, 6, 8}));
    list.clear();
    EXPECT_TRUE(list.empty());
    // clear also drops the sorted state, so a list filled again needs a new sort.
    EXPECT_FALSE(list.sorted());
}

// All ids are 0, so the key values must break the tie: "a" comes before "b" under the same text.
// keyText joins an entry's values with commas, which shows that they moved with their entry during
// the sort.
TEST(KeyList, KeyValuesOrderTiesAndComeBackWithTheirEntries)
{
    TKeyList list;
    list.setPartCount(1);
    list.add({text("same")}, 0, {QVariant("b"), QVariant(1)});
    list.add({text("same")}, 0, {QVariant("a"), QVariant(2)});
    list.add({text("first")}, 0, {QVariant("z"), QVariant(3)});
    list.sort();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.hasKeyValues(0));
    QStringList keys;
    for (const KeyEntry e : list) {
        keys << e.keyText();
    }
    EXPECT_EQ(keys, (QStringList{"z,3", "a,2", "b,1"}));
}

} // namespace
} // namespace kest::test
