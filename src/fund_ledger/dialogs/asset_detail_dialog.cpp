#include "asset_detail_dialog.h"

#include "common/clock.h"
#include "common/data_class.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/load_round.h"
#include "components/local_data_rebuilt.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_ledger/ledger_view_format.h"
#include "options/option_config.h"
#include "services/fund_history.h"
#include "services/ledger.h"
#include "services/ledger_trades.h"
#include "services/transfer_reason.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCommandLinkButton>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QNetworkReply>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using services::LedgerFigure;

namespace {

const QStringList PERIOD_TEXTS = {QStringLiteral("成立来"), QStringLiteral("1月"),    QStringLiteral("3月"),
                                  QStringLiteral("6月"),    QStringLiteral("今年来"), QStringLiteral("1年"),
                                  QStringLiteral("3年"),    QStringLiteral("5年")};
const QStringList PERIOD_KEYS = {QStringLiteral("all"),
                                 QStringLiteral("one_month_ago"),
                                 QStringLiteral("three_month_ago"),
                                 QStringLiteral("six_month_ago"),
                                 QStringLiteral("this_year"),
                                 QStringLiteral("one_year_ago"),
                                 QStringLiteral("three_year_ago"),
                                 QStringLiteral("five_year_ago")};
const QStringList BUY_KINDS = {QStringLiteral("买入"), QStringLiteral("认购"), QStringLiteral("申购"),
                               QStringLiteral("转入"), QStringLiteral("buy")};
const QStringList SELL_KINDS = {QStringLiteral("卖出"), QStringLiteral("赎回"), QStringLiteral("转出"),
                                QStringLiteral("sell")};
const QString BLACK = QStringLiteral("font-size:14px; color:black;");
constexpr int ANIMATION_POINT_LIMIT = 1000;

// The number that `count` ASCII digits of `text` from `from` write; -1 when one is no such digit.
int ascii_number(QStringView text, qsizetype from, qsizetype count)
{
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// A plain "YYYY-MM-DD" date; invalid for any other form. Read by hand: a long history reads
// thousands of them per drawing.
QDate iso_date(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    const int year = ascii_number(text, 0, 4);
    const int month = ascii_number(text, 5, 2);
    const int day = ascii_number(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

// "YYYY-MM-DDThh:mm:ss.f" with one to six fraction digits (one final line feed let through): the
// date and the time to the millisecond, further digits cut; nothing for any other form or for an
// impossible date or time.
std::optional<std::pair<QDate, QTime>> stamp_parts(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.size() < 21 || text.size() > 26 || text[10] != u'T' || text[13] != u':' || text[16] != u':' ||
        text[19] != u'.')
        return std::nullopt;
    const qsizetype fraction_digits = text.size() - 20;
    const QDate date = iso_date(text.first(10));
    const int hour = ascii_number(text, 11, 2);
    const int minute = ascii_number(text, 14, 2);
    const int second = ascii_number(text, 17, 2);
    int msec = ascii_number(text, 20, std::min<qsizetype>(3, fraction_digits));
    if (hour < 0 || minute < 0 || second < 0 || msec < 0 || ascii_number(text, 20, fraction_digits) < 0)
        return std::nullopt;
    for (qsizetype n = fraction_digits; n < 3; ++n)
        msec *= 10;
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair{date, time};
}

QDateTime midnight(const QDate &date)
{
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// Local instants in milliseconds since the epoch, each local midnight converted once: every
// conversion asks the C library for the zone's offset, and a long history with its index needs
// the same few thousand days twice. `valid` is false where the local time does not exist.
class LocalMsecs
{
public:
    struct Instant
    {
        qint64 msecs = 0;
        bool valid = false;
    };

    Instant midnight(const QDate &date)
    {
        const auto found = midnights_.constFind(date.toJulianDay());
        if (found != midnights_.cend())
            return *found;
        const Instant instant = of(QDateTime(date, QTime(0, 0)));
        midnights_.insert(date.toJulianDay(), instant);
        return instant;
    }
    Instant at(const QDate &date, const QTime &time)
    {
        return time == QTime(0, 0) ? midnight(date) : of(QDateTime(date, time));
    }

private:
    static Instant of(const QDateTime &stamp) { return {stamp.toMSecsSinceEpoch(), stamp.isValid()}; }

    QHash<qint64, Instant> midnights_;
};

// The day and instant of an index entry's `date`, read as convert_str_to_date reads it.
std::pair<QDate, LocalMsecs::Instant> entry_instant(const services::IndexDay &entry, LocalMsecs &msecs)
{
    const QString &text = entry.date;
    if (!text.contains(QLatin1Char('T'))) {
        const QDate date = iso_date(text);
        return {date, date.isValid() ? msecs.midnight(date) : LocalMsecs::Instant()};
    }
    const auto parts = stamp_parts(text);
    if (!parts)
        return {};
    return {parts->first, msecs.at(parts->first, parts->second)};
}

using ChartPoint = AssetDetailDialog::ChartPoint;

// The fund line: the change from the first usable, non-zero cumulative net value in per cent
// (rows before it, of value 0, sit at 0 %); rows without a date or a number are left out.
QList<ChartPoint> fund_points(const QList<AssetDetailDialog::NetValueRow> &rows, LocalMsecs &msecs)
{
    QList<ChartPoint> points;
    points.reserve(rows.size());
    double base = 0;
    for (const AssetDetailDialog::NetValueRow &row : rows) {
        const QDate date = iso_date(row.net_value_date);
        const LocalMsecs::Instant instant = date.isValid() ? msecs.midnight(date) : LocalMsecs::Instant();
        bool ok = false;
        const double value = row.cumulative_net_value.isNull() ? 0 : row.cumulative_net_value.toDouble(&ok);
        if (!instant.valid || !ok || !std::isfinite(value))
            continue;
        if (base == 0 && value != 0)
            base = value;
        points.append({date, instant.msecs, base == 0 ? 0.0 : (value - base) / base * 100});
    }
    return points;
}

// The index line: the change of `close` from the first usable entry in per cent, rounded to four
// places, at the local midnight of the entry's day. With `range`, only the entries whose instant
// lies in it (both ends included) count; `in_range` tells whether any entry with a readable
// date did.
QList<ChartPoint> index_points(const QList<services::IndexDay> &entries, LocalMsecs &msecs,
                               std::optional<std::pair<qint64, qint64>> range = std::nullopt,
                               bool *in_range = nullptr)
{
    QList<ChartPoint> points;
    points.reserve(entries.size());
    std::optional<double> base;
    for (const services::IndexDay &entry : entries) {
        const auto [date, instant] = entry_instant(entry, msecs);
        if (!instant.valid)
            continue;
        if (range && (instant.msecs < range->first || range->second < instant.msecs))
            continue;
        if (in_range)
            *in_range = true;
        const auto &close = entry.close;
        if (!close)
            continue;
        if (!base)
            base = *close;
        const double change = *base == 0 ? 0.0 : std::round((*close - *base) / *base * 100 * 10000) / 10000;
        points.append({date, msecs.midnight(date).msecs, change});
    }
    return points;
}

QLabel *plain_label(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// A figure of the holding row in the form of its kind, as the holdings list shows it (money, a rate
// in percent, shares in two decimals); "--" when it is missing or not a number.
QString figure_text(const LedgerFigure &figure, QString (*format)(double))
{
    return figure.number ? format(*figure.number) : QStringLiteral("--");
}

QString sign_style(const LedgerFigure &figure)
{
    if (figure.number && *figure.number > 0)
        return QStringLiteral("font-size:14px; color:red;");
    if (figure.number && *figure.number < 0)
        return QStringLiteral("font-size:14px; color:green;");
    return BLACK;
}

// An amount of a trade: nothing when present but not a number; 0 when missing, null or empty.
std::optional<double> trade_amount(const LedgerFigure &figure)
{
    if (!figure.present || (figure.as_text && figure.shown.isEmpty()))
        return 0.0;
    return figure.number;
}

// A failure's text with the reason its transfer failed, where the text does not say it already.
QString with_reason(const QString &text, const QString &reason)
{
    if (reason.isEmpty() || text.contains(reason))
        return text;
    QString said = text;
    while (said.endsWith(QLatin1Char('.')) || said.endsWith(QChar(0x3002)) || said.endsWith(QLatin1Char(':')))
        said.chop(1);
    return said + QStringLiteral(": ") + reason;
}

// The heading of a failure told over a figure's label (the failure itself in its tool tip).
const QString figure_failed_text = QStringLiteral("载入失败");

QPen line_pen(const QString &colour)
{
    QPen pen{QColor(colour)};
    pen.setWidth(2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

AssetDetailDialog::AssetDetailDialog(const services::LedgerHolding &holding, QWidget *parent)
    : QDialog(parent), holding_data(holding)
{
    fund_code = holding_data.fund_code;
    fund_primary_type = fund_code.isEmpty() ? FundPrimaryClassification::UnknownFund
                                            : OptionConfig::query_fund_primary_classification(fund_code);
    archive_lookup_ = new FundArchiveLookup(this);
    init_ui();
    // A local database made again while the dialog is up holds none of the fund's days: every load
    // runs again, the fund's series downloaded and stored anew.
    connect(&LocalDataRebuilt::instance(), &LocalDataRebuilt::rebuilt, this, [this] {
        cumulative_requested_ = cumulative_done_ = false;
        query_data();
    });
}

// ---- Window -------------------------------------------------------------------------------------

void AssetDetailDialog::init_ui()
{
    setWindowTitle(QStringLiteral("资产详情"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(build_title());
    auto *line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(build_market_detail());

    auto *tabs = new QTabWidget();
    tabs->setStyleSheet(QStringLiteral(
        "QTabWidget { font-size: 12px; }"
        "QTabWidget::tab-bar { alignment: left; }"
        "QTabBar::tab { background: #CDCDCF; color: black; border-top-left-radius: 3px;"
        " border-top-right-radius: 3px; padding: 2px 3px; width: 100px; min-width: 20ex; max-width: 40ex;"
        " min-height: 5ex; border-top: 2px solid #CDCDCF; }"
        "QTabBar::tab:hover { background: #B8B8BA; color: #000000; border-top: 2px solid #929293; }"
        "QTabBar::tab:selected { background: white; color: #0F62FE; border-color: black;"
        " border-top: 2px solid #0F62FE; }"));
    build_transaction_records();
    tabs->addTab(transaction_tree, QStringLiteral("交易记录"));
    tabs->addTab(build_performance_trend(), QStringLiteral("业绩走势"));
    tabs->addTab(build_profit_detail(), QStringLiteral("收益明细"));
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs);
}

QLayout *AssetDetailDialog::build_title()
{
    auto *row = new QHBoxLayout();
    label_fund_abbr = plain_label(holding_data.fund_abbr.value_or(QString()),
                                  QStringLiteral("font-size:18px; font-weight:bold;"));
    label_fund_code = plain_label(fund_code, QStringLiteral("font-size:16px; color:gray;"));
    label_fund_type = plain_label(holding_data.fund_type.value_or(QString()),
                                  QStringLiteral("font-size:16px; color:gray;"));
    row->addWidget(label_fund_abbr);
    row->addWidget(label_fund_code);
    row->addWidget(label_fund_type);
    row->addStretch();
    auto *detail = new QCommandLinkButton(QStringLiteral("详情"));
    connect(detail, &QCommandLinkButton::clicked, this, &AssetDetailDialog::on_btn_detail_clicked);
    row->addWidget(detail);
    return row;
}

QLayout *AssetDetailDialog::build_market_detail()
{
    label_market_value = plain_label(QString(), QStringLiteral("font-size:16px; font-weight:bold;"));
    label_holding_share = plain_label(QString(), BLACK);
    label_holding_cost = plain_label(QString(), BLACK);
    label_holding_days = plain_label(QString(), BLACK);
    label_holding_percent = plain_label(QString(), BLACK);
    label_holding_profit = plain_label(QString(), BLACK);
    label_holding_profit_rate = plain_label(QString(), BLACK);
    label_yesterday_profit = plain_label(QString(), BLACK);
    label_yesterday_profit_rate = plain_label(QString(), BLACK);
    label_nav = plain_label(QString(), BLACK);
    show_holding_figures();
    // 持有天数 comes with the trades, 持仓占比 with the ledger's holdings: each label tells its
    // load on its one line, wide enough for its failure and the click that loads again.
    days_view_load_ = ViewLoad::of(label_holding_days, this);
    days_view_load_->set_reload([this] { fetch_fund_transactions(fund_code); });
    percent_view_load_ = ViewLoad::of(label_holding_percent, this);
    percent_view_load_->set_reload([this] { fetch_holdings(); });
    for (ViewLoad *load : {days_view_load_, percent_view_load_}) {
        load->set_one_line(true);
        QFont font = load->notice()->font();
        font.setPixelSize(12);
        load->view()->setMinimumWidth(
            QFontMetrics(font).horizontalAdvance(figure_failed_text + QStringLiteral(" (点击此处重新载入)")) +
            8);
    }

    auto *block = new QVBoxLayout();
    auto add_row = [&](const QList<QPair<QString, QLabel *>> &columns) {
        auto *row = new QHBoxLayout();
        for (const auto &[caption, value] : columns) {
            auto *column = new QVBoxLayout();
            column->addWidget(plain_label(caption, QStringLiteral("font-size:12px; color:gray;")));
            column->addWidget(value);
            row->addLayout(column);
        }
        block->addLayout(row);
    };
    add_row({{QStringLiteral("持有金额"), label_market_value},
             {QStringLiteral("持有份额"), label_holding_share},
             {QStringLiteral("持仓成本"), label_holding_cost},
             {QStringLiteral("持有天数"), label_holding_days},
             {QStringLiteral("持仓占比"), label_holding_percent}});
    add_row({{QStringLiteral("持有收益"), label_holding_profit},
             {QStringLiteral("持有收益率"), label_holding_profit_rate},
             {QStringLiteral("昨日收益"), label_yesterday_profit},
             {QStringLiteral("昨日收益率"), label_yesterday_profit_rate},
             {QStringLiteral("最新净值"), label_nav}});
    return block;
}

void AssetDetailDialog::show_holding_figures()
{
    const services::LedgerHolding &h = holding_data;
    label_market_value->setText(figure_text(h.market_value, ledger_view::money_text));
    label_holding_share->setText(figure_text(h.total_shares, ledger_view::share_text));
    label_holding_cost->setText(figure_text(h.total_cost, ledger_view::money_text));
    label_holding_profit->setText(figure_text(h.total_profit, ledger_view::money_text));
    label_holding_profit->setStyleSheet(sign_style(h.total_profit));
    label_holding_profit_rate->setText(figure_text(h.profit_rate, ledger_view::rate_text));
    label_holding_profit_rate->setStyleSheet(sign_style(h.profit_rate));
    label_yesterday_profit->setText(figure_text(h.yesterday_profit, ledger_view::money_text));
    label_yesterday_profit->setStyleSheet(sign_style(h.yesterday_profit));
    label_yesterday_profit_rate->setText(figure_text(h.yesterday_profit_rate, ledger_view::rate_text));
    label_yesterday_profit_rate->setStyleSheet(sign_style(h.yesterday_profit_rate));
    label_nav->setText((h.latest_net_value.number ? ledger_view::nav_text(*h.latest_net_value.number)
                                                  : QStringLiteral("--")) +
                       QStringLiteral("(") + h.last_day_date.value_or(QString()) + QStringLiteral(")"));
}

void AssetDetailDialog::show_no_holding_figures()
{
    for (QLabel *label : {label_market_value, label_holding_share, label_holding_cost, label_holding_days,
                          label_holding_percent, label_holding_profit, label_holding_profit_rate,
                          label_yesterday_profit, label_yesterday_profit_rate, label_nav}) {
        label->setText(QStringLiteral("--"));
        if (label != label_market_value)
            label->setStyleSheet(BLACK);
    }
}

void AssetDetailDialog::ledger_changed(services::LedgerId changed)
{
    const std::optional<services::LedgerId> own = ledger();
    if (!own || *own != changed)
        return;
    // Every figure of the holding is older than the change: none reads as current until the
    // holding, its trades and its profits are read again.
    outdated_ = true;
    show_no_holding_figures();
    trades_view_load_->outdated();
    days_view_load_->outdated();
    percent_view_load_->outdated();
    profit_view_load_->outdated();
    fetch_fund_transactions(fund_code);
    fetch_holdings();
    fetch_daily_profit();
}

void AssetDetailDialog::build_transaction_records()
{
    transaction_tree = new QTreeWidget();
    transaction_tree->setColumnCount(8);
    transaction_tree->setHeaderLabels({QStringLiteral("交易类型"), QStringLiteral("交易时间"),
                                       QStringLiteral("确认时间"), QStringLiteral("交易金额"),
                                       QStringLiteral("确认份额"), QStringLiteral("当日净值"),
                                       QStringLiteral("交易费用"), QStringLiteral("交易状态")});
    transaction_tree->setSortingEnabled(false);
    trades_view_load_ = ViewLoad::of(transaction_tree, this);
    trades_view_load_->set_reload([this] { fetch_fund_transactions(fund_code); });
}

QWidget *AssetDetailDialog::build_performance_trend()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    build_empty_trend_chart();
    // The chart and, under it, the line where the index's load is told: the fund line above it
    // stays readable whatever becomes of the index.
    auto *chart_column = new QVBoxLayout();
    chart_column->setContentsMargins(0, 0, 0, 0);
    chart_column->setSpacing(0);
    chart_column->addWidget(chart_view, 1);
    index_line = new QWidget(page);
    index_line->setObjectName(QStringLiteral("index_line"));
    index_line->setFixedHeight(index_line->fontMetrics().height() + 10);
    index_line->hide();
    chart_column->addWidget(index_line);
    layout->addLayout(chart_column, 1);
    // A click on a failure loads again: the fund's series, or the index alone.
    chart_view_load_ = ViewLoad::of(chart_view, this);
    chart_view_load_->set_reload([this] { load_history(); });
    index_view_load_ = ViewLoad::of(index_line, this);
    index_view_load_->set_one_line(true);
    index_view_load_->set_reload([this] { fetch_query_stock_zh_index_daily(compare_index); });
    auto *row = new QHBoxLayout();
    group_fund_type = new QButtonGroup(this);
    group_fund_type->setExclusive(true);
    for (int i = 0; i < PERIOD_TEXTS.size(); ++i) {
        auto *button = new QPushButton(PERIOD_TEXTS[i]);
        button->setCheckable(true);
        button->setFixedHeight(30);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #ccc; padding: 8px 16px;"
                                             " background: white; }"
                                             "QPushButton:checked { background: #0F62FE; color: white; }"));
        row->addWidget(button);
        group_fund_type->addButton(button, i);
    }
    group_fund_type->button(0)->setChecked(true);
    connect(group_fund_type, &QButtonGroup::buttonClicked, this,
            &AssetDetailDialog::on_fund_type_button_clicked);
    layout->addLayout(row);
    return page;
}

void AssetDetailDialog::build_empty_trend_chart()
{
    chart = new QChart();
    chart->setTitle(QStringLiteral("业绩走势"));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->hide();
    chart_view = new QChartView(chart);
    chart_view->setRenderHint(QPainter::Antialiasing);
}

QWidget *AssetDetailDialog::build_profit_detail()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    build_empty_profit_chart();
    layout->addWidget(profit_chart_view);
    return page;
}

void AssetDetailDialog::build_empty_profit_chart()
{
    profit_chart = new QChart();
    profit_chart->setTitle(QStringLiteral("每日收益走势"));
    profit_chart->setAnimationOptions(QChart::SeriesAnimations);
    profit_chart->legend()->hide();
    profit_chart_view = new QChartView(profit_chart);
    profit_chart_view->setRenderHint(QPainter::Antialiasing);
    profit_view_load_ = ViewLoad::of(profit_chart_view, this);
    profit_view_load_->set_reload([this] { fetch_daily_profit(); });
}

void AssetDetailDialog::on_btn_detail_clicked()
{
    if (fund_code.isEmpty())
        return;
    archive_lookup_->ensure_then_open(fund_code,
                                      [this]() { FundDetailOpener::open(fund_code, fund_primary_type); });
}

// ---- Loading ------------------------------------------------------------------------------------

void AssetDetailDialog::query_data()
{
    fetch_fund_transactions(fund_code);
    fetch_holdings();
    load_history();
    if (compare_index_hist.empty())
        fetch_query_stock_zh_index_daily(compare_index);
    fetch_daily_profit();
}

void AssetDetailDialog::load_history()
{
    // The whole series is asked for again, unit and cumulative; a download under way is replaced.
    cumulative_requested_ = cumulative_done_ = false;
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        fetch_open_fund_history_net_value(fund_code, QStringLiteral("单位净值走势"));
    } else if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        // Only with a cached overview whose issue date reads: no start date is invented.
        if (const auto overview = OptionConfig::query_open_fund_overview(fund_code)) {
            const QDate issued = QDate::fromString(overview->publish_date.toString().trimmed(),
                                                   QStringLiteral("yyyy年M月d日"));
            if (issued.isValid())
                fetch_exchange_fund_history_net_value(fund_code, issued.toString(QStringLiteral("yyyyMMdd")),
                                                      Clock::today().toString(QStringLiteral("yyyyMMdd")));
        }
    }
}

void AssetDetailDialog::join_round(ViewLoad *view_load)
{
    // One failure, one box: the dialog's reads are one view of several sources.
    if (!round_)
        round_ = new LoadRound(this);
    round_->join(view_load);
}

void AssetDetailDialog::load_started(ViewLoad *view_load)
{
    join_round(view_load);
    view_load->start();
}

void AssetDetailDialog::load_failed(ViewLoad *load, const QString &text, QNetworkReply *reply, Shape shape,
                                    bool in_place_only)
{
    const QString said = with_reason(text, services::transfer_reason(reply));
    const bool had_figures = load->has_figures() || load->state() == ViewLoad::State::Outdated;
    join_round(load);
    LoadTell tell;
    tell.told = in_place_only;
    switch (shape) {
    case Shape::Cover:
        tell.heading = had_figures ? ViewLoad::reload_failed_text() : ViewLoad::load_failed_text();
        break;
    case Shape::Line:
        tell.heading = said;
        break;
    case Shape::Figure:
        tell.heading = figure_failed_text;
        break;
    }
    load->failed(text, tell);
    // In place the reason is said too (the box and the status line keep the failure's own text).
    if (said != text)
        load->notice()->show_failed(tell.heading, said, true);
}

std::optional<services::LedgerId> AssetDetailDialog::ledger() const
{
    if (!holding_data.ledger_id || *holding_data.ledger_id <= 0)
        return std::nullopt;
    return services::LedgerId(*holding_data.ledger_id);
}

// ---- Trades -------------------------------------------------------------------------------------

void AssetDetailDialog::fetch_fund_transactions(const QString &code)
{
    const std::optional<services::LedgerId> ledger_id = ledger();
    if (!ledger_id || code.isEmpty())
        return;
    // A newer read of the trades (after a change) replaces the one under way.
    trades_generation_.supersede(trades_load_);
    const int stamp = trades_generation_.current();
    trades_view_load_->set_has_figures(transaction_tree->topLevelItemCount() > 0);
    load_started(trades_view_load_);
    days_view_load_->set_has_figures(!label_holding_days->text().isEmpty());
    load_started(days_view_load_);
    trades_load_ = services::fetch_fund_transactions(
        *ledger_id, code, this,
        [this, stamp](const QList<services::LedgerTransaction> &transactions) {
            if (!trades_generation_.is_current(stamp))
                return;
            display_fund_transactions(transactions);
        },
        [this, stamp](const services::Failure &failure) {
            if (!trades_generation_.is_current(stamp))
                return;
            // The dialog reads every entry as a trade: a reply that is no list of them says so.
            trades_failed(failure.stage == services::Stage::Records
                              ? QStringLiteral("解析交易记录响应失败: 交易记录不是对象的列表")
                              : failure.text);
        });
}

void AssetDetailDialog::display_fund_transactions(const QList<services::LedgerTransaction> &transactions)
{
    if (!std::all_of(transactions.begin(), transactions.end(),
                     [](const services::LedgerTransaction &t) { return t.trade.is_record; })) {
        trades_failed(QStringLiteral("解析交易记录响应失败: 交易记录不是对象的列表"));
        return;
    }
    trades_view_load_->done();
    days_view_load_->done();
    QStringList buys;
    QStringList sells;
    QString earliest;
    QList<QTreeWidgetItem *> rows;
    for (const services::LedgerTransaction &trade : transactions) {
        const QString &type = trade.trade.trade_type;
        const QString &date = trade.trade.trade_date;
        if (BUY_KINDS.contains(type))
            buys.append(date);
        else if (SELL_KINDS.contains(type))
            sells.append(date);
        if (!date.isEmpty() && (earliest.isEmpty() || date < earliest))
            earliest = date;
        // A figure that cannot be read, or a no-value text, reads "--" in its own cell (never a 0
        // it does not hold); the trade is listed with its other figures all the same.
        const auto cell = [](const LedgerFigure &figure, const auto &text) {
            const std::optional<double> value = trade_amount(figure);
            return !value || ledger_view::reads_dashes(figure) ? QStringLiteral("--") : text(*value);
        };
        rows.append(new QTreeWidgetItem(QStringList{
            type, date, trade.trade.confirm_date, cell(trade.trade_amount, ledger_view::money_text),
            cell(trade.trade_shares,
                 [](double shares) {
                     return shares != 0 ? ledger_view::share_text(shares) : QStringLiteral("-");
                 }),
            cell(trade.trade_net_value,
                 [](double nav) { return nav != 0 ? ledger_view::nav_text(nav) : QStringLiteral("-"); }),
            cell(trade.fee, ledger_view::money_text), QStringLiteral("已确认")}));
    }
    buy_date_list = buys;
    sell_date_list = sells;
    earliest_trade_ = earliest;
    if (!earliest.isEmpty())
        calc_holding_days(earliest);
    // A reply read after a change is the current list, an empty one included.
    if (!transactions.empty() || outdated_) {
        transaction_tree->setUpdatesEnabled(false);
        transaction_tree->clear();
        transaction_tree->addTopLevelItems(rows);
        for (int i = 0; i < transaction_tree->columnCount(); ++i)
            transaction_tree->resizeColumnToContents(i);
        transaction_tree->setUpdatesEnabled(true);
    }
}

void AssetDetailDialog::trades_failed(const QString &text)
{
    // 持有天数 is reckoned from the trades: it is not known either, said over it (the list's failure
    // tells the box).
    load_failed(trades_view_load_, text, trades_load_);
    load_failed(days_view_load_, text, trades_load_, Shape::Figure, true);
}

void AssetDetailDialog::calc_holding_days(const QString &first_trade_date)
{
    const QDate first = iso_date(first_trade_date);
    if (!first.isValid())
        return;
    const qint64 days = std::max<qint64>(0, first.daysTo(Clock::today()));
    label_holding_days->setText(QString::number(days) + QStringLiteral("天"));
}

// ---- Share of the ledger ------------------------------------------------------------------------

void AssetDetailDialog::fetch_holdings()
{
    const std::optional<services::LedgerId> ledger_id = ledger();
    if (!ledger_id)
        return;
    holdings_generation_.supersede(holdings_load_);
    const int stamp = holdings_generation_.current();
    percent_view_load_->set_has_figures(!label_holding_percent->text().isEmpty() &&
                                        label_holding_percent->text() != QStringLiteral("--"));
    load_started(percent_view_load_);
    auto show = [this, stamp](const QList<services::LedgerHolding> &rows) {
        if (!holdings_generation_.is_current(stamp))
            return;
        percent_view_load_->done();
        // After a change, the holding's own figures as the ledger holds them now (none: it is gone).
        if (outdated_) {
            outdated_ = false;
            const auto own =
                std::find_if(rows.cbegin(), rows.cend(), [this](const services::LedgerHolding &row) {
                    return row.entry == services::LedgerHolding::Entry::Holding &&
                           (holding_data.id ? row.id == holding_data.id : row.fund_code == fund_code);
                });
            if (own == rows.cend())
                return;
            const std::optional<qlonglong> ledger_id = holding_data.ledger_id;
            holding_data = *own;
            if (!holding_data.ledger_id)
                holding_data.ledger_id = ledger_id;
            show_holding_figures();
            if (!earliest_trade_.isEmpty())
                calc_holding_days(earliest_trade_);
        }
        // The holding's value as the holdings page had it, over the ledger's market value as the
        // page totals it (a value that cannot be read adds nothing; a missing one counts as 0).
        bool left_out = false;
        const double total = services::holdings_market_value(rows, &left_out).value_or(0.0);
        const LedgerFigure &own = holding_data.market_value;
        if (own.unreadable() || (!(total > 0) && left_out)) {
            label_holding_percent->setText(QStringLiteral("--"));
            return;
        }
        if (!(total > 0))
            return;
        label_holding_percent->setText(ledger_view::rate_text(own.or_zero() / total * 100));
    };
    holdings_load_ = services::fetch_ledger_holdings(
        *ledger_id, this, show, [this, stamp](const services::Failure &failure) {
            if (!holdings_generation_.is_current(stamp))
                return;
            // The share is not known; after a change, neither are the holding's figures ("--").
            label_holding_percent->setText(QStringLiteral("--"));
            load_failed(percent_view_load_, failure.text, holdings_load_, Shape::Figure);
        });
}

// ---- Daily profit -------------------------------------------------------------------------------

void AssetDetailDialog::fetch_daily_profit()
{
    const std::optional<services::LedgerId> ledger_id = ledger();
    if (!ledger_id || fund_code.isEmpty())
        return;
    profit_generation_.supersede(profit_load_);
    const int stamp = profit_generation_.current();
    load_started(profit_view_load_);
    profit_load_ = services::fetch_holding_daily_profit(
        *ledger_id, fund_code, this,
        [this, stamp](const QList<services::DailyProfitPoint> &points) {
            if (!profit_generation_.is_current(stamp))
                return;
            profit_view_load_->done();
            set_profit_chart_data(points);
        },
        [this, stamp](const services::Failure &failure) {
            if (profit_generation_.is_current(stamp))
                load_failed(profit_view_load_, failure.text, profit_load_);
        });
}

void AssetDetailDialog::set_profit_chart_data(const QList<services::DailyProfitPoint> &daily_profit_list)
{
    if (daily_profit_list.empty() || !profit_chart)
        return;
    struct Point
    {
        QDateTime date;
        double value;
    };
    QList<Point> points;
    for (const services::DailyProfitPoint &entry : daily_profit_list) {
        const QDateTime date = midnight(iso_date(entry.date));
        if (date.isValid() && entry.profit)
            points.append({date, *entry.profit});
    }
    trend_chart::clear_chart(profit_chart);
    profit_series = nullptr;
    if (points.isEmpty())
        return;
    // Drawn oldest first, whatever order the service sent: a line drawn in the reply's order would
    // double back on itself.
    std::stable_sort(points.begin(), points.end(),
                     [](const Point &a, const Point &b) { return a.date < b.date; });
    QList<QPointF> xy;
    QList<QDateTime> dates;
    double min_y = points.first().value;
    double max_y = min_y;
    for (const Point &p : std::as_const(points)) {
        xy.append(QPointF(double(p.date.toMSecsSinceEpoch()), p.value));
        dates.append(p.date);
        min_y = std::min(min_y, p.value);
        max_y = std::max(max_y, p.value);
    }
    // A twentieth of the spread each way (of 1 for equal values, or a share of large ones).
    trend_chart::pad_value_range(min_y, max_y, 0.05, 1.0);
    profit_chart->setAnimationOptions(xy.size() > ANIMATION_POINT_LIMIT ? QChart::NoAnimation
                                                                        : QChart::SeriesAnimations);
    profit_series = new QLineSeries();
    profit_series->setName(QStringLiteral("每日收益"));
    profit_series->setPen(line_pen(QStringLiteral("#0F62fe")));
    profit_series->replace(xy);
    profit_chart->addSeries(profit_series);
    QDateTimeAxis *axis_x = create_x_axis(dates);
    auto *axis_y = new QValueAxis();
    axis_y->setLabelFormat(QStringLiteral("%.2f"));
    trend_chart::keep_labels_short(axis_y);
    axis_y->setTitleText(QStringLiteral("收益金额"));
    axis_y->setRange(min_y, max_y);
    profit_chart->addAxis(axis_x, Qt::AlignBottom);
    profit_chart->addAxis(axis_y, Qt::AlignLeft);
    profit_series->attachAxis(axis_x);
    profit_series->attachAxis(axis_y);
    profit_chart->legend()->show();
}

QDateTimeAxis *AssetDetailDialog::create_x_axis(const QList<QDateTime> &dates)
{
    return trend_chart::create_trend_date_axis(dates);
}

// ---- Net-value history --------------------------------------------------------------------------

namespace {

// The texts of the holding's net-value downloads. The transfer is checked first: an HTTP error
// status is a failed request ("查询基金净值请求失败."); another status than 200 a failed query
// ("查询基金净值失败.").
services::HistoryTexts history_texts()
{
    return services::HistoryTexts::net_value();
}

} // namespace

void AssetDetailDialog::fetch_open_fund_history_net_value(const QString &code, const QString &indicator)
{
    // The chart's load starts with the first download of the series (one under way is replaced).
    const int stamp = history_generation_.supersede(history_load_);
    chart_view_load_->set_has_figures(upper_series != nullptr);
    load_started(chart_view_load_);
    download_history(indicator == QStringLiteral("累计净值走势") ? services::HistoryKind::OpenCumulative
                                                                 : services::HistoryKind::OpenUnit,
                     code, stamp, false);
}

void AssetDetailDialog::fetch_exchange_fund_history_net_value(const QString &code, const QString &start_date,
                                                              const QString &end_date)
{
    const int stamp = history_generation_.supersede(history_load_);
    chart_view_load_->set_has_figures(upper_series != nullptr);
    load_started(chart_view_load_);
    download_history(services::HistoryKind::Exchange, code, stamp, false, start_date, end_date);
}

void AssetDetailDialog::fetch_fund_cumulative_net_value(const QString &code)
{
    // The second download of the chart's load (its first has ended): the load goes on.
    cumulative_requested_ = true;
    download_history(services::HistoryKind::OpenCumulative, code, history_generation_.current(), true);
}

void AssetDetailDialog::download_history(services::HistoryKind kind, const QString &code, int stamp,
                                         bool cumulative, const QString &start_date, const QString &end_date)
{
    // A download of the chart's series: its answer counts while its load (`stamp`) is the newest.
    history_load_ = services::download_fund_history(
        kind, code, this,
        [this, stamp, cumulative](const services::StoredHistory &history) {
            if (history_generation_.is_current(stamp))
                handle_history_reply(history, cumulative);
        },
        [this, stamp](const services::Failure &failure) {
            if (history_generation_.is_current(stamp))
                history_failed(failure);
        },
        history_texts(), start_date, end_date);
}

void AssetDetailDialog::history_failed(const services::Failure &failure)
{
    // Told over the chart with its reason and a click that downloads the series again; what was
    // drawn before is not the newest and stays covered.
    load_failed(chart_view_load_, failure.text, history_load_);
}

void AssetDetailDialog::history_loaded()
{
    // A failed write told over the chart stays told: the drawing is of what the store holds.
    if (chart_view_load_->state() == ViewLoad::State::Loading)
        chart_view_load_->done();
}

void AssetDetailDialog::handle_history_reply(const services::StoredHistory &history, bool cumulative)
{
    if (!update_net_value_history_local_db(history, cumulative))
        return;
    if (cumulative) {
        cumulative_done_ = true;
        query_fund_history_cumulative_net_value();
        history_loaded();
        return;
    }
    query_fund_history_unit_net_value();
    // An open-end fund's series is drawn from its cumulative download, asked for once the unit
    // series gave its range; without a range (nothing stored) the load ends here.
    if (fund_primary_type != FundPrimaryClassification::OpenEndFund || !cumulative_requested_)
        history_loaded();
}

// The download stored its readable days in one batch (the log counts those left out). A failed
// write shows its box and lets the follow-up run over what the store holds.
bool AssetDetailDialog::update_net_value_history_local_db(const services::StoredHistory &history,
                                                          bool cumulative)
{
    if (!history.write_failed)
        return true;
    // Told over the chart, whose series the store may hold only in part.
    if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund)
        load_failed(chart_view_load_, QStringLiteral("批量插入场内基金历史净值数据失败。"), nullptr);
    else if (cumulative)
        load_failed(chart_view_load_, QStringLiteral("批量插入基金历史累计净值数据失败。"), nullptr);
    else
        load_failed(chart_view_load_, QStringLiteral("批量插入开放式基金历史净值数据失败。"), nullptr);
    return true;
}

// The date range of the stored series; once known, the fund line is drawn (with the index line
// when the index series is already here).
void AssetDetailDialog::query_fund_history_unit_net_value(const QString &duration)
{
    QStringList dates;
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        for (const FundHistoryNetValue &row :
             OptionConfig::query_open_fund_history_unit_net_value_by_duration(fund_code, duration))
            dates.append(row.net_value_date.toString());
    } else {
        for (const ExchangeFundHistoryNetValue &row :
             OptionConfig::query_exchange_fund_history_all_net_value_by_duration(fund_code, duration))
            dates.append(row.net_value_date.toString());
    }
    if (dates.isEmpty())
        return;
    std::sort(dates.begin(), dates.end());
    start_net_value_date = dates.first();
    end_net_value_date = dates.last();
    handle_compare_index_hist();
    start_fund_line();
}

