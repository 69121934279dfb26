#pragma once
// Makes a group of writes all-or-nothing, also inside a transaction the
// caller already started: released when committed, rolled back otherwise.
//     kest::db::Savepoint together(connection);
//     ...writes...; together.commit();

#include "Driver.h"

namespace kest::db {

class Savepoint {
public:
    [[nodiscard]] explicit Savepoint(Connection& c);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void commit();

private:
    Connection& c_;
    bool outer_ = false; // opened the transaction itself
    qint64 mark_ = 0;    // the connection's own uncommitted change bumps at the start
    bool done_ = false;
};

} // namespace kest::db
