#pragma once
// A new server directory made by the project's tool, for the utility's tests.

#include "tools/NewServer.h"

#include <QString>

inline QString makeServer(const QString& dir)
{
    kest::tools::useColumnNames();
    kest::tools::NewServerOptions options;
    options.Directory = dir;
    kest::tools::makeServerDirectory(options);
    return dir;
}
