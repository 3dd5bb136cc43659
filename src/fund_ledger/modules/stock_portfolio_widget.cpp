#include "stock_portfolio_widget.h"

#include "components/bar_category_labels.h"
#include "components/control_style.h"
#include "components/trend_chart.h"
#include "services/number_display.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// A tool tip of service text: rich text with the text escaped, so it shows as it was sent.
QString tip_text(const QStringList &lines)
{
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<span>") + escaped.join(QStringLiteral("<br/>")) + QStringLiteral("</span>");
}

} // namespace

StockPortfolioWidget::StockPortfolioWidget(QWidget *parent) : LedgerModuleWidget(parent)
{
    init_ui();
    load_style();
}

void StockPortfolioWidget::init_ui()
{
    auto *layout = new QVBoxLayout(this);
    // The chart and the lists take the whole room: beside the log dock on a laptop screen the
    // chart keeps its axes in view.
    layout->setContentsMargins(0, 0, 0, 0);
    bottom_tab = new QTabWidget();
    bottom_tab->setTabPosition(QTabWidget::South);
    bottom_tab->setTabShape(QTabWidget::Triangular);
    stock_chart_tab = new QWidget();
    init_stock_chart_tab();
    bottom_tab->addTab(stock_chart_tab, QStringLiteral("股票市值"));
    stock_detail_tab = new QWidget();
    stock_detail_tab->setStyleSheet(QStringLiteral("background-color:black;"));
    init_stock_detail_tab();
    bottom_tab->addTab(stock_detail_tab, QStringLiteral("重仓股票"));
    // Only the tab in view counts for the room the widget asks for: the stock lists do not push the
    // chart of the other tab out of a laptop screen's view.
    const auto room_for_current = [this](int current) {
        for (int i = 0; i < bottom_tab->count(); ++i)
            bottom_tab->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == current ? QSizePolicy::Preferred
                                                                                      : QSizePolicy::Ignored);
    };
    room_for_current(bottom_tab->currentIndex());
    connect(bottom_tab, &QTabWidget::currentChanged, this, room_for_current);
    layout->addWidget(bottom_tab);
}

