#pragma once
// Site renames on a window: the data controls of the work-request detail
// window show the site's field names.

class QWidget;
class TDataSource;
class TableMapper;

// When the mapper's FieldRenameMap is not empty: every data edit (a line
// edit or a subclass of one), data memo (a text or plain-text edit) and
// data check box of Form that is bound to a field (DataField) gets the
// field's site name (Mapper.SiteFieldName: a name that already is a new
// name stays). With Source, only the controls that show Source's records
// are renamed: the renames are the work-request table's, and a note's or
// an attachment's column of the same name is not renamed. When Form has a
// child named "FieldList" (a list widget or a combo box), each of those
// field names is added to its items, in the order of the controls. An
// over-long or malformed rename raises Exception, as MapFieldName does.
void MapFormFields(TableMapper& Mapper, QWidget& Form, const TDataSource* Source = nullptr);
