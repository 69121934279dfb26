/*
 * Builds the state of both table-properties items; without a table both are hidden and disabled,
 * and the captions omit the label with its separating space.
 */
#include "TableMenuItems.h"

#include "data/services/QuorPermission.h"

TTableMenuItems TableMenuItems(bool HasTable, const QString& Label, unsigned Rights)
{
    TTableMenuItems items;
    items.Visible = HasTable;
    items.Enabled = HasTable && (Rights & TQuorPermission::EditRules) != 0;
    const QString caption = QStringLiteral("&Table Properties...");
    items.AdminCaption = HasTable ? Label + u' ' + caption : caption;
    items.TextCaption = HasTable ? Label + QStringLiteral(" Table Properties...") : caption;
    return items;
}
