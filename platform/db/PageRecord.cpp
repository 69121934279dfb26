#include "PageRecord.h"

#include "DataSet.h"

TPageRecord::TPageRecord(TDataSet& DataSet) : d_(DataSet)
{
    if (d_.State() != dsBrowse) {
        DatabaseError(QStringLiteral("%1: rows of a page are read only while browsing").arg(d_.displayName()));
    }
    if (d_.pageRow_ != nullptr) {
        DatabaseError(QStringLiteral("%1: a page is being read already").arg(d_.displayName()));
    }
    // The calculated values of the current record are overwritten by each
    // row's; the data values stay in the buffer untouched.
    saved_ = d_.cur_;
    d_.pageValues_ = QVector<QVariant>(d_.dataCount_);
    d_.pageSeen_.assign(size_t(d_.dataCount_), 0);
    d_.pageRowNumber_ = 0;
}

TPageRecord::~TPageRecord()
{
    d_.pageRow_ = nullptr;
    d_.pageValues_.clear();
    d_.pageSeen_.clear();
    d_.cur_ = saved_;
}

void TPageRecord::Show(const kest::db::Statement& Record)
{
    d_.pageRow_ = &Record;
    ++d_.pageRowNumber_;
    d_.calculateFields();
}
