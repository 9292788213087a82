#pragma once

#include "sqlite.h"

namespace velmora {

class Tdm1;

// One named query object of the data module. It holds at most one result,
// replaced (or dropped) by the next call on the same object; a nested walk
// therefore uses a different object at each level.
class Query {
public:
    explicit Query(Tdm1 &dm) : dm_(dm) {}

    // Closes any result, runs the statement and makes its first row current.
    void open(Sql sql, Params params);
    // Closes any result and runs a statement that returns none.
    void exec(Sql sql, Params params);
    void close();

    bool eof() const { return current_ >= result_.rows.size(); }
    bool isEmpty() const { return result_.rows.empty(); }
    int recordCount() const { return static_cast<int>(result_.rows.size()); }
    void next()
    {
        if (!eof())
            ++current_;
    }
    void first() { current_ = 0; }

    // A column of the current row by name. An empty result, a row past the
    // end or an empty value read as "" or 0; a value that is no number throws.
    QString str(const QString &column) const;
    long long integer(const QString &column) const;

private:
    Tdm1 &dm_;
    ResultSet result_;
    std::size_t current_ = 0;
};

} // namespace velmora
