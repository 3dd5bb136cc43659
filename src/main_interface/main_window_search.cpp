// The fund search over the local archive and the opening of a fund's detail window.
#include "main_window.h"

#include "components/fund_detail_opener.h"

#include "common/service_client.h"
#include "common/settings.h"
#include "common/utils.h"
#include "components/simple_message_box.h"
#include "options/option_config.h"
#include "options/row_check.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

void MainWindow::on_edit_search_return_pressed()
{
    const QString text = edit_search->text();
    const QString kind = Utils::check_string_type(text);
    // Every kind searches: the empty text and mixed text list the whole archive.
    query_fund_search_tree(kind, text);
    // Nothing found: no empty list to dismiss.
    if (fund_tree_popup->topLevelItemCount() == 0) {
        fund_tree_popup->hide();
        return;
    }
    position_fund_tree_popup();
    fund_tree_popup->show();
    fund_tree_popup->raise();
}

void MainWindow::position_fund_tree_popup()
{
    if (!fund_tree_popup)
        return;
    fund_tree_popup->move(edit_search->mapToGlobal(QPoint(0, edit_search->height())));
    fund_tree_popup->setFixedWidth(edit_search->width());
}

void MainWindow::query_fund_search_tree(const QString &query_type, const QString &query_param)
{
    QList<OpenFundArchive> funds;
    if (query_type == QLatin1String("digit"))
        funds = OptionConfig::query_fund_archive_list(query_param);
    else if (query_type == QLatin1String("alpha"))
        funds = OptionConfig::query_fund_archive_list(QString(), query_param);
    else if (query_type == QLatin1String("chinese"))
        funds = OptionConfig::query_fund_archive_list(QString(), QString(), query_param);
    else
        funds = OptionConfig::query_fund_archive_list();

    QList<QTreeWidgetItem *> rows;
    rows.reserve(funds.size());
    for (const OpenFundArchive &fund : funds) {
        rows.append(new QTreeWidgetItem(
            QStringList{fund.fund_code.toString(), fund.fund_pinyin.toString(), fund.fund_abbr.toString()}));
    }
    // The whole archive can be 20,000 rows: swap them with the view's updates off, all in one call,
    // in the archive's order.
    fund_tree_popup->setUpdatesEnabled(false);
    fund_tree_popup->setSortingEnabled(false);
    fund_tree_popup->clear();
    fund_tree_popup->addTopLevelItems(rows);
    fund_tree_popup->setUpdatesEnabled(true);
}

void MainWindow::on_fund_tree_item_clicked(QTreeWidgetItem *item, int /*column*/)
{
    if (!item)
        return;
    const QString code = item->text(0);
    const QString name = item->text(2);
    selected_fund_code = code;
    edit_search->setText(code + QLatin1Char(' ') + name);
    fund_tree_popup->hide();
    edit_search->setFocus();

    const std::optional<QVariantMap> row = OptionConfig::query_fund_primary_type(code);
    if (!row) {
        MsgBox::warning_box(this, QStringLiteral("查询基金主分类失败。"));
        return;
    }
    const QString cate = row->value(QStringLiteral("fund_cate")).toString();
    if (cate == QLatin1String("open_fund"))
        selected_fund_primary_type = FundPrimaryClassification::OpenEndFund;
    else if (cate == QLatin1String("money_fund"))
        selected_fund_primary_type = FundPrimaryClassification::MoneyMarketFund;
    else if (cate == QLatin1String("exchange_fund"))
        selected_fund_primary_type = FundPrimaryClassification::ExchangeTradedFund;
    else
        selected_fund_primary_type = std::nullopt;

    if (OptionConfig::query_open_fund_overview(code))
        show_fund_detail_dialog(code);
    else
        fetch_fund_overview(code);
}

void MainWindow::show_fund_detail_dialog(const QString &fund_code)
{
    FundDetailOpener::open(fund_code, selected_fund_primary_type);
}

void MainWindow::fetch_fund_overview(const QString &fund_code)
{
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("查询基金档案响应失败: ");
    check.expected_status = 0; // judged by the envelope
    check.parse_prefix = QStringLiteral("查询基金档案异常: ");
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("查询基金档案失败:");
    check.payload_key = QStringLiteral("data");
    check.payload_prefix = QStringLiteral("查询基金档案异常: ");
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_overview"),
                           net::make_query({{QStringLiteral("fund_code"), fund_code}}), check);
    endpoint.content_type.clear(); // this request carries no Content-Type

    // Only the newest fund asked for opens: a reply that a later click superseded is dropped.
    const int generation = overview_generation_.next();
    const auto current = [this, generation]() { return overview_generation_.is_current(generation); };
    net::call(
        endpoint, this,
        [this, fund_code, current](const net::ReplyResult &result) {
            if (current())
                handle_fund_overview_response(result, fund_code);
        },
        [this, current](const net::ReplyResult &result) {
            if (!current())
                return;
            // JSON whose root is no object is an unusable body, not a refusal from the service.
            if (result.failed_at == net::Stage::Envelope && !result.body.is_object())
                MsgBox::error_box(this, QStringLiteral("查询基金档案异常: 返回内容不是对象"));
            else
                MsgBox::error_box(this, result.error);
        });
}

void MainWindow::handle_fund_overview_response(const net::ReplyResult &result, const QString &fund_code)
{
    const nlohmann::ordered_json &data = result.payload;
    auto unusable = [this](const QString &what) {
        MsgBox::error_box(this, QStringLiteral("查询基金档案异常: ") + what);
    };
    if (!data.is_array() || data.empty()) {
        unusable(QStringLiteral("data 不是非空列表"));
        return;
    }
    const nlohmann::ordered_json &element = data.front();
    if (!element.is_object()) {
        unusable(QStringLiteral("data 的首项不是对象"));
        return;
    }
    const auto code_it = element.find("基金代码");
    if (code_it == element.end() || !code_it->is_string()) {
        unusable(QStringLiteral("缺少基金代码"));
        return;
    }
    const std::optional<FundOverView> overview = FundOverView::from_overview_reply(element);
    if (!overview) {
        unusable(QStringLiteral("基金概况无法读取"));
        return;
    }
    // A reply for another fund is not stored under that fund's code.
    if (overview->fund_code.toString() != fund_code.left(6)) {
        unusable(QStringLiteral("返回的基金代码与请求不符: ") + overview->fund_code.toString());
        return;
    }
    // A half-filled or mistyped overview is not stored: a stored overview is served from then on.
    QString row_error;
    if (!RowCheck::check_fund_overview(element, &row_error)) {
        unusable(row_error);
        return;
    }
    if (!OptionConfig::insert_fund_overview(*overview)) {
        MsgBox::error_box(this, QStringLiteral("插入基金概况数据失败。"));
        return;
    }
    show_fund_detail_dialog(fund_code);
}
