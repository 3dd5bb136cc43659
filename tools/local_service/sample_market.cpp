#include "sample_market.h"

#include "sample_math.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <algorithm>

#include <cmath>

namespace sample_market {

using namespace sample_math;

namespace {

quint32 mix(quint32 a, quint32 b)
{
    quint64 z = quint64(a) * 0x9E3779B97F4A7C15ull + quint64(b) * 0xD1B54A32D192ED03ull;
    z ^= z >> 31;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 29;
    return quint32(z);
}

std::string s(const QString &text)
{
    return text.toStdString();
}

struct Quote
{
    const char *name;
    double price;
    double change;
};

// A-share quotes; "北证50" is a real row of the feed, "基金指数" too.
const Quote A_SHARE[] = {
    {"上证指数", 3128.46, 12.35}, {"深证成指", 9876.12, -45.67}, {"创业板指", 1923.55, 0.0},
    {"北证50", 812.34, 5.61},     {"基金指数", 6012.78, -3.12},  {"科创50", 845.91, 7.88},
    {"上证50", 2456.03, -1.04},   {"深证100", 4321.65, 21.09},   {"沪深300", 3654.21, 8.76},
    {"中证500", 5432.10, -32.45}, {"中证1000", 5876.44, -51.2},  {"国债指数", 212.36, 0.05},
    {"企债指数", 268.91, -0.02},  {"上证180", 8012.33, 14.2},
};

const Quote HK[] = {
    {"恒生指数", 17654.32, 123.45},
    {"恒生中国企业指数", 6123.78, -23.1},
    {"恒生科技指数", 3821.09, 0.0},
    {"恒生综合指数", 2654.11, 10.9},
};

const Quote USA[] = {
    {"道琼斯", 38765.43, -120.55},
    {"纳斯达克", 16234.88, 88.12},
    {"标普500", 5123.67, 4.2},
    {"英国富时100", 7654.21, -8.9},
};

double percent_of(const Quote &quote)
{
    return round_to(quote.change / (quote.price - quote.change) * 100.0, 2);
}

const char *const BOARD_WORDS[] = {"半导体", "银行", "证券", "保险", "白酒", "医药", "汽车", "电力",
                                   "煤炭",   "钢铁", "化工", "军工", "传媒", "软件", "通信", "家电",
                                   "建材",   "有色", "农业", "旅游", "物流", "环保", "地产", "光伏",
                                   "储能",   "零售", "纺织", "机械", "航运", "电池"};

QString board_name(int i, const char *suffix)
{
    const int words = int(sizeof(BOARD_WORDS) / sizeof(BOARD_WORDS[0]));
    QString name = QString::fromUtf8(BOARD_WORDS[i % words]);
    if (i >= words)
        name += QString::number(i / words + 1);
    return name + QString::fromUtf8(suffix);
}

// A change in percent between -5 and +5 with two decimals; every seventh board ties its
// neighbour and one is exactly 0.
double board_change(int i, quint32 salt)
{
    if (i == 10)
        return 0.0;
    const int base = (i % 7 == 6) ? i - 1 : i;
    return round_to(double(int(mix(quint32(base), salt) % 1001) - 500) / 100.0, 2);
}

} // namespace

json a_share_index_route1()
{
    json rows = json::array();
    int i = 0;
    for (const Quote &quote : A_SHARE) {
        json row;
        row["代码"] = s(QStringLiteral("sh%1").arg(1 + i, 6, 10, QLatin1Char('0')));
        row["名称"] = quote.name;
        // Every third row sends its figures as text, as the service sometimes does.
        if (i % 3 == 2) {
            row["最新价"] = s(QString::number(quote.price, 'f', 2));
            row["涨跌额"] = s(QString::number(quote.change, 'f', 2));
        } else {
            row["最新价"] = quote.price;
            row["涨跌额"] = quote.change;
        }
        row["涨跌幅"] = percent_of(quote);
        row["成交量"] = 100000 + i * 1234;
        rows.push_back(row);
        ++i;
    }
    return rows;
}

json a_share_index_route2()
{
    json rows = json::array();
    for (const Quote &quote : A_SHARE) {
        json row;
        row["name"] = quote.name;
        row["price"] = round_to(quote.price + 0.5, 2);
        row["change_val"] = round_to(quote.change + 0.5, 2);
        row["change_pct"] = s(QString::number(percent_of(quote), 'f', 2) + QStringLiteral("%"));
        rows.push_back(row);
    }
    return rows;
}

json hk_index_route1()
{
    json rows = json::array();
    for (const Quote &quote : HK) {
        json row;
        row["代码"] = "HSI";
        row["名称"] = quote.name;
        row["最新价"] = quote.price;
        row["涨跌额"] = quote.change;
        row["涨跌幅"] = percent_of(quote);
        rows.push_back(row);
    }
    return rows;
}

json hk_index_route2()
{
    json members = json::object();
    for (const Quote &quote : HK) {
        json member;
        member["price"] = round_to(quote.price - 1.0, 2);
        // The technology index has no change yet: the service writes "-".
        if (QString::fromUtf8(quote.name) == QStringLiteral("恒生科技指数")) {
            member["change"] = "-";
            member["change_percent"] = "-";
        } else {
            member["change"] = s(QString::number(quote.change, 'f', 2));
            member["change_percent"] = percent_of(quote);
        }
        members[quote.name] = member;
    }
    return members;
}

json usa_index_route1()
{
    json rows = json::array();
    for (const Quote &quote : USA) {
        json row;
        row["名称"] = quote.name;
        row["最新价"] = quote.price;
        row["涨跌额"] = quote.change;
        row["涨跌幅"] = percent_of(quote);
        rows.push_back(row);
    }
    return rows;
}

json usa_index_route2()
{
    json members = json::object();
    for (const Quote &quote : USA) {
        json member;
        member["price"] = round_to(quote.price + 2.0, 2);
        member["change"] = quote.change;
        member["change_percent"] = s(QString::number(percent_of(quote), 'f', 2));
        members[quote.name] = member;
    }
    return members;
}

json industry_summary()
{
    QList<std::pair<double, int>> order;
    for (int i = 0; i < 90; ++i)
        order.append({board_change(i, 11), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    json rows = json::array();
    int rank = 1;
    for (const auto &[change, i] : order) {
        json row;
        row["序号"] = rank++;
        row["板块"] = s(board_name(i, "Ⅰ"));
        row["涨跌幅"] = change;
        row["总成交量"] = 1000 + i * 37;
        row["领涨股"] = s(QStringLiteral("样例股%1").arg(i + 1));
        rows.push_back(row);
    }
    return rows;
}

json industry_names()
{
    json rows = json::array();
    for (int i = 0; i < 100; ++i) {
        json row;
        row["排名"] = i + 1;
        row["板块名称"] = s(board_name(i, "Ⅱ"));
        const double change = board_change(i, 23);
        if (i % 9 == 4)
            row["涨跌幅"] = s(QString::number(change, 'f', 2));
        else
            row["涨跌幅"] = change;
        row["最新价"] = round_to(1000.0 + i * 12.5, 2);
        rows.push_back(row);
    }
    return rows;
}

json industry_fund_flow()
{
    json rows = json::array();
    for (int i = 0; i < 90; ++i) {
        json row;
        row["序号"] = i + 1;
        row["行业"] = s(board_name(i, ""));
        row["行业指数"] = round_to(2000.0 + i * 7.25, 2);
        row["行业-涨跌幅"] = board_change(i, 31);
        const double inflow = round_to(double(mix(quint32(i), 41) % 20000) / 100.0 + 5.0, 2);
        const double net = i == 20 ? 0.0 : board_change(i, 43) * 3.0;
        row["流入资金"] = inflow;
        row["流出资金"] = round_to(inflow - net, 2);
        if (i % 8 == 3)
            row["净额"] = s(QString::number(round_to(net, 2), 'f', 2));
        else
            row["净额"] = round_to(net, 2);
        row["公司家数"] = 10 + i % 40;
        rows.push_back(row);
    }
    return rows;
}

json concept_fund_flow()
{
    json rows = json::array();
    for (int i = 0; i < 120; ++i) {
        json row;
        row["序号"] = i + 1;
        row["行业"] = s(board_name(i, "概念"));
        row["行业-涨跌幅"] = board_change(i, 53);
        row["流入资金"] = round_to(double(mix(quint32(i), 59) % 9000) / 100.0, 2);
        row["净额"] = board_change(i, 61);
        rows.push_back(row);
    }
    return rows;
}

json news_cx()
{
    json rows = json::array();
    for (int i = 0; i < 25; ++i) {
        json row;
        row["tag"] = "市场动态";
        row["summary"] = s(QStringLiteral("第%1条财经要闻:样例市场今日成交活跃,板块轮动加快。").arg(i + 1));
        row["interval_time"] = s(QStringLiteral("2026-05-26 %1:00").arg(9 + i % 8, 2, 10, QLatin1Char('0')));
        // One record carries a link that is no web address.
        row["url"] = i == 2 ? std::string("file:///etc/passwd")
                            : s(QStringLiteral("https://news.example.com/cx/%1.html").arg(1000 + i));
        rows.push_back(row);
    }
    return rows;
}

json news_em()
{
    json rows = json::array();
    for (int i = 0; i < 8; ++i) {
        json row;
        row["关键词"] = "市场";
        row["新闻标题"] = s(QStringLiteral("东财快讯%1:样例指数午后震荡走高").arg(i + 1));
        row["新闻内容"] = "样例内容。";
        row["发布时间"] = "2026-05-26 10:00:00";
        row["文章来源"] = "样例来源";
        row["新闻链接"] = s(QStringLiteral("https://news.example.com/em/%1.html").arg(2000 + i));
        rows.push_back(row);
    }
    return rows;
}

json trade_dates(const QDate &today)
{
    json rows = json::array();
    QDate latest_past;
    for (QDate day = today.addDays(-40); day <= today.addDays(14); day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        json row;
        const QString text = day.toString(Qt::ISODate);
        switch (day.day() % 3) {
        case 0:
            row["trade_date"] = s(text);
            break;
        case 1:
            row["trade_date"] = s(text + QStringLiteral("T00:00:00.000000"));
            break;
        default:
            row["trade_date"] = s(text + QStringLiteral("T00:00:00"));
            break;
        }
        rows.push_back(row);
        if (day <= today)
            latest_past = day;
    }
    if (latest_past.isValid()) {
        json again;
        again["trade_date"] = s(latest_past.toString(Qt::ISODate));
        rows.push_back(again);
    }
    return rows;
}

namespace {

struct Minute
{
    QTime time;
    double price;
    double volume;
};

QList<Minute> trading_minutes(const QDate &day)
{
    QList<Minute> minutes;
    const quint32 salt = quint32(day.toJulianDay());
    double price = 3000.0 + double(salt % 400);
    auto add_range = [&](QTime from, QTime to) {
        for (QTime t = from; t <= to; t = t.addSecs(60)) {
            const quint32 h = mix(salt, quint32(t.msecsSinceStartOfDay() / 60000));
            price = round_to(price + double(int(h % 201) - 100) / 40.0, 2);
            minutes.append({t, price, double(20000 + h % 30000)});
        }
    };
    add_range(QTime(9, 30), QTime(11, 30));
    add_range(QTime(13, 0), QTime(15, 0));
    return minutes;
}

} // namespace

json intraday_route1(const QDate &day)
{
    json rows = json::array();
    for (const Minute &minute : trading_minutes(day)) {
        json row;
        row["时间"] = s(QDateTime(day, minute.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        row["开盘"] = round_to(minute.price - 0.5, 2);
        row["收盘"] = minute.price;
        row["最高"] = round_to(minute.price + 1.0, 2);
        row["最低"] = round_to(minute.price - 1.0, 2);
        row["成交量"] = minute.volume;
        row["成交额"] = round_to(minute.volume * minute.price, 2);
        row["最新价"] = minute.price;
        rows.push_back(row);
    }
    return rows;
}

json intraday_route2(const QDate &day)
{
    json rows = json::array();
    double total = 0.0;
    int i = 0;
    for (const Minute &minute : trading_minutes(day)) {
        total += minute.volume;
        json row;
        row["price_date"] = s(day.toString(Qt::ISODate));
        row["price_time"] = s(minute.time.toString(QStringLiteral("HH:mm:ss")));
        // Every fifth price arrives as text.
        if (i % 5 == 4)
            row["price"] = s(QString::number(minute.price, 'f', 2));
        else
            row["price"] = minute.price;
        row["volume"] = total;
        rows.push_back(row);
        ++i;
    }
    return rows;
}

} // namespace sample_market