void AssetDetailDialog::query_fund_history_cumulative_net_value(const QString &duration)
{
    QList<NetValueRow> rows;
    for (const FundHistoryNetValue &row :
         OptionConfig::query_open_fund_history_cumulative_net_value_by_duration(fund_code, duration))
        rows.append({row.net_value_date.toString(), row.cumulative_net_value});
    if (!rows.isEmpty())
        handle_fund_history_net_value_for_chart(rows);
}

void AssetDetailDialog::query_exchange_fund_history_net_value()
{
    QList<NetValueRow> rows;
    for (const ExchangeFundHistoryNetValue &row :
         OptionConfig::query_exchange_fund_history_net_value(fund_code))
        rows.append({row.net_value_date.toString(), row.cumulative_net_value});
    if (!rows.isEmpty())
        handle_fund_history_net_value_for_chart(rows);
}

// The fund line does not wait for the index: the open-end cumulative series is asked for once,
// as soon as the range is known; the exchange-traded series is already stored.
void AssetDetailDialog::start_fund_line()
{
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        if (!cumulative_requested_)
            fetch_fund_cumulative_net_value(fund_code);
        else if (cumulative_done_)
            query_fund_history_cumulative_net_value();
    } else if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        query_exchange_fund_history_net_value();
    }
}

