#pragma once

#include "fund_data/directory_list.h"

#include <QVariant>

#include <nlohmann/json.hpp>

namespace fund_data {

// A table row that keeps its record as the reply gave it and hands it out as a map (record_map)
// under Qt::UserRole of `record_column` only when it is asked for: a long list is built without
// turning every record into a map first, and the record goes with its row.
template <typename Item> class RecordRow : public Item
{
public:
    explicit RecordRow(nlohmann::ordered_json record, int record_column = 0)
        : record_(std::move(record)), record_column_(record_column)
    {
    }

    const nlohmann::ordered_json &record() const { return record_; }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::UserRole && column == record_column_)
            return record_map(record_);
        return Item::data(column, role);
    }

private:
    nlohmann::ordered_json record_;
    int record_column_;
};

} // namespace fund_data
