/*
 * Shows a fund's risk figures and its chances of profit by holding time side by side, each half
 * fed by its own request. query_data() starts both; each half has its own generation counter,
 * reply pointer and load sign, so one can fail and be reloaded without touching the other. Risk
 * rows stay in risk_list, from which a period button redraws without a new request, whereas profit
 * rows go straight into their table. The views have to be built before their loads are attached to
 * them.
 */
#include "fund_analysis_widget.h"

#include "detail_window_parts.h"

#include "components/custom_indicator.h"
#include "components/view_load.h"
#include "services/number_display.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The position in this array is the index used by the buttons and by period_button(). The texts
// are also compared with the period of each received row, so changing one here breaks the lookup
// in risk_row().
const QString periods[] = {QStringLiteral("近1年"), QStringLiteral("近3年"), QStringLiteral("近5年")};

QFrame *h_line()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *styled(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(style);
    return label;
}

} // namespace

IndicatorCard::IndicatorCard(const QString &title, const QString &desc, const QString &low_word,
                             const QString &high_word, const QColor &color_bg, const QColor &color_active)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(styled(title, QStringLiteral("font-size:14px; font-weight:bold;")), 0,
                      Qt::AlignHCenter);
    label_desc = styled(desc, QStringLiteral("font-size:10px; color:gray;"));
    layout->addWidget(label_desc, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    indicator = new CustomIndicator(nullptr, color_bg, color_active);
    // The stretch factors 1, 8 and 1 give the gauge about eight tenths of the row and the two
    // words a tenth each, as far as their minimum sizes allow.
    row->addWidget(styled(low_word, QStringLiteral("font-size:10px; color:gray;")), 1);
    row->addWidget(indicator, 8);
    row->addWidget(styled(high_word, QStringLiteral("font-size:10px; color:gray;")), 1);
    layout->addLayout(row);
}

void IndicatorCard::set_value(int value)
{
    indicator->set_value(value);
}

void IndicatorCard::set_desc(const QString &desc)
{
    label_desc->setText(desc);
}

FundAnalysisWidget::FundAnalysisWidget(const QString &fund_code_, QWidget *parent)
    : QWidget(parent), fund_code(fund_code_)
{
    init_ui();
}

void FundAnalysisWidget::init_ui()
{
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(build_data_analysis_widget(), 1);
    layout->addLayout(build_profit_probability(), 1);
    // This has to follow both build calls: tab_load() needs the finished view and looks for the
    // trees already in it. A click on a failure repeats the request of its own half only.
    risk_view_load = detail_window::tab_load(
        risk_figures, [this] { request_query_fund_individual_analysis_xq_df(fund_code); });
    profit_view_load = detail_window::tab_load(
        table_profit, [this] { request_query_fund_individual_profit_probability_xq(fund_code); });
}

QVBoxLayout *FundAnalysisWidget::build_data_analysis_widget()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(
        styled(QStringLiteral("数据分析"), QStringLiteral("font-size:16px; font-weight:bold;")));
    layout->addWidget(h_line());

    auto *cards = new QHBoxLayout;
    // The "--" stands in the sentence until handle_fund_risk() replaces the whole text with one
    // that holds the received rank.
    card_risk_income = new IndicatorCard(QStringLiteral("风险收益比"), QStringLiteral("优于--的同类产品"),
                                         QStringLiteral("低"), QStringLiteral("高"), QColor(255, 182, 193),
                                         QColor(255, 0, 0));
    card_risk_fluctuation = new IndicatorCard(
        QStringLiteral("抗风险波动"), QStringLiteral("优于--的同类产品"), QStringLiteral("弱"),
        QStringLiteral("强"), QColor(QStringLiteral("#B7BBFF")), QColor(QStringLiteral("#0000FF")));
    cards->addWidget(card_risk_income);
    cards->addWidget(card_risk_fluctuation);
    // The gauges and the table, which a failed read covers.
    risk_figures = new QWidget(this);
    auto *figures = new QVBoxLayout(risk_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->addLayout(cards);

    table_risk = new QTreeWidget(this);
    table_risk->setHeaderLabels({QStringLiteral("分析指标"), QStringLiteral("波动率"),
                                 QStringLiteral("夏普比率"), QStringLiteral("最大回撤")});
    table_risk->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < 4; ++column)
        table_risk->setColumnWidth(column, 120);
    // Adding the table to this layout makes it a child of risk_figures, which is how tab_load()
    // finds it to keep its chosen row.
    figures->addWidget(table_risk);
    layout->addWidget(risk_figures);

    auto create_tab_button = [this](const QString &text, int index) {
        auto *button = new QToolButton;
        button->setText(text);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setCursor(Qt::PointingHandCursor);
        // The handler hangs on clicked, not toggled, so it runs for the user's choice and not when
        // code moves the check with setChecked().
        connect(button, &QToolButton::clicked, this, [this, index] { on_risk_tool_button_clicked(index); });
        return button;
    };
    btn_1_year = create_tab_button(periods[0], 0);
    btn_3_year = create_tab_button(periods[1], 1);
    btn_5_year = create_tab_button(periods[2], 2);
    // This emits no clicked signal, so nothing is drawn while there are no rows yet.
    btn_1_year->setChecked(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_1_year);
    buttons->addWidget(btn_3_year);
    buttons->addWidget(btn_5_year);
    // The buttons go into the outer layout and not into risk_figures, so the load sign over the
    // figures does not lie on them.
    layout->addLayout(buttons);
    return layout;
}