// Redraws every stored row of the fund, when the fund's series is at hand.
void AssetDetailDialog::draw_whole_series()
{
    if (start_net_value_date.isEmpty())
        return;
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        if (cumulative_done_)
            query_fund_history_cumulative_net_value();
    } else if (fund_primary_type == FundPrimaryClassification::ExchangeTradedFund) {
        query_exchange_fund_history_net_value();
    }
}

// ---- Index --------------------------------------------------------------------------------------

void AssetDetailDialog::fetch_query_stock_zh_index_daily(const QString &symbol)
{
    // Its line under the chart says that it runs, and tells its failure; the fund line stays.
    const int stamp = index_generation_.supersede(index_load_);
    index_line->show();
    load_started(index_view_load_);
    index_load_ = services::fetch_index_daily(
        symbol, this,
        [this, stamp](const QList<services::IndexDay> &days) {
            if (!index_generation_.is_current(stamp))
                return;
            index_view_load_->done();
            index_line->hide();
            compare_index_hist = days;
            handle_compare_index_hist();
            draw_whole_series();
        },
        [this, stamp](const services::Failure &failure) {
            if (index_generation_.is_current(stamp))
                load_failed(index_view_load_, failure.text, index_load_, Shape::Line);
        });
}

// Cuts the index series to the fund's stored date range.
void AssetDetailDialog::handle_compare_index_hist()
{
    if (compare_index_hist.empty() || start_net_value_date.isEmpty() || end_net_value_date.isEmpty())
        return;
    const QDate first = iso_date(start_net_value_date);
    const QDate last = iso_date(end_net_value_date);
    if (!first.isValid() || !last.isValid())
        return;
    LocalMsecs msecs;
    const LocalMsecs::Instant start = msecs.midnight(first);
    const LocalMsecs::Instant end = msecs.midnight(last);
    if (!start.valid || !end.valid)
        return;
    QList<services::IndexDay> list;
    for (const services::IndexDay &entry : std::as_const(compare_index_hist)) {
        const LocalMsecs::Instant instant = entry_instant(entry, msecs).second;
        if (instant.valid && start.msecs <= instant.msecs && instant.msecs <= end.msecs)
            list.push_back(entry);
    }
    compare_index_list = std::move(list);
}

