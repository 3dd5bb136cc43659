#pragma once

#include "services/failure.h"
#include "services/record.h"

#include <QList>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// The market statistics pages: holder structure, scale changes, asset and industry allocation of
// the fund market, and the stocks funds hold most. Each answers the rows of its list that are
// records (objects); an element that is no object is left out and counted. A `data` that is no list
// fails ("...data 不是记录列表").
namespace services {

struct StatsRows
{
    bool has_data = false; // false: the reply's rows were absent, null or an empty list
    QList<Record> rows;
    int left_out = 0; // elements of the list left out for not being objects
    // The heavily held stocks: the page count (absent when the reply gives none) and the page
    // size (when the reply gives one from 1 to 100000).
    std::optional<int> page_count;
    std::optional<int> page_size;
};

// "持有人结构". Every failure is "查询持有人结构失败.", except a `code` other than 200 in an object
// body: "查询持有人结构失败:" + the message. A reply with an HTTP status is judged by it.
QNetworkReply *fetch_fund_hold_structure(QObject *context, Handler<StatsRows> done, FailureHandler failed);
// "规模变动", with the same rules ("查询规模变动失败.", "查询规模变动失败:").
QNetworkReply *fetch_fund_scale_change(QObject *context, Handler<StatsRows> done, FailureHandler failed);
// "基金资产配置": "查询基金资产配置请求失败.", "查询基金资产配置失败.", "解析基金资产配置数据异常:" + the
// reason, "查询基金资产配置失败:" + the message.
QNetworkReply *fetch_fund_asset_allocation(QObject *context, Handler<StatsRows> done, FailureHandler failed);
// "基金行业配置" at the report date `report_date` ("yyyyMMdd"), with the texts of its name.
QNetworkReply *fetch_fund_industry_allocation(const QString &report_date, QObject *context,
                                              Handler<StatsRows> done, FailureHandler failed);
// "基金重仓股" at `report_date`, page `page`, with the texts of its name.
QNetworkReply *fetch_fund_heavily_held_stocks(const QString &report_date, int page, QObject *context,
                                              Handler<StatsRows> done, FailureHandler failed);

} // namespace services
