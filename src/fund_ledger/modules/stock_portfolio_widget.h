#pragma once

#include "ledger_module_widget.h"

#include "services/ledger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QChart;
class QChartView;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The stocks held through one ledger's funds: a bar chart of their values and a list of them;
// clicking a stock lists the ledger's funds that hold it.
class StockPortfolioWidget : public LedgerModuleWidget
{
    Q_OBJECT

public:
    explicit StockPortfolioWidget(QWidget *parent = nullptr);

    // Asks for the ledger's stock look-through (nothing without a ledger id other than 0).
    void refresh() override;

    // One stock as listed: the seven cell texts, its bar (name and value; no bar for a value that
    // does not read) and its funds (each a map of fund_code, fund_abbr, hold_value; an invalid
    // hold_value did not read).
    struct Stock
    {
        QStringList cells;
        QString name;
        std::optional<double> value;
        QVariantList funds;
    };
    // The stocks as listed, from the service's records.
    static QList<Stock> stocks_for(const QList<services::PortfolioStock> &records);
    static QString money_text(double value); // "¥1,234,567.89"
    // The same for a figure that may not have read: "--" then.
    static QString money_text(const std::optional<double> &value);

    QList<Stock> stock_data;
    QTabWidget *bottom_tab = nullptr;
    QWidget *stock_chart_tab = nullptr;
    QWidget *stock_detail_tab = nullptr;
    QTreeWidget *stock_tree = nullptr;
    QTreeWidget *fund_tree = nullptr;
    QChart *stock_chart = nullptr;
    QChartView *stock_chart_view = nullptr;

    // The tool tip of the bar `index` (counted over the stocks that have a bar): its stock's full
    // name and value.
    QString stock_tool_tip(int index) const;

protected:
    void clear_view() override;

private:
    void init_ui();
    void init_stock_chart_tab();
    void init_stock_detail_tab();
    void load_style();
    void fetch_stock_portfolio();
    void display_stock_list();
    void update_stock_chart();
    // Turns the stock names upright when they do not fit side by side under their bars.
    void fit_stock_labels();
    void on_bar_hovered(bool status, int index);
    void on_stock_item_clicked(QTreeWidgetItem *item, int column);
    void display_fund_list(const QVariantList &funds);

    // The stocks of stock_data that have a bar, in bar order.
    QList<int> charted_;
};