QDateTime AssetDetailDialog::convert_str_to_date(const QString &date_str)
{
    if (!date_str.contains(QLatin1Char('T')))
        return midnight(iso_date(date_str));
    const auto parts = stamp_parts(date_str);
    return parts ? QDateTime(parts->first, parts->second) : QDateTime();
}

// ---- Period buttons and drawing -----------------------------------------------------------------

void AssetDetailDialog::on_fund_type_button_clicked(QAbstractButton *button)
{
    const qsizetype position = PERIOD_TEXTS.indexOf(button->text());
    if (position < 0)
        return;
    const QString key = PERIOD_KEYS[position];
    if (fund_primary_type == FundPrimaryClassification::OpenEndFund) {
        query_fund_history_cumulative_net_value(key);
        return;
    }
    QList<NetValueRow> rows;
    for (const ExchangeFundHistoryNetValue &row :
         OptionConfig::query_exchange_fund_history_all_net_value_by_duration(fund_code, key))
        rows.append({row.net_value_date.toString(), row.cumulative_net_value});
    if (!rows.isEmpty())
        handle_fund_history_net_value_for_chart(rows);
}

void AssetDetailDialog::handle_fund_history_net_value_for_chart(QList<NetValueRow> data_list)
{
    if (data_list.isEmpty())
        return;
    std::stable_sort(data_list.begin(), data_list.end(), [](const NetValueRow &a, const NetValueRow &b) {
        return a.net_value_date < b.net_value_date;
    });
    LocalMsecs msecs;
    const QDate first = iso_date(data_list.first().net_value_date);
    const QDate last = iso_date(data_list.last().net_value_date);
    const LocalMsecs::Instant start = first.isValid() ? msecs.midnight(first) : LocalMsecs::Instant();
    const LocalMsecs::Instant end = last.isValid() ? msecs.midnight(last) : LocalMsecs::Instant();
    if (!start.valid || !end.valid)
        return;
    // The index entries of the fund's span, read once (no copy of them is made).
    bool with_index = false;
    const QList<ChartPoint> index =
        index_points(compare_index_list, msecs, std::pair{start.msecs, end.msecs}, &with_index);
    draw_performance(fund_points(data_list, msecs), index, with_index);
}

