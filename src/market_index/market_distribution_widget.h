#pragma once

#include "common/request_generation.h"
#include "components/basic_widget.h"
#include "market_index/market_feed.h"
#include "services/market.h"

#include <QHash>
#include <QList>
#include <QPointer>

class IndexCardWidget;
class PageHost;
class QGridLayout;
class QLabel;
class QNetworkReply;
class QTabWidget;

// The tab "市场行情": the three sector boards at full size, 90 cards each (15 rows of 6) in tabs
// along the bottom: "涨跌幅" (two routes), "主力净流入" and "概念". Progress and failures go to the
// status bar only.
class MarketDistributionWidget : public BasicWidget
{
    Q_OBJECT

public:
    static constexpr int CARD_COUNT = 90;
    static constexpr int COLUMNS = 6;

    explicit MarketDistributionWidget(PageHost *host, QWidget *parent = nullptr);

    // Sends the four sector requests; a request of the same feed still in flight is abandoned and
    // replies of an earlier refresh are dropped.
    void refresh();

    PageHost *parent_widget = nullptr;

    QTabWidget *tabs_industry = nullptr;
    QLabel *label_industry_src = nullptr;
    QLabel *label_industry_capital_src = nullptr;
    QLabel *label_concept_src = nullptr;
    QList<IndexCardWidget *> industry_cards;
    QList<IndexCardWidget *> industry_capital_inflow_cards;
    QList<IndexCardWidget *> concept_cards;

private:
    using Rows = QList<services::BoardRow>;
    using BoardCall = QNetworkReply *(*)(QObject *, services::Handler<Rows>, services::FailureHandler);
    using Filler = void (MarketDistributionWidget::*)(const Rows &);

    void init_ui();
    void load_style();
    QGridLayout *build_industry_cards();
    QGridLayout *build_industry_capital_inflow_cards();
    QGridLayout *build_concept_cards();

    void send_get_request(const QString &feed, BoardCall call, Filler filler, const QString &progress_text,
                          const QString &error_msg);
    void fetch_fund_flow(const QString &feed, BoardCall call, const QString &kind, Filler filler);

    void request_query_stock_board_industry_summary_ths();
    void request_query_stock_board_industry_name_em();
    void fetch_stock_fund_flow_industry();
    void fetch_stock_fund_flow_concept();

    void handle_industry_cards(const Rows &industry_list);
    void handle_industry_em_cards(const Rows &industry_list);
    void handle_industry_capital_ths_cards(const Rows &industry_list);
    void handle_concept_ths_cards(const Rows &industry_list);

    QHash<QString, QPointer<QNetworkReply>> in_flight_;
    RequestGeneration generation_;
};
