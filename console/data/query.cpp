#include "query.h"

#include "dm.h"

namespace velmora {

void Query::close()
{
    result_ = {};
    current_ = 0;
}

void Query::open(Sql sql, Params params)
{
    close();
    result_ = dm_.connection().query(sql, params);
}

void Query::exec(Sql sql, Params params)
{
    close();
    dm_.connection().exec(sql, params);
}

QString Query::str(const QString &column) const
{
    if (eof())
        return {};
    const qsizetype index = result_.columns.indexOf(column);
    if (index < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(column));
    return result_.rows[current_][index];
}

long long Query::integer(const QString &column) const
{
    const QString text = str(column).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace velmora