void AssetDetailDialog::set_chart_data_v2(const QList<NetValueRow> &net_value_list,
                                          const QList<services::IndexDay> &index_list)
{
    LocalMsecs msecs;
    const bool with_index = !index_list.empty();
    draw_performance(fund_points(net_value_list, msecs), index_points(index_list, msecs), with_index);
}

// Draws the fund line, the trade markers and, `with_index`, the index line (possibly empty).
// Nothing changes without a fund point.
void AssetDetailDialog::draw_performance(const QList<ChartPoint> &fund, const QList<ChartPoint> &index,
                                         bool with_index)
{
    if (fund.isEmpty() || !chart)
        return;
    double low = fund.first().value;
    double high = low;
    const ChartPoint *earliest = &fund.first();
    const ChartPoint *latest = earliest;
    for (const QList<ChartPoint> *points : {&fund, &index}) {
        for (const ChartPoint &p : *points) {
            low = std::min(low, p.value);
            high = std::max(high, p.value);
        }
    }
    for (const ChartPoint &p : fund) {
        if (p.msecs < earliest->msecs)
            earliest = &p;
        if (p.msecs > latest->msecs)
            latest = &p;
    }
    // A twentieth of the spread each way (of 1 for equal values, or a share of large ones).
    trend_chart::pad_value_range(low, high, 0.05, 1.0);

    trend_chart::clear_chart(chart);
    upper_series = nullptr;
    compare_series = nullptr;
    chart->setAnimationOptions(fund.size() > ANIMATION_POINT_LIMIT ? QChart::NoAnimation
                                                                   : QChart::SeriesAnimations);

    // A trade date marks a point only when it is written as that day's plain ISO date.
    QSet<QDate> buys;
    QSet<QDate> sells;
    for (const QString &day : buy_date_list)
        buys.insert(iso_date(day));
    for (const QString &day : sell_date_list)
        sells.insert(iso_date(day));
    QList<QPointF> line;
    QList<QPointF> buy_points;
    QList<QPointF> sell_points;
    line.reserve(fund.size());
    for (const ChartPoint &p : fund) {
        const QPointF xy(double(p.msecs), p.value);
        line.append(xy);
        if (buys.contains(p.date))
            buy_points.append(xy);
        if (sells.contains(p.date))
            sell_points.append(xy);
    }
    upper_series = new QLineSeries();
    upper_series->setName(QStringLiteral("基金日增长率"));
    upper_series->setPen(line_pen(QStringLiteral("#0F62fe")));
    upper_series->replace(trend_chart::thin_for_drawing(line));
    auto make_markers = [](const QString &name, const QColor &colour, const QList<QPointF> &points) {
        auto *series = new QScatterSeries();
        series->setName(name);
        series->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        series->setMarkerSize(10);
        series->setColor(colour);
        series->replace(points);
        return series;
    };
    QList<QAbstractSeries *> added = {
        upper_series, make_markers(QStringLiteral("▲"), QColor(QStringLiteral("red")), buy_points),
        make_markers(QStringLiteral("▼"), QColor(QStringLiteral("green")), sell_points)};
    if (with_index) {
        QList<QPointF> index_line;
        index_line.reserve(index.size());
        for (const ChartPoint &p : index)
            index_line.append(QPointF(double(p.msecs), p.value));
        compare_series = new QLineSeries();
        compare_series->setName(QStringLiteral("沪深300"));
        compare_series->setPen(line_pen(QStringLiteral("#FF8C00")));
        compare_series->replace(trend_chart::thin_for_drawing(index_line));
        added.append(compare_series);
    }
    for (QAbstractSeries *series : added)
        chart->addSeries(series);
    // The date axis needs only the two ends.
    QDateTimeAxis *axis_x = create_x_axis({midnight(earliest->date), midnight(latest->date)});
    auto *axis_y = new QValueAxis();
    axis_y->setTitleText(QStringLiteral("日增长率"));
    axis_y->setLabelFormat(QStringLiteral("%.2f%%"));
    trend_chart::keep_labels_short(axis_y);
    axis_y->setRange(low, high);
    chart->addAxis(axis_x, Qt::AlignBottom);
    chart->addAxis(axis_y, Qt::AlignLeft);
    for (QAbstractSeries *series : added) {
        series->attachAxis(axis_x);
        series->attachAxis(axis_y);
    }
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignBottom);
}
