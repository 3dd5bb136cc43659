#pragma once

#include "options/option_sql.h"

// The batch writes of the synchronisation's five downloaded lists, fed row by row
// (OptionSql::run_cell_batch): `fill` gives the cells of a row in the column order of the rows the
// matching OptionConfig::batch_insert_* takes, and what is stored is what that one stores for the
// same values. Each is defined beside its row form.
class SyncBatchWrites
{
public:
    SyncBatchWrites() = delete;

    static bool fund_archive(qsizetype row_count, const OptionSql::CellFill &fill);
    static bool fund_net_value(qsizetype row_count, const OptionSql::CellFill &fill);
    static bool money_fund_real_time_earnings(qsizetype row_count, const OptionSql::CellFill &fill);
    static bool exchange_traded_fund_net_value(qsizetype row_count, const OptionSql::CellFill &fill);
    static bool fund_rating_all(qsizetype row_count, const OptionSql::CellFill &fill);
};