void StockPortfolioWidget::init_stock_chart_tab()
{
    auto *layout = new QVBoxLayout(stock_chart_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    stock_chart = new QChart();
    stock_chart->setTitle(QStringLiteral("股票市值分布"));
    stock_chart->setAnimationOptions(QChart::SeriesAnimations);
    stock_chart->legend()->hide();
    stock_chart->setBackgroundBrush(QColor(QStringLiteral("#031C20")));
    stock_chart_view = new QChartView(stock_chart);
    stock_chart_view->setRenderHint(QPainter::Antialiasing);
    stock_chart_view->setStyleSheet(QStringLiteral("background-color: #000000;"));
    layout->addWidget(stock_chart_view);
    // Each new layout of the chart (new stocks, another size) checks whether the names fit.
    connect(stock_chart, &QChart::plotAreaChanged, this, &StockPortfolioWidget::fit_stock_labels);
}

void StockPortfolioWidget::init_stock_detail_tab()
{
    auto *layout = new QVBoxLayout(stock_detail_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stocks beside the funds that hold the chosen one: one above the other, neither list would
    // keep a few rows in view beside the log dock on a laptop screen.
    auto *splitter = new QSplitter(Qt::Horizontal);
    const QString caption_style =
        QStringLiteral("font-size:14px; font-weight:bold; color:#ffffff; margin-bottom:5px;");

    auto *top = new QWidget();
    auto *top_layout = new QVBoxLayout(top);
    auto *stock_caption = new QLabel(QStringLiteral("重仓股票"));
    stock_caption->setStyleSheet(caption_style);
    top_layout->addWidget(stock_caption);
    stock_tree = new QTreeWidget();
    stock_tree->setColumnCount(7);
    stock_tree->setHeaderLabels({QStringLiteral("股票名称"), QStringLiteral("股票代码"),
                                 QStringLiteral("持仓市值"), QStringLiteral("占比"),
                                 QStringLiteral("最新价格"), QStringLiteral("行业"),
                                 QStringLiteral("上市时间")});
    const int stock_widths[] = {150, 100, 120, 80, 100, 100, 100};
    for (int i = 0; i < 7; ++i)
        stock_tree->setColumnWidth(i, stock_widths[i]);
    stock_tree->setSortingEnabled(false);
    connect(stock_tree, &QTreeWidget::itemClicked, this, &StockPortfolioWidget::on_stock_item_clicked);
    top_layout->addWidget(stock_tree);

    auto *bottom = new QWidget();
    auto *bottom_layout = new QVBoxLayout(bottom);
    auto *fund_caption = new QLabel(QStringLiteral("持仓基金"));
    fund_caption->setStyleSheet(caption_style);
    bottom_layout->addWidget(fund_caption);
    fund_tree = new QTreeWidget();
    fund_tree->setColumnCount(3);
    fund_tree->setHeaderLabels(
        {QStringLiteral("基金代码"), QStringLiteral("基金简称"), QStringLiteral("持仓金额")});
    fund_tree->setColumnWidth(0, 100);
    fund_tree->setColumnWidth(1, 200);
    fund_tree->setColumnWidth(2, 120);
    fund_tree->setSortingEnabled(false);
    bottom_layout->addWidget(fund_tree);

    splitter->addWidget(top);
    splitter->addWidget(bottom);
    splitter->setSizes({600, 400});
    layout->addWidget(splitter);
}

void StockPortfolioWidget::load_style()
{
    ControlStyle::apply_table_style(stock_tree);
    ControlStyle::apply_table_style(fund_tree);
    ControlStyle::apply_vscroll_style(stock_tree->verticalScrollBar());
    ControlStyle::apply_hscroll_style(stock_tree->horizontalScrollBar());
    ControlStyle::apply_vscroll_style(fund_tree->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_tree->horizontalScrollBar());
}

void StockPortfolioWidget::refresh()
{
    if (has_ledger())
        fetch_stock_portfolio();
}

void StockPortfolioWidget::fetch_stock_portfolio()
{
    const int stamp = start_request();
    hold_request(services::fetch_stock_portfolio(
        *ledger_id, this,
        [this, stamp](const QList<services::PortfolioStock> &stocks) {
            if (!is_current(stamp))
                return;
            stock_data = stocks_for(stocks);
            display_stock_list();
            figures_shown();
        },
        [this, stamp](const services::Failure &failure) {
            if (is_current(stamp))
                show_failure(failure);
        }));
}

void StockPortfolioWidget::clear_view()
{
    stock_data.clear();
    display_stock_list();
    fund_tree->clear();
}

QString StockPortfolioWidget::money_text(double value)
{
    return services::money_text(value, services::Grouping::Thousands);
}

QString StockPortfolioWidget::money_text(const std::optional<double> &value)
{
    return value ? money_text(*value) : QStringLiteral("--");
}

QList<StockPortfolioWidget::Stock>
StockPortfolioWidget::stocks_for(const QList<services::PortfolioStock> &records)
{
    QList<Stock> stocks;
    stocks.reserve(records.size());
    for (const services::PortfolioStock &record : records) {
        Stock stock;
        stock.name = record.stock_name;
        stock.value = record.total_value;
        QString price = QStringLiteral("--");
        if (record.current_price && *record.current_price != 0)
            price = services::money_text(*record.current_price);
        stock.cells = {stock.name,
                       record.stock_code,
                       money_text(record.total_value),
                       record.ratio ? services::percent_text(*record.ratio) : QStringLiteral("--"),
                       price,
                       record.industry.value_or(QStringLiteral("--")),
                       record.listed_date.value_or(QStringLiteral("--"))};
        for (const services::PortfolioFund &fund : record.funds)
            stock.funds.append(QVariantMap{
                {QStringLiteral("fund_code"), fund.fund_code},
                {QStringLiteral("fund_abbr"), fund.fund_abbr},
                {QStringLiteral("hold_value"), fund.hold_value ? QVariant(*fund.hold_value) : QVariant()}});
        stocks.append(std::move(stock));
    }
    return stocks;
}

void StockPortfolioWidget::display_stock_list()
{
    stock_tree->setUpdatesEnabled(false);
    stock_tree->clear();
    // The fund list keeps the funds of the stock last clicked until another stock is clicked.
    const QBrush yellow(QColor(QStringLiteral("yellow")));
    QList<QTreeWidgetItem *> items;
    items.reserve(stock_data.size());
    for (const Stock &stock : std::as_const(stock_data)) {
        auto *item = new QTreeWidgetItem(stock.cells);
        item->setToolTip(0, tip_text({stock.name})); // the cell may be too narrow for a long name
        item->setForeground(0, yellow);
        item->setForeground(1, yellow);
        item->setData(0, Qt::UserRole, stock.funds);
        items.append(item);
    }
    stock_tree->addTopLevelItems(items);
    stock_tree->setUpdatesEnabled(true);
    update_stock_chart();
}

void StockPortfolioWidget::update_stock_chart()
{
    // The chart's items for the old series may still be animated: they go later, with them.
    trend_chart::clear_chart(stock_chart);
    // A stock whose value does not read has no bar; it stays in the list.
    charted_.clear();
    for (qsizetype i = 0; i < stock_data.size(); ++i)
        if (stock_data.at(i).value)
            charted_.append(int(i));
    if (charted_.isEmpty())
        return;
    QStringList names;
    QList<qreal> values;
    names.reserve(charted_.size());
    values.reserve(charted_.size());
    for (const int i : std::as_const(charted_)) {
        names.append(stock_data.at(i).name);
        values.append(*stock_data.at(i).value);
    }
    auto *set = new QBarSet(QStringLiteral("市值"));
    set->append(values);
    set->setColor(QColor(QStringLiteral("#0F62FE")));
    auto *series = new QBarSeries();
    series->append(set);
    stock_chart->addSeries(series);
    auto *axis_x = new QBarCategoryAxis();
    axis_x->append(bar_category_labels(names));
    axis_x->setLabelsColor(QColor(QStringLiteral("#ffffff")));
    axis_x->setTitleText(QStringLiteral("股票名称"));
    auto *axis_y = new QValueAxis();
    axis_y->setLabelFormat(QStringLiteral("%.0f"));
    trend_chart::keep_labels_short(axis_y);
    axis_y->setLabelsColor(QColor(QStringLiteral("#ffffff")));
    axis_y->setTitleText(QStringLiteral("市值（元）"));
    stock_chart->addAxis(axis_x, Qt::AlignBottom);
    stock_chart->addAxis(axis_y, Qt::AlignLeft);
    series->attachAxis(axis_x);
    series->attachAxis(axis_y);
    connect(series, &QBarSeries::hovered, this,
            [this](bool status, int index, QBarSet *) { on_bar_hovered(status, index); });
    fit_stock_labels();
}

void StockPortfolioWidget::fit_stock_labels()
{
    auto *axis = qobject_cast<QBarCategoryAxis *>(stock_chart->axes(Qt::Horizontal).value(0));
    if (!axis || charted_.isEmpty())
        return;
    // The room of one category and the widest name. The room is reckoned from the chart's width
    // less what its margins and value axis take, not from the plot area: the plot area changes
    // with the angle of the labels, and the choice must not swing back and forth with it.
    const qreal room = (stock_chart->size().width() - 140) / qreal(charted_.size()) - 12;
    const QFontMetricsF metrics(axis->labelsFont());
    qreal widest = 0;
    for (const int i : std::as_const(charted_))
        widest = std::max(widest, metrics.horizontalAdvance(stock_data.at(i).name));
    // Side by side when they fit; upright otherwise, where only a very narrow category (many
    // stocks in a small chart) still cuts them. The full name is always in the bar's tool tip.
    const int angle = widest <= room ? 0 : -90;
    if (axis->labelsAngle() != angle)
        axis->setLabelsAngle(angle);
}

QString StockPortfolioWidget::stock_tool_tip(int index) const
{
    if (index < 0 || index >= charted_.size())
        return QString();
    const Stock &stock = stock_data.at(charted_.at(index));
    return tip_text({stock.name, money_text(stock.value)});
}

void StockPortfolioWidget::on_bar_hovered(bool status, int index)
{
    if (status)
        QToolTip::showText(QCursor::pos(), stock_tool_tip(index), stock_chart_view);
    else
        QToolTip::hideText();
}

void StockPortfolioWidget::on_stock_item_clicked(QTreeWidgetItem *item, int)
{
    if (item)
        display_fund_list(item->data(0, Qt::UserRole).toList());
}

void StockPortfolioWidget::display_fund_list(const QVariantList &funds)
{
    fund_tree->clear();
    if (funds.isEmpty())
        return;
    const QBrush yellow(QColor(QStringLiteral("yellow")));
    QList<QTreeWidgetItem *> items;
    for (const QVariant &entry : funds) {
        const QVariantMap fund = entry.toMap();
        const QVariant hold = fund.value(QStringLiteral("hold_value"));
        auto *item = new QTreeWidgetItem(
            QStringList{fund.value(QStringLiteral("fund_code")).toString(),
                        fund.value(QStringLiteral("fund_abbr")).toString(),
                        money_text(hold.isValid() ? std::optional<double>(hold.toDouble()) : std::nullopt)});
        item->setForeground(0, yellow);
        item->setForeground(1, yellow);
        items.append(item);
    }
    fund_tree->addTopLevelItems(items);
}
