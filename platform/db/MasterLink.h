#pragma once
// The link a detail table keeps on its master's data source: any move or
// change of the master's key fields re-limits the detail's range.

#include "DataSource.h"

#include <QStringList>

class TTable;

namespace kest::db {

class MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable& detail) : detail_(detail) {}
    void setFieldNames(const QStringList& names) { names_ = names; }

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;

private:
    TTable& detail_;
    QStringList names_;
};

} // namespace kest::db
