#pragma once
// What the bits of a field's Tag mean to the data layer. The low bits are
// set while a view reads its rows and cleared before the next read; the
// never-shown bit lasts as long as the field.

namespace kest {

enum FieldTag : int {
    TagSortField = 0x1,      // a sort field of the view being read
    TagFilterField = 0x2,    // a field a filter condition of the view tests
    TagCrosstabField = 0x4,  // a field a crosstab build reads
    TagViewFields = TagSortField | TagFilterField | TagCrosstabField,
    TagNeverShown = 0x8000,  // kept from every column list, whatever its Visible says
};

} // namespace kest
