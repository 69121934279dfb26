#pragma once
// The data module: the session's shared data sets.

#include <QObject>

class TWorkData : public QObject {
public:
    explicit TWorkData(QObject* Owner = nullptr);
};