QVBoxLayout *FundAnalysisWidget::build_profit_probability()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(
        styled(QStringLiteral("盈利概率"), QStringLiteral("font-size:16px; font-weight:bold;")));
    layout->addWidget(h_line());

    const QString fixed_style = QStringLiteral("font-size:12px; font-weight:bold; color:black;");
    const QString value_style = QStringLiteral("font-size:12px; font-weight:bold; color:red;");
    auto *sentence = new QHBoxLayout;
    label_year = styled(QString(), value_style);
    label_probability = styled(QString(), value_style);
    // Both labels are filled later with text taken from the reply, so anything in it that looks
    // like markup has to stay literal.
    label_year->setTextFormat(Qt::PlainText);
    label_probability->setTextFormat(Qt::PlainText);
    sentence->addWidget(styled(QStringLiteral("历史任意点买入,持有满"), fixed_style));
    sentence->addWidget(label_year);
    sentence->addWidget(styled(QStringLiteral("年,盈利概率"), fixed_style));
    sentence->addWidget(label_probability);
    sentence->addStretch();
    layout->addLayout(sentence);

    table_profit = new QTreeWidget(this);
    // The fourth column has no caption because it holds the gauges that handle_fund_profit()
    // places as item widgets.
    table_profit->setHeaderLabels(
        {QStringLiteral("持有时长"), QStringLiteral("平均收益"), QStringLiteral("盈利率"), QString()});
    table_profit->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the three text columns get a width; the last section of a tree's header stretches by
    // default, so the gauge column takes the space that remains.
    for (int column = 0; column < 3; ++column)
        table_profit->setColumnWidth(column, 80);
    layout->addWidget(table_profit);

    layout->addWidget(styled(QStringLiteral("盈利概率为历史业绩数据，不代表未来收益预测"),
                             QStringLiteral("font-size:9px; font-weight:bold; color:gray;")));
    return layout;
}

void FundAnalysisWidget::query_data()
{
    request_query_fund_individual_analysis_xq_df(fund_code);
    request_query_fund_individual_profit_probability_xq(fund_code);
}

