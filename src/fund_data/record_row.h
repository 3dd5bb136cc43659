#pragma once

#include "services/record.h"

#include <QVariant>

namespace fund_data {

// A table row that keeps its record and hands it out as a map (services::Record::map) under
// Qt::UserRole of `record_column` only when it is asked for: a long list is built without turning
// every record into a map first, and the record goes with its row.
template <typename Item> class RecordRow : public Item
{
public:
    explicit RecordRow(services::Record record, int record_column = 0)
        : record_(std::move(record)), record_column_(record_column)
    {
    }

    const services::Record &record() const { return record_; }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::UserRole && column == record_column_)
            return record_.map();
        return Item::data(column, role);
    }

private:
    services::Record record_;
    int record_column_;
};

} // namespace fund_data
