#include "WorkData.h"

TWorkData::TWorkData(QObject* Owner) : QObject(Owner) {}