void FundAnalysisWidget::request_query_fund_individual_analysis_xq_df(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = risk_generation_.supersede(risk_load_);
    // The sign starts before the request because a failure may be reported before the fetch
    // returns. follow() then finds the load already failed and leaves the message in place;
    // starting the sign afterwards would wipe it.
    detail_window::load_started(risk_view_load);
    risk_load_ = services::fetch_fund_risk_analysis(
        code, this,
        [this, generation](const QList<services::FundRiskAnalysis> &rows) {
            // If a second request starts before the first has ended, the first one's callback
            // carries an outdated number and stops here, leaving the rows and the sign to the
            // newer request.
            if (!risk_generation_.is_current(generation))
                return;
            detail_window::load_done(risk_view_load);
            risk_list = rows;
            if (risk_list.isEmpty())
                return;
            // A period the reply lacks gets its button disabled, so it cannot be chosen. The
            // search for a replacement below relies on these enabled states, so this loop has to
            // run first.
            for (int i = 0; i < 3; ++i)
                period_button(i)->setEnabled(risk_row(periods[i]) != nullptr);
            // A reply shows the row of the checked period rather than its first row, so the table
            // always matches the checked button; when the reply lacks that period, the check moves
            // to the first period it has.
            int shown = 0;
            for (int i = 0; i < 3; ++i) {
                if (period_button(i)->isChecked())
                    shown = i;
            }
            // For example, with "近1年" checked and a reply holding only "近3年" and "近5年", shown is 0
            // and finds no row; the loop then stops at index 1, checks "近3年" and sets shown to 1.
            // If the reply has none of the three periods, the check stays where it is.
            if (!risk_row(periods[shown])) {
                for (int i = 0; i < 3; ++i) {
                    if (period_button(i)->isEnabled()) {
                        period_button(i)->setChecked(true);
                        shown = i;
                        break;
                    }
                }
            }
            // Cleared here because handle_fund_risk() may return before it reaches the table; a
            // row from the earlier reply would otherwise stay beside the new period.
            table_risk->clear();
            if (const services::FundRiskAnalysis *row = risk_row(periods[shown]))
                handle_fund_risk(*row);
        },
        [this, generation](const services::Failure &failure) {
            // A failure leaves risk_list untouched, so a list with rows means that figures of an
            // earlier load still lie under the message.
            if (risk_generation_.is_current(generation))
                detail_window::load_failed(risk_view_load, failure, !risk_list.isEmpty());
        });
    detail_window::follow(risk_view_load, risk_load_.data());
}

void FundAnalysisWidget::request_query_fund_individual_profit_probability_xq(const QString &code)
{
    // The load it replaces is aborted, so a hung one frees its connection.
    const int generation = profit_generation_.supersede(profit_load_);
    // The order is the same as for the risk request: sign, fetch, then follow(), so that an
    // immediate failure keeps its message.
    detail_window::load_started(profit_view_load);
    profit_load_ = services::fetch_fund_profit_probability(
        code, this,
        [this, generation](const QList<services::FundProfitProbability> &rows) {
            if (!profit_generation_.is_current(generation))
                return;
            detail_window::load_done(profit_view_load);
            // An empty reply ends the load but keeps the sentence and the table as they are.
            if (!rows.isEmpty())
                handle_fund_profit(rows);
        },
        [this, generation](const services::Failure &failure) {
            // The profit rows are not stored in a member, so the table's own item count tells
            // whether earlier figures are there.
            if (profit_generation_.is_current(generation))
                detail_window::load_failed(profit_view_load, failure, table_profit->topLevelItemCount() > 0);
        });
    detail_window::follow(profit_view_load, profit_load_.data());
}

QToolButton *FundAnalysisWidget::period_button(int index) const
{
    // The order has to match `periods`. Any index other than 0 or 1 gives the five-year button, so
    // callers keep to 0..2.
    return index == 0 ? btn_1_year : index == 1 ? btn_3_year : btn_5_year;
}

// Returns the first row of that period, or null when there is none. The pointer leads into
// risk_list and is valid only until the list is changed, so callers use it at once and do not keep
// it.
const services::FundRiskAnalysis *FundAnalysisWidget::risk_row(const QString &period) const
{
    for (const services::FundRiskAnalysis &row : risk_list) {
        if (row.period == period)
            return &row;
    }
    return nullptr;
}

void FundAnalysisWidget::on_risk_tool_button_clicked(int index)
{
    // The rows already held are used, with no request. Clearing first leaves an empty table when
    // the period has no row or its ranks cannot be read.
    table_risk->clear();
    if (const services::FundRiskAnalysis *row = risk_row(periods[index]))
        handle_fund_risk(*row);
}

QString FundAnalysisWidget::risk_value_text(const std::optional<double> &value)
{
    // A missing value gets the placeholder, while a real 0 is formatted like any other number.
    if (!value)
        return QStringLiteral("--");
    return services::percent_text(*value);
}

void FundAnalysisWidget::handle_fund_risk(const services::FundRiskAnalysis &risk_info)
{
    // A rank that is missing or cannot be read ends the showing there: a card filled before it
    // keeps its new rank, and the table is not rebuilt.
    const std::optional<long long> income = risk_info.risk_income_rank;
    if (!income)
        return;
    // Clamping happens before the narrowing to int, so a huge rank cannot wrap around. The bounds
    // lie one step outside 0..100: a rank of 250 sets the gauge to 101, and -7 sets it to -1.
    card_risk_income->set_value(static_cast<int>(std::clamp<long long>(*income, -1, 101)));
    // Only %1 is replaced and the percent sign after it stays, so 85 gives "优于85%的同类产品". The text
    // takes the rank as received, not the clamped one.
    card_risk_income->set_desc(QStringLiteral("优于%1%的同类产品").arg(*income));
    const std::optional<long long> fluctuation = risk_info.risk_fluctuation_rank;
    if (!fluctuation)
        return;
    card_risk_fluctuation->set_value(static_cast<int>(std::clamp<long long>(*fluctuation, -1, 101)));
    card_risk_fluctuation->set_desc(QStringLiteral("优于%1%的同类产品").arg(*fluctuation));
    // Created only after both ranks have been read, so the early returns above leave no item
    // without an owner.
    auto *item = new QTreeWidgetItem;
    item->setText(0, QStringLiteral("本产品"));
    item->setText(1, risk_value_text(risk_info.volatility));
    item->setText(2, risk_value_text(risk_info.sharpe_ratio));
    item->setText(3, risk_value_text(risk_info.max_drawdown));
    // Clearing again, although the callers have done so, keeps the table at one row whoever calls
    // this.
    table_risk->clear();
    table_risk->addTopLevelItem(item);
}

// Takes the number out of a period in years because the sentence has its own "年" after this label:
// "3年" gives "3". A period with another ending is returned unchanged, and one that ends in "年"
// without digits gives an empty text.
QString FundAnalysisWidget::holding_years(const QString &holding_period)
{
    if (!holding_period.endsWith(QStringLiteral("年")))
        return holding_period;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(holding_period);
    return match.hasMatch() ? match.captured(0) : QString();
}

void FundAnalysisWidget::handle_fund_profit(const QList<services::FundProfitProbability> &profit_list)
{
    if (profit_list.isEmpty())
        return;
    // Finds the row with the highest readable probability. With 60, unreadable, 75.5 and 75.5, row
    // 1 is skipped, row 2 beats 60, and row 3 is not greater, so the earlier of two equals wins.
    // An unreadable first row gives way to the first readable one; if none can be read, row 0
    // stays.
    qsizetype best = 0;
    for (qsizetype i = 1; i < profit_list.size(); ++i) {
        // An unreadable probability is no figure: it is never the best.
        if (profit_list.at(i).probability_value &&
            (!profit_list.at(best).probability_value ||
             *profit_list.at(i).probability_value > *profit_list.at(best).probability_value))
            best = i;
    }
    const services::FundProfitProbability &best_row = profit_list.at(best);
    label_year->setText(holding_years(best_row.holding_period.value_or(QString())));
    label_probability->setText(services::percent_text(best_row.probability.value_or(QString())));

    // Painting is held back while the rows are replaced, so the table does not flicker through
    // half-filled states. Each path from here has to reach the call that turns it on again, so no
    // return may be added between them.
    table_profit->setUpdatesEnabled(false);
    table_profit->clear();
    for (const services::FundProfitProbability &row : profit_list) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, row.holding_period.value_or(QStringLiteral("--")));
        QFont font = item->font(0);
        font.setPointSize(8);
        font.setBold(true);
        item->setFont(0, font);
        item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);

        item->setText(1, services::percent_text(row.average_income.value_or(QString())));
        // An average that cannot be read has no sign: its cell keeps the table's colour.
        if (row.average_income_value)
            item->setForeground(1, QColor(*row.average_income_value >= 0 ? QStringLiteral("#FF0000")
                                                                         : QStringLiteral("#00FF00")));

        item->setText(2, services::percent_text(row.probability.value_or(QString())));
        item->setForeground(2, QColor(QStringLiteral("#0000FF")));
        // The item has to be in the tree before setItemWidget() is called below, since the widget
        // is attached through the item's place in its tree.
        table_profit->addTopLevelItem(item);

        // A probability that cannot be read draws no gauge, not an empty one.
        if (row.probability_value) {
            auto *gauge = new CustomIndicator(table_profit, QColor(QStringLiteral("#B7BBFF")),
                                              QColor(QStringLiteral("#0000FF")));
            // The fraction is dropped for the gauge, so 75.9 draws as 75, while the text in column
            // 2 comes from the reply's own probability text.
            gauge->set_value(std::trunc(*row.probability_value));
            table_profit->setItemWidget(item, 3, gauge);
        }
    }
    table_profit->setUpdatesEnabled(true);
}
