// The holdings page against the stand-in service: its three views, totals, per-fund transactions,
// row actions and the dropping of superseded replies.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "services/ledger_rows.h"
#include "widget_shot.h"

#include "common/service_client.h"
#include "components/fund_detail_opener.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "options/option_config.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QNetworkReply>
#include <QPushButton>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using json = nlohmann::ordered_json;

namespace {

// Wraps `data` in the body shape the tests use for a good reply: code 200, a message, then the
// payload under "data". Tests of a malformed or refused envelope send raw bytes instead of calling
// this, because here the code is fixed at 200 and the JSON is well formed whatever `data` holds.
QByteArray envelope(const json &data)
{
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}

// A cell without its own foreground brush gives back an invalid QColor, which is how the tests
// tell "left in the tree's own colour" from a colour set on purpose. Hence the two styles of check
// below: comparison with a ledger_view colour, or `!fg(...).isValid()`.
QColor fg(const QTreeWidgetItem *item, int column)
{
    const QVariant brush = item->data(column, Qt::ForegroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

} // namespace

class TestHoldingDetailWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void no_ledger_sends_nothing();
    void list_view_rows_and_colours();
    void summary_tiles_data();
    void summary_tiles();
    void failure_texts_data();
    void failure_texts();
    void every_holding_shown_data();
    void every_holding_shown();
    void fund_transactions_values_data();
    void fund_transactions_values();
    void row_without_usable_code_only_deleted_data();
    void row_without_usable_code_only_deleted();
    void archive_status_other_than_200_data();
    void archive_status_other_than_200();
    void category_view_groups_by_type();
    void figures_of_every_view_data();
    void figures_of_every_view();
    void group_view_profit_and_rate();
    void nothing_readable_is_no_figure();
    void detail_button_opens_its_own_row();
    void detail_dialog_from_a_row_loads_everything();
    void detail_dialog_share_leaves_out_unreadable_rows_data();
    void detail_dialog_share_leaves_out_unreadable_rows();
    void detail_dialog_trade_no_value_figures();
    void stale_holdings_reply_dropped_after_mode_switch();
    void category_chosen_while_holdings_load_data();
    void category_chosen_while_holdings_load();
    void ledger_switch_clears_and_drops_old_ledger();
    void no_made_up_totals_data();
    void no_made_up_totals();
    void category_view_shows_what_the_service_holds_data();
    void category_view_shows_what_the_service_holds();
    void reload_keeps_the_selected_holding_data();
    void reload_keeps_the_selected_holding();
    void holding_chosen_during_a_reload_keeps_its_records_data();
    void holding_chosen_during_a_reload_keeps_its_records();
    void records_panel_change_keeps_the_chosen_holding_data();
    void records_panel_change_keeps_the_chosen_holding();
    void conversion_shares_never_rounded_up_data();
    void conversion_shares_never_rounded_up();
    void transactions_of_clicked_fund();
    void fee_reads_the_same_in_every_view_data();
    void fee_reads_the_same_in_every_view();
    void holding_reads_the_same_in_every_view();
    void delete_transaction_asks_and_sends_once();
    void transaction_menu_only_on_a_row();
    void increase_opens_prefilled_dialog();
    void end_to_end_with_stored_ledger();
    void reads_carry_the_page_headers();
    void net_value_lookup_headers_data();
    void net_value_lookup_headers();
    void change_on_another_page_covers_the_figures();

private:
    // Ledger routes share the prefix with the ledger id, so with id 1 and "holdings" this gives
    // /fund_ledger/1/holdings. The tail is put in last, and no later arg() call runs over it.
    // Routes without the ledger id, such as the deletion of one holding or the archive, are
    // written out in their tests.
    QString path(const QString &tail) const
    {
        return QStringLiteral("/fund_ledger/%1/%2").arg(env->ledger_id).arg(tail);
    }
    // Sets the ledger and loads the list view from a given holdings reply.
    void load_holdings(const json &holdings);
    // After open_ledger_page() (the ledger page as the program opens it, its selector loaded),
    // picks the environment's ledger, whose holdings page loads the list view.
    static void choose_ledger(FundLedgerWidget *ledger_page)
    {
        // Index 0 is not a ledger entry: figures_of_every_view() looks its ledgers up by id and
        // requires both indexes above 0. Inside this class the one-argument name hides the free
        // function choose_ledger(page, id), so tests that pick a ledger by id have to write
        // `::choose_ledger`.
        ledger_page->ledger_selector->ledger_combo->setCurrentIndex(1);
    }

    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<HoldingDetailWidget> page;
};

void TestHoldingDetailWidget::init()
{
    // The environment has to stand before the page is built, since the page talks to the service
    // from its first request on. If the check on it fails, init() returns early with `page` still
    // null, and Qt Test then skips the test function for that data row.
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    page = std::make_unique<HoldingDetailWidget>();
    page->resize(1200, 700);
}

void TestHoldingDetailWidget::cleanup()
{
    // The page goes first, so that nothing of it is left using the service or the recorded boxes
    // when the environment is taken down. The two lines must not be swapped; relying on the
    // destructor of the test object instead would carry one row's state over into the next.
    page.reset();
    env.reset();
}

void TestHoldingDetailWidget::load_holdings(const json &holdings)
{
    env->service->set_reply(path(QStringLiteral("holdings")), 200, envelope(holdings));
    page->set_ledger_id(env->ledger_id);
    // The spy is attached after set_ledger_id() and before refresh(), so position 0 is the start
    // line of this load and position 1 its end line. Attaching it after refresh() could miss the
    // start line, which the checks below expect first.
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    // At least two lines are awaited, not exactly two: a reply with unreadable values adds a third
    // line with their count after the end line. Waiting for the second line also means the tree
    // and the tiles may be read as soon as this helper returns.
    QTRY_VERIFY(status.count() >= 2);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("开始查询持仓列表..."));
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("查询持仓列表完成."));
}

// With no ledger set, neither a refresh, nor a change of view, nor setting the empty ledger again
// may write a status line or send a request. The view stays on groups afterwards, which is why the
// first refresh with a ledger has to go to holding-groups and leave the holdings route alone.
void TestHoldingDetailWidget::no_ledger_sends_nothing()
{
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    page->mode_combo->setCurrentIndex(1);
    page->set_ledger_id(std::nullopt);
    page->refresh();
    QCOMPARE(status.count(), 0);
    QCOMPARE(env->service->requests().size(), 0);
    // The first refresh with a ledger asks for the groups of the chosen mode.
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QVERIFY(env->service.wait_for_requests(1, 5000, path(QStringLiteral("holding-groups"))));
    QCOMPARE(env->service->requests_to(path(QStringLiteral("holdings"))).size(), 0);
}

// The reply has four entries: a full row, one whose market value is 0, one with numbers sent as
// text or null, and a bare null. The list shows two of them, the first and the third. Later checks
// show that the category view does list a zero-value holding, so the skipping belongs to this view
// and not to the cache.
void TestHoldingDetailWidget::list_view_rows_and_colours()
{
    load_holdings(json::array({json{{"id", 1},
                                    {"fund_code", "000001"},
                                    {"fund_abbr", "甲基金"},
                                    {"fund_type", "混合型-偏股"},
                                    {"market_value", 1000.5},
                                    {"total_cost", 800},
                                    {"total_shares", 900.125},
                                    {"total_profit", 0},
                                    {"profit_rate", -3.1},
                                    {"yesterday_profit", 0},
                                    {"yesterday_profit_rate", 1.25},
                                    {"latest_net_value", 1.0}},
                               json{{"id", 2}, {"fund_code", "000002"}, {"market_value", 0}},
                               json{{"id", 3},
                                    {"fund_code", "000003"},
                                    {"market_value", "12.5"},
                                    {"total_cost", nullptr},
                                    {"total_profit", -1234.5},
                                    {"yesterday_profit", nullptr},
                                    {"latest_net_value", "1.2345"},
                                    {"last_day_date", "2026-05-25"}},
                               nullptr}));
    QTreeWidget *tree = page->holding_tree;
    QCOMPARE(tree->columnCount(), 14);
    QCOMPARE(tree->headerItem()->text(13), QStringLiteral("操作"));
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(page->holding_list.size(), 4); // the cache keeps the reply whole

    const QTreeWidgetItem *first = tree->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("1"));
    QCOMPARE(first->text(4), QStringLiteral("¥1000.50"));
    QCOMPARE(fg(first, 4), ledger_view::yellow);
    // 900.125 is exact in binary, so this is a true half at the third decimal: it is rounded away
    // from zero to 900.13, where rounding to even would give 900.12.
    QCOMPARE(first->text(6), QStringLiteral("900.13"));
    QCOMPARE(first->text(7), QStringLiteral("¥0.00"));
    // Zero is coloured by column, not by one rule for the row: a total profit of 0 keeps the
    // tree's colour while a day's profit of 0 is white. A shared helper for all the profit cells
    // would have to keep this difference.
    QVERIFY(!fg(first, 7).isValid()); // 0 profit: the tree's own colour
    QCOMPARE(first->text(8), QStringLiteral("-3.10%"));
    QCOMPARE(fg(first, 8), ledger_view::green);
    QCOMPARE(fg(first, 9), ledger_view::white); // 0 day profit: white
    QCOMPARE(fg(first, 10), ledger_view::red);
    QCOMPARE(first->text(11), QStringLiteral("1.0000")); // a net value in four decimals
    QCOMPARE(first->text(12), QStringLiteral("--"));
    // itemWidget() takes a non-const item, hence the cast; nothing is changed through it. The
    // button lives in column 13, the "操作" column, and the tests that open the detail dialog fetch
    // it from the same place.
    QVERIFY(qobject_cast<QPushButton *>(tree->itemWidget(const_cast<QTreeWidgetItem *>(first), 13)));
    QCOMPARE(ledger_view::row_holding(first)->id, std::optional<qint64>(1));

    const QTreeWidgetItem *third = tree->topLevelItem(1);
    QCOMPARE(third->text(0), QStringLiteral("3")); // the skipped zero-value row leaves a gap
    // The service may send a number as text: "12.5" reads as 12.5, is shown as money and enters
    // the total. A null cost or day's profit in the same row reads ¥0.00, as a missing value does,
    // and not "--", which is kept for values that do not read.
    QCOMPARE(third->text(4), QStringLiteral("¥12.50"));
    QCOMPARE(third->text(5), QStringLiteral("¥0.00"));
    QCOMPARE(third->text(7), QStringLiteral("¥-1234.50"));
    QCOMPARE(fg(third, 7), ledger_view::green);
    QCOMPARE(third->text(9), QStringLiteral("¥0.00"));
    QCOMPARE(third->text(11), QStringLiteral("1.2345"));
    QCOMPARE(third->text(12), QStringLiteral("2026-05-25"));

    // The total is 1000.5 + 0 + 12.5 = 1013.00. The row skipped for its zero value changes
    // nothing, and the null entry is passed over without failing the sum. The profit below is 0 +
    // (-1234.5), with the second holding's missing profit counting as 0.
    QCOMPARE(page->total_asset_widget->value, QStringLiteral("¥1013.00"));
    QCOMPARE(page->total_profit_widget->value, QStringLiteral("¥-1234.50"));
    QCOMPARE(page->total_profit_widget->value_label->styleSheet(), SummaryItemWidget::loss_style);
}

// The rate tile is total profit over total cost times 100, worked out from the sums and not
// averaged over the rows. The rows cover no holdings, a cost of 0, a gain, a loss and a value too
// long for the tile.
void TestHoldingDetailWidget::summary_tiles_data()
{
    QTest::addColumn<QByteArray>("holdings");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("rate_style");
    QTest::addColumn<QString>("profit_style");
    QTest::addColumn<QString>("asset");
    // With no holdings both the profit and the rate are 0, but they are styled differently: the
    // profit tile takes the loss style, since only a profit above 0 counts as gain there, and the
    // rate tile stays neutral.
    QTest::newRow("empty") << QByteArray("[]") << "0.00%" << SummaryItemWidget::neutral_style
                           << SummaryItemWidget::loss_style << "¥0.00";
    // A total cost of 0 would mean dividing by zero, so the rate reads 0.00% in the neutral style
    // even though there is a profit of 5. The profit tile beside it is judged by itself and shows
    // a gain.
    QTest::newRow("cost 0")
        << QByteArray(R"([{"fund_code":"000001","market_value":5,"total_cost":0,"total_profit":5}])")
        << "0.00%" << SummaryItemWidget::neutral_style << SummaryItemWidget::gain_style << "¥5.00";
    // 25 of profit on a cost of 200 is 25 / 200 x 100 = 12.50%. The market value of 225 is not the
    // base of the rate; dividing by it would give 11.11%.
    QTest::newRow("25 on 200")
        << QByteArray(R"([{"fund_code":"000001","market_value":225,"total_cost":200,"total_profit":25}])")
        << "12.50%" << SummaryItemWidget::gain_style << SummaryItemWidget::gain_style << "¥225.00";
    QTest::newRow("loss")
        << QByteArray(R"([{"fund_code":"000001","market_value":90,"total_cost":100,"total_profit":-10}])")
        << "-10.00%" << SummaryItemWidget::loss_style << SummaryItemWidget::loss_style << "¥90.00";
    // Past 12 characters a total takes exponent form, so the tiles keep their width.
    QTest::newRow("huge")
        << QByteArray(R"([{"fund_code":"000001","market_value":1e20,"total_cost":1,"total_profit":1e20}])")
        << "1.00e+22%" << SummaryItemWidget::gain_style << SummaryItemWidget::gain_style << "¥1.00e+20";
}

// The five cases run through load_holdings(), so the tiles are read after the reply has been
// handled. The asset tile is compared with the neutral style in each case: a market value is
// neither gain nor loss, whatever its size.
void TestHoldingDetailWidget::summary_tiles()
{
    QFETCH(QByteArray, holdings);
    QFETCH(QString, rate);
    QFETCH(QString, rate_style);
    QFETCH(QString, profit_style);
    QFETCH(QString, asset);
    load_holdings(json::parse(holdings.toStdString()));
    QCOMPARE(page->total_profit_rate_widget->value, rate);
    QCOMPARE(page->total_profit_rate_widget->value_label->styleSheet(), rate_style);
    QCOMPARE(page->total_profit_widget->value_label->styleSheet(), profit_style);
    QCOMPARE(page->total_asset_widget->value, asset);
    QCOMPARE(page->total_asset_widget->value_label->styleSheet(), SummaryItemWidget::neutral_style);
}

// One row for each layer at which a reply can fail, from the outside in: the HTTP status, a status
// without a body, the JSON text, the code inside the envelope, and the type of "data". Each layer
// has its own wording, so a failure caught at the wrong layer shows up as a different text.
void TestHoldingDetailWidget::failure_texts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // The body is valid JSON on purpose: the HTTP status has to decide before the body is looked
    // at. Were the body read first, this row would report something about the envelope instead of
    // HTTP 500.
    QTest::newRow("http 500") << 500 << QByteArray("{}")
                              << "请求持仓列表数据失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("http 204") << 204 << QByteArray() << "请求持仓列表数据失败.";
    QTest::newRow("not json") << 200 << QByteArray("{oops")
                              << "解析持仓列表数据异常:(返回内容不是有效的 JSON)";
    // HTTP is 200 here and the refusal sits in the envelope. The envelope brings no message of its
    // own, so the text ends in "未知错误"; the HTTP layer's wording must not appear.
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500})") << "持仓列表接口返回错误: 未知错误";
    QTest::newRow("data not a list") << 200 << QByteArray(R"({"code":200,"data":{"a":1}})")
                                     << "解析持仓列表数据异常:(data 不是列表)";
}

// A good reply is loaded first so that there are a row, a cache and totals for the failure to act
// on. The failed refresh must then show one box, put the same text on the status line, keep the
// row and the cache, and set the totals to "--".
void TestHoldingDetailWidget::failure_texts()
{
    page->show(); // the page on screen: its failures come as boxes
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    load_holdings(json::array({json{{"fund_code", "000001"}, {"market_value", 10}}}));
    // Emptying the recorder here ties the count of one below to the failing refresh alone,
    // whatever was recorded while the first reply was loaded.
    env->boxes.clear();
    env->service->set_reply(path(QStringLiteral("holdings")), status, body);
    QSignalSpy status_spy(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), text);
    QCOMPARE(status_spy.last().at(0).toString(), text);
    // The rows and cache of the previous reply stay; its totals are no longer known to hold.
    QCOMPARE(page->holding_tree->topLevelItemCount(), 1);
    QCOMPARE(page->holding_list.size(), 1);
    QCOMPARE(page->total_asset_widget->value, QStringLiteral("--"));
}

// Every holding of a reply is listed, whatever its values: one that cannot be read reads "--" and
// is left out of its own column's sums only (the row stays in every other sum), and one status
// line counts the rows holding such values; a no-value text ("--", "") reads "--" in its own
// uncoloured cell and adds nothing to the sums, without a status line; an absent or null value
// shows what the page shows for an absent one; a fund code that is no text of six digits reads
// "--"; no box. The summary bar of every view sums what that view shows.
void TestHoldingDetailWidget::every_holding_shown_data()
{
    // The column numbers differ between the views because groups and categories put heading
    // columns before the holding's own: the market value is cell 4 in the list, 6 in the groups
    // and 7 in the categories. A column moved in one view means changing that view's rows here and
    // in the other tests that read cells by number.
    QTest::addColumn<int>("mode");      // 0 list, 1 groups, 2 categories
    QTest::addColumn<QString>("fault"); // how the stand-in changes the second holding
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("column"); // the cell of the second holding; -1: none checked
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("unreadable");    // rows on the status line: none, the second, both
    QTest::addColumn<bool>("value_counts"); // the second holding's market value is in the totals
    // An object where a number belongs cannot be read: the cell reads "--", one row is counted on
    // the status line, and the value is left out of the market value total. Compare the no-value
    // mark rows, which also read "--" but are not counted as unreadable.
    QTest::newRow("list: value an object")
        << 0 << "value"
        << "market_value" << QByteArray(R"({"value":5})") << 4 << "--" << 1 << false;
    QTest::newRow("list: profit a text")
        << 0 << "value"
        << "total_profit" << QByteArray(R"("abc")") << 7 << "--" << 1 << true;
    QTest::newRow("list: day profit no-value mark")
        << 0 << "value"
        << "yesterday_profit" << QByteArray(R"("--")") << 9 << "--" << 0 << true;
    QTest::newRow("list: day profit empty text")
        << 0 << "value"
        << "yesterday_profit" << QByteArray(R"("")") << 9 << "--" << 0 << true;
    QTest::newRow("list: net value no-value mark")
        << 0 << "value"
        << "latest_net_value" << QByteArray(R"("-")") << 11 << "--" << 0 << true;
    QTest::newRow("list: day profit an object")
        << 0 << "value"
        << "yesterday_profit" << QByteArray(R"({"v":1})") << 9 << "--" << 1 << true;
    QTest::newRow("list: code a list")
        << 0 << "value"
        << "fund_code" << QByteArray(R"(["000002"])") << 1 << "--" << 1 << true;
    // A code sent as the number 19865 may have lost a leading zero, and the page does not pad it
    // back: the cell reads "--" and the row counts as unreadable. Its money still enters the
    // totals, as the last column says.
    QTest::newRow("list: code a number") << 0 << "value"
                                         << "fund_code" << QByteArray("19865") << 1 << "--" << 1 << true;
    QTest::newRow("list: code without zeros")
        << 0 << "value"
        << "fund_code" << QByteArray(R"("2")") << 1 << "--" << 1 << true;
    QTest::newRow("list: code a no-value mark")
        << 0 << "value"
        << "fund_code" << QByteArray(R"("--")") << 1 << "--" << 1 << true;
    QTest::newRow("list: cost null") << 0 << "null"
                                     << "total_cost" << QByteArray() << 5 << "¥0.00" << 0 << true;
    // A code that is absent altogether leaves the cell empty and is not counted, unlike a code
    // that is present but not six digits. The two cases must stay apart, as must a missing cost
    // (¥0.00) and a missing date ("--").
    QTest::newRow("list: no code") << 0 << "drop"
                                   << "fund_code" << QByteArray() << 1 << "" << 0 << true;
    QTest::newRow("list: no date") << 0 << "drop"
                                   << "last_day_date" << QByteArray() << 12 << "--" << 0 << true;
    // This fault changes the values of both rows, so two rows are counted and there is no single
    // cell to check: column -1 turns the cell check off. The totals for it are worked out in a
    // branch of their own in every_holding_shown().
    QTest::newRow("list: wrong types") << 0 << "wrong types"
                                       << "" << QByteArray() << -1 << "" << 2 << true;
    QTest::newRow("groups: value an object")
        << 1 << "value"
        << "market_value" << QByteArray(R"({"value":5})") << 6 << "--" << 1 << false;
    QTest::newRow("groups: day profit no-value mark")
        << 1 << "value"
        << "yesterday_profit" << QByteArray(R"("--")") << 11 << "--" << 0 << true;
    // The damaged key is the market value, but the cell checked is 9, the profit that the group
    // view works out as market value less cost. With one side missing the difference is unknown,
    // so it has to read "--" and not minus the cost.
    QTest::newRow("groups: value no-value mark")
        << 1 << "value"
        << "market_value" << QByteArray(R"("--")") << 9 << "--" << 0 << false;
    QTest::newRow("groups: day profit an object")
        << 1 << "value"
        << "yesterday_profit" << QByteArray(R"({"v":1})") << 11 << "--" << 1 << true;
    QTest::newRow("groups: cost null") << 1 << "null"
                                       << "total_cost" << QByteArray() << 7 << "¥0.00" << 0 << true;
    QTest::newRow("groups: wrong types") << 1 << "wrong types"
                                         << "" << QByteArray() << -1 << "" << 2 << true;
    QTest::newRow("categories: value an object")
        << 2 << "value"
        << "market_value" << QByteArray(R"({"value":5})") << 7 << "--" << 1 << false;
    QTest::newRow("categories: profit a text")
        << 2 << "value"
        << "total_profit" << QByteArray(R"("abc")") << 10 << "--" << 1 << true;
    QTest::newRow("categories: day profit no-value mark")
        << 2 << "value"
        << "yesterday_profit" << QByteArray(R"("--")") << 12 << "--" << 0 << true;
}

void TestHoldingDetailWidget::every_holding_shown()
{
    QFETCH(int, mode);
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(int, unreadable);
    QFETCH(bool, value_counts);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    double market_values[2] = {0, 0};
    double day_profits[2] = {0, 0};
    env->service->with_state([&](ServiceState &state) {
        const QList<ServiceState::Holding *> holdings = state.holdings_of(env->user.id, env->ledger_id);
        for (int i = 0; i < 2; ++i) {
            const json row = state.holding_json(*holdings.at(i));
            market_values[i] = row["market_value"].get<double>();
            day_profits[i] = row["yesterday_profit"].get<double>();
        }
    });
    // The groups reply holds its group before the holdings; the holdings reply only the holdings.
    const QString fault_path =
        path(mode == 1 ? QStringLiteral("holding-groups") : QStringLiteral("holdings"));
    // Rows are counted through the reply in order, and in the groups reply the group itself comes
    // first: 0 is the group, 1 the first holding, 2 the second. In the flat holdings reply the
    // second holding is row 1.
    const int second = mode == 1 ? 2 : 1;
    // The value travels as raw JSON text, so R"("abc")" is sent as a string with its quotes and
    // 19865 as a bare number. That is how one column of the data table can describe texts,
    // numbers, lists and objects alike.
    if (fault == QStringLiteral("value"))
        env->service->set_row_values(fault_path, {{key, value}}, second);
    else if (fault == QStringLiteral("null"))
        env->service->set_null_keys(fault_path, {key}, second);
    else if (fault == QStringLiteral("drop"))
        env->service->set_dropped_keys(fault_path, {key}, second);
    else
        env->service->set_wrong_types(fault_path);

    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    // Attached before the ledger is picked, because the list and category cases compare the full
    // run of status lines from that first load. The group case empties it further down, so that
    // only its own request's lines remain.
    QSignalSpy status(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    choose_ledger(ledger_page.get());
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 2);
    // The page opens in the list view, so the other two are reached by switching. The column
    // count, 15 for groups and 16 for categories, tells which view the tree now holds; the number
    // of top-level rows alone could be the same in two views.
    if (mode > 0) {
        if (mode == 1)
            status.clear();
        holdings->mode_combo->setCurrentIndex(mode);
        QTRY_COMPARE(holdings->holding_tree->columnCount(), mode == 1 ? 15 : 16);
    }
    // The groups come by a request of their own, so their lines have to be awaited: start and end,
    // and a third line when rows are unreadable. Categories need no such wait, because they are
    // built from the holdings already loaded.
    if (mode == 1)
        QTRY_COMPARE(status.size(), unreadable ? 3 : 2);
    QTreeWidget *tree = holdings->holding_tree;

    // Every holding is a row; the list view numbers them 1 and 2.
    QList<QTreeWidgetItem *> rows;
    // Flattens the tree into holding rows for every view: in the list the top-level items are the
    // holdings, elsewhere they are headings and the holdings are their children. The checks below
    // can then speak of two rows whatever the view.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        if (mode == 0)
            rows << top;
        for (int j = 0; j < top->childCount(); ++j)
            rows << top->child(j);
    }
    QCOMPARE(rows.size(), 2);
    if (mode == 0)
        QCOMPARE(rows.at(1)->text(0), QStringLiteral("2"));
    // In the category view the second holding may head its own category; find it by its row.
    QTreeWidgetItem *bad = rows.at(1);
    if (mode == 2 && ledger_view::row_holding(rows.at(0))->fund_code == QStringLiteral("000002"))
        bad = rows.at(0);
    if (column >= 0)
        QCOMPARE(bad->text(column), shown);
    // A "--" must carry no colour, since yellow, red or green would claim something about a value
    // nobody knows. The check follows the expected text, so it covers unreadable values and
    // no-value marks alike.
    if (shown == QStringLiteral("--"))
        QVERIFY(!fg(bad, column).isValid());
    // The picture's name takes the last two words of the data tag, with the space made an
    // underscore: "list: day profit no-value mark" ends in no-value_mark. Renaming those rows
    // renames the pictures, and two tags with the same last two words would share one.
    if (mode == 0 && key == QStringLiteral("yesterday_profit"))
        save_shot(ledger_page.get(),
                  QStringLiteral("ledger_holdings_day_profit_") +
                      QString::fromUtf8(QTest::currentDataTag()).section(u' ', -2).replace(u' ', u'_'));

    // The market value totals leave out only a market value that cannot be read: a holding whose
    // other values do not read keeps its market value in them.
    double expected = market_values[0] + (value_counts ? market_values[1] : 0.0);
    if (fault == QStringLiteral("wrong types")) {
        // Every row's values changed by the stand-in: the first holding's market value (97) comes
        // as the text "97.0", which reads; the second's as null, a missing value, which counts as
        // 0. Its day's profit comes as null (0), the second's unchanged (0).
        QCOMPARE(market_values[0], 97.0);
        QCOMPARE(holdings->total_asset_widget->value, QStringLiteral("¥97.00"));
        QCOMPARE(holdings->daily_profit_widget->value, QStringLiteral("¥0.00"));
        expected = 97.0;
    } else {
        QCOMPARE(holdings->total_asset_widget->value, ledger_view::money_text(expected));
        // So does the day's profit: a no-value mark or a value that cannot be read adds nothing.
        const double day =
            day_profits[0] + (key == QStringLiteral("yesterday_profit") ? 0.0 : day_profits[1]);
        QCOMPARE(holdings->daily_profit_widget->value, ledger_view::money_text(day));
    }
    if (mode != 0) {
        double sum = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            sum += tree->topLevelItem(i)->text(1).mid(1).toDouble();
        QCOMPARE(ledger_view::money_text(sum), ledger_view::money_text(expected));
    }

    // One status line names them after the reply's own (the category view regroups the holdings
    // reply without a request).
    QStringList texts;
    // The texts are compared as a complete list and in order, so a line too many fails as surely
    // as a missing one. In the category case the list is that of the holdings request, because
    // switching to that view adds no lines.
    for (const QList<QVariant> &arguments : std::as_const(status))
        texts << arguments.at(0).toString();
    QStringList expected_texts{
        mode == 1 ? QStringLiteral("开始查询分组持仓列表...") : QStringLiteral("开始查询持仓列表..."),
        mode == 1 ? QStringLiteral("查询分组持仓列表完成.") : QStringLiteral("查询持仓列表完成.")};
    if (unreadable)
        expected_texts << QStringLiteral("%1条记录含无法读取的数值").arg(unreadable);
    QCOMPARE(texts, expected_texts);
    QCOMPARE(env->boxes.count(), 0);
}

// The transactions of a clicked holding follow the same rule as the holdings.
void TestHoldingDetailWidget::fund_transactions_values_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("status");
    const QStringList one{QStringLiteral("1条记录含无法读取的数值")};
    QTest::newRow("amount an object") << "value"
                                      << "trade_amount" << QByteArray(R"({"v":1})") << 3 << "--" << one;
    QTest::newRow("fee a text") << "value"
                                << "fee" << QByteArray(R"("abc")") << 6 << "--" << one;
    QTest::newRow("fee a no-value mark") << "value"
                                         << "fee" << QByteArray(R"("--")") << 6 << "--" << QStringList();
    QTest::newRow("type a list") << "value"
                                 << "trade_type" << QByteArray(R"(["申购"])") << 0 << "--" << one;
    // Missing shares read "-", a single dash, while a value that is present but does not read
    // gives "--". A missing amount is different again and reads ¥0.00, as the next row shows.
    QTest::newRow("shares null") << "null"
                                 << "trade_shares" << QByteArray() << 4 << "-" << QStringList();
    QTest::newRow("amount dropped") << "drop"
                                    << "trade_amount" << QByteArray() << 3 << "¥0.00" << QStringList();
}

// Damages the trades reply on its way out, opens the whole ledger page, clicks the holding and
// reads the one trade back. Row 0 is used for the fault because this reply is a flat list of
// trades and the single purchase made by add_holding() comes first.
void TestHoldingDetailWidget::fund_transactions_values()
{
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QStringList, status);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    const QString tx_path = path(QStringLiteral("transactions/fund/000001"));
    if (fault == QStringLiteral("value"))
        env->service->set_row_values(tx_path, {{key, value}}, 0);
    else if (fault == QStringLiteral("null"))
        env->service->set_null_keys(tx_path, {key}, 0);
    else
        env->service->set_dropped_keys(tx_path, {key}, 0);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get());
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    // Attached once the holding is listed, so the start and end lines of the holdings load are not
    // caught. What it records can then be compared directly with the expected lines of the trades
    // load.
    QSignalSpy texts(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    // The click goes to the viewport, not to the tree: in a scrolling view the viewport receives
    // the mouse, and visualItemRect() gives its rectangle in the viewport's coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    QCOMPARE(holdings->transaction_tree->topLevelItem(0)->text(column), shown);
    QStringList got;
    for (const QList<QVariant> &arguments : std::as_const(texts))
        got << arguments.at(0).toString();
    QCOMPARE(got, status);
    QCOMPARE(env->boxes.count(), 0);
}

// A holding whose fund code is no text of six digits (a number that lost its leading zeros, a
// no-value mark, a list) reads "--", is counted on the status line, and is never used where the
// code is needed: a click on its row, its "详情" button and every row action but the deletion open
// nothing and send nothing. "删除" needs only its id: it asks and deletes the holding.
void TestHoldingDetailWidget::row_without_usable_code_only_deleted_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("a number") << QByteArray("19865");
    QTest::newRow("five digits") << QByteArray(R"("19865")");
    QTest::newRow("a no-value mark") << QByteArray(R"("--")");
    QTest::newRow("a list") << QByteArray(R"(["019865"])");
}

// The test has three parts. First, all the ways to act on the damaged row are tried and must open
// nothing and send nothing. Next, the intact row is clicked, to show that the page still works.
// Last, the damaged row is deleted, which needs only its id.
void TestHoldingDetailWidget::row_without_usable_code_only_deleted()
{
    QFETCH(QByteArray, code);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("019865"), QStringLiteral("乙"), 200);
    env->service->set_row_values(path(QStringLiteral("holdings")), {{QStringLiteral("fund_code"), code}}, 1);
    QList<services::LedgerHolding> opened;
    // Replacing the opener records the holdings the detail action would show, without running the
    // real dialog. An empty list at the end therefore proves that the "详情" button and on_detail()
    // stopped before reaching the opener.
    page->detail_opener = [&opened](const services::LedgerHolding &holding) { opened.append(holding); };
    page->set_ledger_id(env->ledger_id);
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    QTreeWidget *tree = page->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *row = tree->topLevelItem(1);
    QCOMPARE(row->text(1), QStringLiteral("--"));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("1条记录含无法读取的数值"));
    // The window must be on screen before the mouse is used, both for the button inside the row
    // and for the visibility checks on the records panel. Clearing the recorded requests
    // afterwards makes the later count of 0 speak of the clicks alone and not of the first load.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    env->service->clear_requests();

    // Any dialog that opens is noted and closed.
    QStringList dialogs;
    QTimer watcher;
    // A modal dialog runs an event loop of its own, so a click that opened one would not return
    // and the test would hang. The timer still fires inside that loop; it notes the class name for
    // the check below and rejects the dialog so that the click can come back.
    connect(&watcher, &QTimer::timeout, [&dialogs]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogs << modal->metaObject()->className();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
    });
    watcher.start(20);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    QCOMPARE(tree->currentItem(), row);
    QVERIFY(!page->transaction_tree->isVisible());
    auto *detail = qobject_cast<QPushButton *>(tree->itemWidget(row, 13));
    QVERIFY(detail);
    QTest::mouseClick(detail, Qt::LeftButton);
    // The row is made current again before each button, as these actions work on the current row
    // and an earlier step might have moved it. All four need the fund code; btn_delete is left out
    // on purpose and tested at the end.
    for (QPushButton *button :
         {page->btn_increase, page->btn_redeem, page->btn_convert, page->btn_dividend}) {
        tree->setCurrentItem(row);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    tree->setCurrentItem(row);
    page->on_detail();          // the menu's "查看资产详情"
    page->on_view();            // the menu's "查看基金档案"
    QTRY_VERIFY(client_idle()); // what the clicks queued has run: a dialog or a request would be out
    watcher.stop();
    QCOMPARE(dialogs, QStringList());
    QVERIFY(opened.isEmpty());
    QCOMPARE(env->service->requests().size(), 0);

    // The other row keeps its code and opens its transactions.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QVERIFY(env->service.wait_for_requests(1, 5000, path(QStringLiteral("transactions/fund/000001"))));
    QCOMPARE(env->service->requests().size(), 1);

    // Its menu offers only "删除"; the button deletes it by its id once the user confirms.
    tree->setCurrentItem(row);
    // The label asked for is in no menu, so nothing is chosen and only the enabled entries are
    // collected. It must be set up before the signal is emitted, as it waits for the next menu to
    // open.
    QStringList enabled;
    choose_in_next_menu(QStringLiteral("不选"), &enabled);
    emit tree->customContextMenuRequested(tree->visualItemRect(row).center());
    QTRY_COMPARE(enabled, QStringList{QStringLiteral("删除")});
    // Both values are noted before the deletion: the id gives the route on which the request must
    // arrive, and the count of loads is the base for "exactly one reload". After the reload the
    // row that held the id is no longer there to ask.
    const qint64 id = *ledger_view::row_holding(row)->id;
    const int loads = holdings_loads(*env);
    QString question;
    bool asked = false;
    // Registered ahead of the click because the click does not return until the question has been
    // closed. `asked` then shows that the dialog did appear; without it, a button that did nothing
    // would be noticed only by the missing request.
    when_modal<DeleteDialog>(
        [&question](DeleteDialog *dialog) {
            question = dialog->question_label->text();
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            end_later(dialog);
        },
        &asked);
    tree->setCurrentItem(row);
    QTest::mouseClick(page->btn_delete, Qt::LeftButton);
    QVERIFY(asked);
    // The question has to name the holding although its code is unusable: the fund's name stands
    // as usual and the code reads (--), the same mark as in the tree, and not the raw value the
    // service sent.
    QCOMPARE(question,
             QStringLiteral(
                 "确定要删除基金 '乙' (--) 的持仓记录吗？\n\n删除后，该基金的所有交易记录也将被清除。"));
    const QString delete_path = QStringLiteral("/fund_ledger/holdings/%1").arg(id);
    QCOMPARE(env->service->requests_to(delete_path).size(), 1);
    QCOMPARE(env->service->requests_to(delete_path).first().method, QByteArray("DELETE"));
    QTRY_COMPARE(holdings_loads(*env), loads + 1); // accepted: the page reloads
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(env->boxes.count(), 0);
}

// "查看基金档案" on the holdings page: an archive reply whose HTTP status is not 200 opens nothing
// and stores nothing, whatever its body.
void TestHoldingDetailWidget::archive_status_other_than_200_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    json overview = json::object();
    overview["基金代码"] = "000001";
    for (const char *key :
         {"基金简称", "基金全称", "基金类型", "发行日期", "成立日期/规模", "净资产规模", "份额规模",
          "基金管理人", "基金托管人", "基金经理人", "成立来分红", "管理费率", "托管费率", "销售服务费率",
          "最高认购费率", "最高申购费率", "最高赎回费率", "业绩比较基准", "跟踪标的"})
        overview[key] = "青岚";
    QTest::newRow("201 with an overview") << 201 << envelope(json::array({overview}));
    QTest::newRow("204 without a body") << 204 << QByteArray();
}

// Follows the menu entry from the click to its refusal: one request, one box, no detail page
// opened and nothing in the local store. The checks on the store before and after belong together,
// as they show that the refused body was not saved.
void TestHoldingDetailWidget::archive_status_other_than_200()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The archive must be missing from the local store at the start, because the test counts on
    // the page asking the service for it. The same query at the end must still find nothing.
    QVERIFY(!OptionConfig::query_open_fund_overview(QStringLiteral("000001")));
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->service->set_reply(QStringLiteral("/fund/fund_overview"), status, body);
    int opened = 0;
    // The handler is held statically and outlives this test, so it is replaced by a counter here
    // and reset by the scope guard. The guard also covers an early return from a failed check,
    // after which the lambda's reference to `opened` would point at a variable that is gone.
    FundDetailOpener::set_handler(
        [&opened](const QString &, std::optional<FundPrimaryClassification>) { ++opened; });
    const auto restore = qScopeGuard([] { FundDetailOpener::set_handler({}); });
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get());
    QTreeWidget *tree = ledger_page->holding_widget->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    QSignalSpy texts(ledger_page.get(), &BasicWidget::status_bar_text_changed);

    // Right-click on the row, then "查看基金档案" in its menu.
    const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
    tree->setCurrentItem(tree->topLevelItem(0));
    choose_in_next_menu(QStringLiteral("查看基金档案"));
    emit tree->customContextMenuRequested(at);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), QStringLiteral("查询基金档案响应失败."));
    QCOMPARE(env->service->request_count(QStringLiteral("/fund/fund_overview")), 1);
    // A wrongly accepted reply would open the fund a moment after the box, so the counter is read
    // only when the client has nothing left to do. Reading it at once could pass too early.
    QTRY_VERIFY(client_idle());
    QCOMPARE(opened, 0);
    QVERIFY(!OptionConfig::query_open_fund_overview(QStringLiteral("000001")));
    // The start line is still the last one: the refusal is told by the box, and no later status
    // text claims that the fund data is ready.
    QCOMPARE(texts.last().at(0).toString(), QStringLiteral("开始准备基金数据..."));
}

// A category is the part of the fund type before the dash, so "债券型-长债" and "债券型-中短债" fall together
// under 债券型, while a type without a dash is its own category. The test covers the regrouping of
// the loaded list and a refresh made while this view is shown.
void TestHoldingDetailWidget::category_view_groups_by_type()
{
    load_holdings(json::array({json{{"fund_code", "000001"},
                                    {"fund_type", "债券型-长债"},
                                    {"market_value", 100},
                                    {"yesterday_profit", 0},
                                    {"total_profit", 5}},
                               json{{"fund_code", "000002"},
                                    {"fund_type", "股票型"},
                                    {"market_value", 50},
                                    {"yesterday_profit", -1},
                                    {"total_profit", -2}},
                               json{{"fund_code", "000003"},
                                    {"fund_type", "债券型-中短债"},
                                    {"market_value", 0},
                                    {"yesterday_profit", 0},
                                    {"total_profit", 1}}}));
    // The rows are checked straight after the switch, without waiting: the categories are built
    // from the cached reply in the same call. A version that asked the service first would fail at
    // the next lines.
    page->mode_combo->setCurrentIndex(2);
    QTreeWidget *tree = page->holding_tree;
    QCOMPARE(tree->columnCount(), 16);
    QCOMPARE(tree->topLevelItemCount(), 2);
    const QTreeWidgetItem *bonds = tree->topLevelItem(0);
    QCOMPARE(bonds->text(0), QStringLiteral("债券型"));
    QCOMPARE(bonds->childCount(), 2); // the zero-value holding is listed here
    QCOMPARE(bonds->child(1)->text(4), QStringLiteral("000003"));
    QCOMPARE(bonds->child(1)->text(6), QStringLiteral("债券型-中短债"));
    QCOMPARE(bonds->text(1), QStringLiteral("¥100.00"));
    QCOMPARE(bonds->text(2), QStringLiteral("¥0.00"));
    // Zero is treated differently at the two levels: a heading whose day's profit sums to 0 is red
    // like a gain, and a holding whose own cell is 0 has no colour set. The next line checks the
    // second half on a child of the same category.
    QCOMPARE(fg(bonds, 2), ledger_view::red);    // a zero category sum counts as gain
    QVERIFY(!fg(bonds->child(0), 12).isValid()); // a zero holding cell keeps the tree's colour
    // A heading carries no holding, so row_holding() comes back empty for it. Other helpers here
    // depend on that to tell headings from holdings when they walk the tree.
    QVERIFY(!ledger_view::row_holding(bonds));
    QVERIFY(bonds->isExpanded());
    const QTreeWidgetItem *stocks = tree->topLevelItem(1);
    QCOMPARE(stocks->text(0), QStringLiteral("股票型"));
    QCOMPARE(fg(stocks, 3), ledger_view::green);
    // A refresh of the category view asks for the holdings again and regroups them.
    env->service->set_reply(
        path(QStringLiteral("holdings")), 200,
        envelope(json::array(
            {json{{"fund_code", "000009"}, {"fund_type", "货币型-普通货币"}, {"market_value", 1}}})));
    page->refresh();
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("货币型"));
    QCOMPARE(tree->columnCount(), 16);
}

// The four figures of the summary bar sum the holdings the tree shows, in every view: after the
// user picks another ledger in that view, and after a purchase reloads it.
void TestHoldingDetailWidget::figures_of_every_view_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("列表显示") << 0;
    QTest::newRow("分组显示") << 1;
    QTest::newRow("分类显示") << 2;
}

void TestHoldingDetailWidget::figures_of_every_view()
{
    QFETCH(int, mode);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    int other = 0;
    // A holding of `code` in the other ledger, bought at net value 1.
    const auto buy_in_other = [&](const char *code, double shares) {
        env->service->with_state([&](ServiceState &state) {
            ServiceState::Holding *holding =
                state.holding_for_fund(env->user.id, other, QString::fromLatin1(code), QStringLiteral("乙"));
            state.add_transaction(*holding, json{{"fund_code", code},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", "2026-05-01"},
                                                 {"trade_amount", shares},
                                                 {"trade_shares", shares},
                                                 {"trade_net_value", 1.0}});
        });
    };
    env->service->with_state([&](ServiceState &state) {
        other = state.add_ledger(env->user.id, json{{"ledger_name", "第二账本"}, {"description", ""}}).id;
    });
    buy_in_other("000002", 200);
    buy_in_other("000003", 300);
    // The codes of the holding rows of the tree, in every view.
    const auto codes_shown = [](const QTreeWidget *tree) {
        QStringList codes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *top = tree->topLevelItem(i);
            if (const auto holding = ledger_view::row_holding(top))
                codes << holding->fund_code;
            for (int j = 0; j < top->childCount(); ++j)
                codes << ledger_view::row_holding(top->child(j))->fund_code;
        }
        codes.sort();
        return codes;
    };

    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    QComboBox *ledgers = ledger_page->ledger_selector->ledger_combo;
    // The entries are found by the ledger id they store, wrapped in the same type, so the test
    // does not rely on their order. findData() gives -1 when nothing matches, and index 0 is no
    // ledger; the check for above 0 rules out both.
    const int first_index = ledgers->findData(QVariant::fromValue(services::LedgerId(env->ledger_id)));
    const int other_index = ledgers->findData(QVariant::fromValue(services::LedgerId(other)));
    QVERIFY(first_index > 0 && other_index > 0);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    ledgers->setCurrentIndex(first_index);
    QTRY_COMPARE(codes_shown(tree), QStringList{QStringLiteral("000001")});
    holdings->mode_combo->setCurrentIndex(mode);
    QTRY_COMPARE(tree->columnCount(), mode == 0 ? 14 : mode == 1 ? 15 : 16);

    ledgers->setCurrentIndex(other_index);
    QTRY_COMPARE(codes_shown(tree), (QStringList{QStringLiteral("000002"), QStringLiteral("000003")}));
    // Reads the four tiles as one list, so that a failure shows the figures side by side. They are
    // compared without a wait once the codes are right, which also requires the tiles to change
    // together with the tree and not later.
    const auto figures = [holdings]() {
        return QStringList{holdings->total_asset_widget->value, holdings->total_profit_widget->value,
                           holdings->total_profit_rate_widget->value, holdings->daily_profit_widget->value};
    };
    // Bought at net value 1 in the stand-in: 200 + 300 units, no profit yet.
    QCOMPARE(figures(), (QStringList{"¥500.00", "¥0.00", "0.00%", "¥0.00"}));
    QVERIFY(holdings->total_asset_widget->value != QStringLiteral("¥0.00"));

    // A purchase, then the reload the entry dialog's opener runs.
    buy_in_other("000004", 400);
    holdings->refresh();
    QTRY_COMPARE(codes_shown(tree).size(), 3);
    QCOMPARE(figures(), (QStringList{"¥900.00", "¥0.00", "0.00%", "¥0.00"}));
    QCOMPARE(env->boxes.count(), 0);
}

// A group whose holdings' figures none of them read: its heading and the page's four tiles read
// "--" uncoloured, never ¥0.00 in green; a group with readable figures keeps its sums.
void TestHoldingDetailWidget::nothing_readable_is_no_figure()
{
    page->set_ledger_id(env->ledger_id);
    env->service->set_reply(
        path(QStringLiteral("holding-groups")), 200,
        envelope(json::array({json{{"group_name", "乱"},
                                   {"holdings", json::array({json{{"fund_code", "000001"},
                                                                  {"market_value", json{{"v", 1}}},
                                                                  {"total_cost", "x"},
                                                                  {"total_profit", json::array({1})},
                                                                  {"yesterday_profit", "y"}}})}},
                              json{{"group_name", "稳"},
                                   {"holdings", json::array({json{{"fund_code", "000002"},
                                                                  {"market_value", "z"},
                                                                  {"total_cost", json::object()},
                                                                  {"total_profit", "w"},
                                                                  {"yesterday_profit", json::array()}},
                                                             json{{"fund_code", "000003"},
                                                                  {"market_value", 5},
                                                                  {"yesterday_profit", -1}}})}}})));
    page->mode_combo->setCurrentIndex(1);
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    const QTreeWidgetItem *unread = page->holding_tree->topLevelItem(0);
    QCOMPARE((QStringList{unread->text(1), unread->text(2), unread->text(3)}),
             (QStringList{"--", "--", "--"}));
    QVERIFY(!fg(unread, 1).isValid() && !fg(unread, 2).isValid() && !fg(unread, 3).isValid());
    // The readable holding brings 5 and -1. Its total profit is absent, and an absent value counts
    // as a known 0, so the third figure is ¥0.00 and not "--". The broken holding beside it adds
    // nothing and does not spoil the group's sums.
    const QTreeWidgetItem *read = page->holding_tree->topLevelItem(1);
    QCOMPARE((QStringList{read->text(1), read->text(2), read->text(3)}),
             (QStringList{"¥5.00", "¥-1.00", "¥0.00"}));
    // The page's tiles follow the same rule across groups: one readable holding is enough to give
    // them figures. The rate is 0.00% because profit and cost are both 0 here, which is the "no
    // cost" case and not the "unknown" one.
    QCOMPARE((QStringList{page->total_asset_widget->value, page->total_profit_widget->value,
                          page->total_profit_rate_widget->value, page->daily_profit_widget->value}),
             (QStringList{"¥5.00", "¥0.00", "0.00%", "¥-1.00"}));

    // Nothing readable at all: the tiles read "--".
    env->service->set_reply(
        path(QStringLiteral("holding-groups")), 200,
        envelope(json::array({json{{"group_name", "乱"},
                                   {"holdings", json::array({json{{"fund_code", "000001"},
                                                                  {"market_value", "x"},
                                                                  {"total_cost", "x"},
                                                                  {"total_profit", "x"},
                                                                  {"yesterday_profit", "x"}}})}}})));
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    QTRY_COMPARE((QStringList{page->total_asset_widget->value, page->total_profit_widget->value,
                              page->total_profit_rate_widget->value, page->daily_profit_widget->value}),
                 (QStringList{"--", "--", "--", "--"}));
    // "--" goes with the neutral style. A tile left in the gain or loss style of the figure shown
    // before would still say something about a value that is no longer known, and the day's profit
    // was a loss of 1.00 just before this reload.
    QCOMPARE(page->total_asset_widget->value_label->styleSheet(), SummaryItemWidget::neutral_style);
    QCOMPARE(page->daily_profit_widget->value_label->styleSheet(), SummaryItemWidget::neutral_style);
    save_shot(page.get(), QStringLiteral("ledger_holdings_nothing_readable"));
}

// In this view a holding's profit and rate are worked out from market value and cost, while the
// group's heading sums the total profit sent by the service. The first holding is built so that
// the two disagree, 100 against 90, to show which source each cell uses.
void TestHoldingDetailWidget::group_view_profit_and_rate()
{
    page->set_ledger_id(env->ledger_id);
    env->service->set_reply(
        path(QStringLiteral("holding-groups")), 200,
        envelope(json::array(
            {json{{"group_name", "稳健"},
                  {"holdings",
                   json::array({json{{"fund_code", "000001"},
                                     {"market_value", 1100},
                                     {"total_cost", 1000},
                                     {"total_profit", 90},
                                     {"yesterday_profit", 0},
                                     {"yesterday_profit_rate", nullptr},
                                     {"latest_net_value", 1.23456}},
                                json{{"fund_code", "000002"}, {"market_value", 900}, {"total_cost", 1000}},
                                json{{"fund_code", "000003"}, {"market_value", 500}},
                                json{{"fund_code", "000004"}, {"market_value", 0}, {"total_cost", 0}}})}},
             json{{"group_name", "空组"}}})));
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->mode_combo->setCurrentIndex(1);
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("开始查询分组持仓列表..."));
    QCOMPARE(page->holding_tree->columnCount(), 15);
    const QTreeWidgetItem *group = page->holding_tree->topLevelItem(0);
    // 1100 + 900 + 500 + 0 = 2500.00, and all four holdings are listed, the one worth 0 among
    // them. Only the first sends a total profit, so the heading's 90.00 below is that single
    // value.
    QCOMPARE(group->text(1), QStringLiteral("¥2500.00"));
    QCOMPARE(group->childCount(), 4);
    QCOMPARE(group->text(3), QStringLiteral("¥90.00"));
    const QTreeWidgetItem *gain = group->child(0);
    // 1100 - 1000 = 100.00, not the 90 the service sent, and 100 / 1000 gives the 10.00% of the
    // next cell.
    QCOMPARE(gain->text(9), QStringLiteral("¥100.00"));
    QCOMPARE(gain->text(10), QStringLiteral("10.00%"));
    QCOMPARE(fg(gain, 10), ledger_view::red);
    QCOMPARE(fg(gain, 11), ledger_view::red); // 0 counts as gain here
    QCOMPARE(gain->text(12), QStringLiteral("0.00%"));
    QCOMPARE(gain->text(13), QStringLiteral("1.2346"));
    const QTreeWidgetItem *loss = group->child(1);
    // No profit was sent for this holding, yet the cells are filled: 900 - 1000 = -100.00, and
    // -100 / 1000 is -10.00%.
    QCOMPARE(loss->text(9), QStringLiteral("¥-100.00"));
    QCOMPARE(loss->text(10), QStringLiteral("-10.00%"));
    QCOMPARE(fg(loss, 10), ledger_view::green);
    // Without a cost there is no rate: "--" in the tree's colour, never market value x 100 nor 0.
    const QTreeWidgetItem *no_cost = group->child(2);
    QCOMPARE(no_cost->text(9), QStringLiteral("¥500.00"));
    QCOMPARE(no_cost->text(10), QStringLiteral("--"));
    QVERIFY(!fg(no_cost, 10).isValid());
    const QTreeWidgetItem *zero_cost = group->child(3);
    QCOMPARE(zero_cost->text(7), QStringLiteral("¥0.00"));
    QCOMPARE(zero_cost->text(10), QStringLiteral("--"));
    QVERIFY(!fg(zero_cost, 10).isValid());
    // The second group arrives without a "holdings" key and is still shown, with no children and
    // with sums of 0. Its day's profit is red by the rule that a heading's zero counts as gain.
    const QTreeWidgetItem *empty = page->holding_tree->topLevelItem(1);
    QCOMPARE(empty->childCount(), 0);
    QCOMPARE(empty->text(2), QStringLiteral("¥0.00"));
    QCOMPARE(fg(empty, 2), ledger_view::red);
}

// The button must open the row it sits in, not the current row. The first row is therefore made
// current and the second row's button is clicked; a handler that asked the tree for its current
// item would open 000011.
void TestHoldingDetailWidget::detail_button_opens_its_own_row()
{
    load_holdings(json::array({json{{"id", 11}, {"fund_code", "000011"}, {"market_value", 1}},
                               json{{"id", 12}, {"fund_code", "000012"}, {"market_value", 2}}}));
    QList<services::LedgerHolding> opened;
    page->detail_opener = [&opened](const services::LedgerHolding &holding) { opened.append(holding); };
    page->show();
    QTreeWidget *tree = page->holding_tree;
    tree->setCurrentItem(tree->topLevelItem(0));
    auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(1), 13));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().fund_code, QStringLiteral("000012"));
    // The reply names no ledger for the holdings, so the id must have been filled in by the page.
    // The detail dialog gets a holding and nothing else from this hook, so the ledger has to be
    // inside it.
    QCOMPARE(opened.first().ledger_id, std::optional<qint64>(env->ledger_id)); // the dialog learns the ledger
}

// Runs the real detail dialog from a row's button and looks at it from within its event loop:
// trades, share, chart, profit curve, and one request for each load. The fund under test is stored
// second, so a dialog that took the first holding would show wrong trades and ask on other routes.
void TestHoldingDetailWidget::detail_dialog_from_a_row_loads_everything()
{
    OptionConfig::insert_fund_archive("000001", "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN");
    TestDatabase::exec(
        QStringLiteral("INSERT INTO fund_net_value (fund_code, fund_abbr) VALUES ('000001', '青岚')"));
    env->add_holding(QStringLiteral("000002"), QStringLiteral("远帆"), 300);
    const int id = env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    // Adds a redemption to the purchase that add_holding() stored. The dialog then has two trades
    // to list, and the chart has a reason for both of its marks, the "▲" and "▼" series expected
    // below.
    env->service->with_state([&](ServiceState &state) {
        state.add_transaction(*state.holding_of(env->user.id, id), json{{"fund_code", "000001"},
                                                                        {"trade_type", "赎回"},
                                                                        {"trade_date", "2026-05-15"},
                                                                        {"trade_amount", 10},
                                                                        {"trade_shares", 5},
                                                                        {"trade_net_value", 2}});
    });
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    page->show();
    QTreeWidget *tree = page->holding_tree;
    auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(1), 13));
    QVERIFY(button);

    // What the dialog run by the page shows, looked at from inside its own event loop; it is
    // closed whatever happens.
    struct Seen
    {
        bool opened = false;
        int trades = 0;
        QString days, share;
        QStringList series;
        int markers = 0;
        qsizetype profits = 0;
        qsizetype month_points = 0;
    } seen;
    // The click further down blocks until the dialog closes, so the looking is done by a timer
    // that keeps firing inside the dialog's loop. What it sees is copied into `seen` as plain
    // values and checked after the click, when the dialog may no longer be used.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto *dialog = qobject_cast<AssetDetailDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before any waiting starts: qWaitFor() runs events, and a timer still going would
        // enter this handler again while the first call is in the middle of it.
        poll.stop();
        // Closes the dialog on each way out of the handler. A failed QVERIFY in here returns early
        // from the lambda, and without the guard the dialog would stay open and the click below
        // would never come back.
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        seen.opened = true;
        // The dialog is complete only when its separate loads have all arrived: both trades, the
        // share, the profit curve and the four series of the chart. Checking one of them would let
        // the others be read half loaded.
        const auto loaded = [dialog]() {
            return dialog->transaction_tree->topLevelItemCount() == 2 &&
                   !dialog->label_holding_percent->text().isEmpty() && dialog->profit_series &&
                   dialog->chart->series().size() == 4;
        };
        QVERIFY(QTest::qWaitFor(loaded, 10000));
        seen.trades = dialog->transaction_tree->topLevelItemCount();
        seen.days = dialog->label_holding_days->text();
        seen.share = dialog->label_holding_percent->text();
        for (QAbstractSeries *series : dialog->chart->series())
            seen.series << series->name();
        for (QAbstractSeries *series : dialog->chart->series()) {
            if (auto *markers = qobject_cast<QScatterSeries *>(series))
                seen.markers += int(markers->count());
        }
        seen.profits = dialog->profit_series ? dialog->profit_series->count() : 0;
        dialog->resize(900, 650);
        save_shot(dialog, QStringLiteral("asset_detail_from_row_trades"));
        auto *tabs = dialog->findChild<QTabWidget *>();
        tabs->setCurrentIndex(1);
        save_shot(dialog, QStringLiteral("asset_detail_from_row_performance"));
        // Shortens the chart to one month, so the upper series must come down to between 1 and 39
        // points. Both bounds matter: 0 would mean the range was cut away, and a large number that
        // the button had no effect.
        dialog->group_fund_type->button(1)->click(); // 1月
        seen.month_points = dialog->upper_series ? dialog->upper_series->count() : 0;
        save_shot(dialog, QStringLiteral("asset_detail_from_row_month"));
        tabs->setCurrentIndex(2);
        save_shot(dialog, QStringLiteral("asset_detail_from_row_profit"));
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // Needed for the case in which no dialog opened: the timer would otherwise go on after the
    // click with references to this function's variables. After a normal run it has already been
    // stopped.
    poll.stop();

    QVERIFY(seen.opened);
    QCOMPARE(seen.trades, 2);
    QVERIFY2(seen.days.endsWith(QStringLiteral("天")), qPrintable(seen.days));
    QVERIFY2(seen.share.endsWith(QLatin1Char('%')), qPrintable(seen.share));
    QCOMPARE(seen.series, (QStringList{"基金日增长率", "▲", "▼", "沪深300"}));
    QVERIFY(seen.profits > 200);
    QVERIFY(seen.month_points > 0 && seen.month_points < 40);
    // One request of each load, all for the holding of the clicked row.
    QCOMPARE(env->service->request_count(path(QStringLiteral("transactions/fund/000001"))), 1);
    QCOMPARE(env->service->request_count(path(QStringLiteral("holdings/000001/daily-profit"))), 1);
    QCOMPARE(env->service->request_count(QStringLiteral("/index/stock_zh_index_daily")), 1);
    QCOMPARE(env->service->request_count(HISTORY), 2); // unit, then cumulative
    QCOMPARE(env->boxes.count(), 0);
}

// The damage is always on the row of 000001, and the share is read from either side. On its own
// row an unreadable value makes the share unknown, "--"; seen from 000002 the row adds nothing to
// the total, so the other holding is 100.00% of it.
void TestHoldingDetailWidget::detail_dialog_share_leaves_out_unreadable_rows_data()
{
    QTest::addColumn<QByteArray>("value"); // the market value of 000001's row, as sent
    QTest::addColumn<QString>("clicked");  // the code of the row whose detail button is clicked
    QTest::addColumn<QString>("share");    // the share the dialog shows
    // A no-value text is an absent market value: it counts as 0.
    QTest::newRow("no-value text, its own row") << QByteArray("\"--\"") << "000001"
                                                << "0.00%";
    QTest::newRow("no-value text, the other row") << QByteArray("\"--\"") << "000002"
                                                  << "100.00%";
    QTest::newRow("text, its own row") << QByteArray("\"abc\"") << "000001"
                                       << "--";
    QTest::newRow("text, the other row") << QByteArray("\"abc\"") << "000002"
                                         << "100.00%";
    QTest::newRow("object, its own row") << QByteArray(R"({"v":1})") << "000001"
                                         << "--";
    QTest::newRow("list, the other row") << QByteArray("[1]") << "000002"
                                         << "100.00%";
}

// The holding detail dialog as the holdings page's row button runs it, while one row of the
// ledger's holdings holds a market value of the wrong kind: no box, that row adds nothing to the
// ledger's total, and a share that cannot be reckoned reads "--".
void TestHoldingDetailWidget::detail_dialog_share_leaves_out_unreadable_rows()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, clicked);
    QFETCH(QString, share);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("远帆"), 300);
    const QString holdings = path(QStringLiteral("holdings"));
    env->service->set_row_values(holdings, {{QStringLiteral("market_value"), value}}, 0);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    page->show();
    QTreeWidget *tree = page->holding_tree;
    QTreeWidgetItem *row = nullptr;
    // Finds the row by its code instead of by position, as the data table names the clicked fund.
    // The codes are intact in this test; only the market value is damaged, so the lookup still
    // works.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const std::optional<services::LedgerHolding> holding =
            ledger_view::row_holding(tree->topLevelItem(i));
        if (holding && holding->fund_code == clicked)
            row = tree->topLevelItem(i);
    }
    QVERIFY(row);
    auto *button = qobject_cast<QPushButton *>(tree->itemWidget(row, 13));
    QVERIFY(button);

    bool opened = false;
    QString seen;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto *dialog = qobject_cast<AssetDetailDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        opened = true;
        // The dialog asks for the ledger's holdings itself to work out the total: the first
        // request was the page's, the second is the dialog's. Waiting for it keeps a share shown
        // before that reply from being taken for the final one.
        QVERIFY(QTest::qWaitFor([&]() { return env->service->request_count(holdings) == 2; }, 5000));
        QVERIFY(
            QTest::qWaitFor([dialog]() { return !dialog->label_holding_percent->text().isEmpty(); }, 3000));
        QTRY_VERIFY(client_idle()); // the replies are handled: a box of theirs would be recorded
        seen = dialog->label_holding_percent->text();
    });
    poll.start();
    QTest::mouseClick(button, Qt::LeftButton);
    poll.stop();

    QVERIFY(opened);
    QCOMPARE(env->boxes.texts(), QStringList());
    QCOMPARE(seen, share);
}

// The trades of the holding detail dialog opened by a row's "详情" button: an amount or a fee sent
// as a no-value text reads "--", the trade is listed and no box is shown.
void TestHoldingDetailWidget::detail_dialog_trade_no_value_figures()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    env->service->set_row_values(path(QStringLiteral("transactions/fund/000001")),
                                 {{QStringLiteral("trade_amount"), QByteArray(R"("--")")},
                                  {QStringLiteral("fee"), QByteArray(R"("")")}},
                                 0);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    page->show();
    auto *button =
        qobject_cast<QPushButton *>(page->holding_tree->itemWidget(page->holding_tree->topLevelItem(0), 13));
    QVERIFY(button);
    QStringList cells;
    // If the trade does not arrive in time the handler just returns, the guard closes the dialog
    // and `cells` stays empty. The comparison after the click then fails with an empty list, so no
    // check is needed inside the dialog.
    when_modal<AssetDetailDialog>([&cells](AssetDetailDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        if (!QTest::qWaitFor([dialog]() { return dialog->transaction_tree->topLevelItemCount() == 1; }, 5000))
            return;
        const QTreeWidgetItem *trade = dialog->transaction_tree->topLevelItem(0);
        cells = QStringList{trade->text(3), trade->text(6)};
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(cells, (QStringList{QStringLiteral("--"), QStringLiteral("--")}));
    QCOMPARE(env->boxes.count(), 0);
}

// The holdings reply is held back for 400 ms and the view is switched meanwhile, so the groups are
// answered first and the older reply ends last. If it were still applied, the tree would fall back
// to the list's 14 columns and show 000001.
void TestHoldingDetailWidget::stale_holdings_reply_dropped_after_mode_switch()
{
    page->set_ledger_id(env->ledger_id);
    env->service->set_reply(path(QStringLiteral("holdings")), 200,
                            envelope(json::array({json{{"fund_code", "000001"}, {"market_value", 1}}})));
    env->service->set_delay(path(QStringLiteral("holdings")), 400);
    env->service->set_reply(path(QStringLiteral("holding-groups")), 200,
                            envelope(json::array({json{{"group_name", "组"}}})));
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page->refresh();
    page->mode_combo->setCurrentIndex(1);
    // Both requests have to be over before the tree is judged, and a request ends with finished()
    // whether it was answered or cut off. Running the remaining events afterwards gives a handler
    // of the old reply its chance to do damage.
    QTRY_COMPARE(finished.count(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(page->holding_tree->columnCount(), 15);
    QCOMPARE(page->holding_tree->topLevelItemCount(), 1);
    QCOMPARE(page->holding_tree->topLevelItem(0)->text(0), QStringLiteral("组"));
}

// "分类显示" chosen while the holdings load: the load goes on and its reply fills the categories,
// both for the first load of a ledger just picked and for the reload after a purchase.
void TestHoldingDetailWidget::category_chosen_while_holdings_load_data()
{
    QTest::addColumn<bool>("after_purchase");
    QTest::newRow("ledger just picked") << false;
    QTest::newRow("reload after a purchase") << true;
}

// Switching to categories normally sends nothing, as it regroups what is loaded. While the
// holdings are still on their way there is nothing current to regroup, so the running request must
// survive the switch and fill the new view, without a second request.
void TestHoldingDetailWidget::category_chosen_while_holdings_load()
{
    QFETCH(bool, after_purchase);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    const QString holdings_path = path(QStringLiteral("holdings"));
    if (after_purchase) {
        choose_ledger(ledger_page.get());
        QTRY_COMPARE(tree->topLevelItemCount(), 1);
        env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    }
    // 300 ms give the test time to switch views while the reply is outstanding. In the purchase
    // case the delay is set after the first load, so only the reload is slow.
    env->service->set_delay(holdings_path, 300);
    int holdings_answered = 0;
    // Counts the replies of the holdings route alone, since opening the ledger page sends other
    // requests too. With the ledger page as context object the connection ends when the page is
    // destroyed.
    connect(net::ServiceClient::manager(), &QNetworkAccessManager::finished, ledger_page.get(),
            [&](QNetworkReply *reply) { holdings_answered += reply->url().path() == holdings_path ? 1 : 0; });
    const int asked = env->service->request_count(holdings_path);
    if (after_purchase)
        holdings->refresh(); // the reload the entry dialog's opener runs
    else
        choose_ledger(ledger_page.get());
    // The view is switched only after the request has reached the service. Switching earlier would
    // test a different case, one in which the load starts in the category view already.
    QVERIFY(env->service.wait_for_requests(asked + 1, 5000, holdings_path));
    holdings->mode_combo->setCurrentIndex(2);
    QTRY_COMPARE(holdings_answered, 1);
    QCoreApplication::processEvents();
    QCOMPARE(env->service->request_count(holdings_path), asked + 1); // the category view asks nothing
    QCOMPARE(tree->columnCount(), 16);
    QStringList codes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            codes << tree->topLevelItem(i)->child(j)->text(4);
    codes.sort();
    QCOMPARE(codes, after_purchase ? (QStringList{QStringLiteral("000001"), QStringLiteral("000002")})
                                   : QStringList{QStringLiteral("000001")});
    double market_value = 0;
    env->service->with_state([&](ServiceState &state) {
        for (ServiceState::Holding *h : state.holdings_of(env->user.id, env->ledger_id))
            market_value += state.holding_json(*h)["market_value"].get<double>();
    });
    QVERIFY(market_value > 0);
    QCOMPARE(holdings->total_asset_widget->value, ledger_view::money_text(market_value));
    QCOMPARE(env->boxes.count(), 0);
}

// A reload of the old ledger is on its way when the ledger changes. The change must empty the
// rows, the cache and the tiles at once, and the late reply must not bring them back.
void TestHoldingDetailWidget::ledger_switch_clears_and_drops_old_ledger()
{
    load_holdings(json::array({json{{"fund_code", "000001"}, {"market_value", 7}}}));
    env->service->set_delay(path(QStringLiteral("holdings")), 300);
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    page->refresh();
    // The id belongs to no ledger of the environment, and setting it sends no request by itself.
    // The one finished() awaited below is therefore that of the old ledger's reload.
    page->set_ledger_id(env->ledger_id + 1000);
    QCOMPARE(page->holding_tree->topLevelItemCount(), 0);
    // The cache has to go together with the rows: the category view is built from it without a
    // request, so holdings left there would come back under the new ledger as soon as the user
    // switched views, which the last lines check.
    QVERIFY(page->holding_list.empty());
    QCOMPARE(page->total_asset_widget->value, QStringLiteral("--"));
    QTRY_COMPARE(finished.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(page->holding_tree->topLevelItemCount(), 0); // the old ledger's reply is not shown
    QVERIFY(page->holding_list.empty());
    // The category view then has nothing of the old ledger to regroup.
    page->mode_combo->setCurrentIndex(2);
    QCOMPARE(page->holding_tree->topLevelItemCount(), 0);
}

// The four tiles of the holdings page and of "收益分析" (the page in view, as the ledger page opens
// it) read "--" from the moment another ledger is chosen until its holdings are read, and again
// when their read fails (cut when it hangs, or refused); never the ¥0.00 of an empty ledger.
void TestHoldingDetailWidget::no_made_up_totals_data()
{
    QTest::addColumn<int>("page");      // the navigation button: 0 "持仓明细", 1 "收益分析"
    QTest::addColumn<QString>("fault"); // of the chosen ledger's holdings path
    QTest::addColumn<bool>("read");     // its holdings are read in the end
    QTest::addColumn<bool>("reload");   // the ledger shown is loaded again (else another is chosen)
    for (const auto &[page, name] : {std::pair{0, "holdings page"}, std::pair{1, "profit statistics"}}) {
        QTest::addRow("%s, slow", name) << page << "slow" << true << false;
        QTest::addRow("%s, hung", name) << page << "hung" << false << false;
        QTest::addRow("%s, refused", name) << page << "refused" << false << false;
        QTest::addRow("%s, refused on a reload", name) << page << "refused" << false << true;
    }
}

// The sequence is: nothing read, first ledger read, trouble on the chosen ledger, trouble ended.
// At each stage the tiles show either figures that were read or "--". The local `page` is the
// number of the navigation button and hides the member of that name, which this test does not use.
void TestHoldingDetailWidget::no_made_up_totals()
{
    QFETCH(int, page);
    QFETCH(QString, fault);
    QFETCH(bool, read);
    QFETCH(bool, reload);
    // A hung read is cut within a few seconds.
    net::ServiceClient::set_default_timeout(fault == QStringLiteral("hung") ? 1000 : 10000);
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    int other = 0;
    env->service->with_state([&](ServiceState &state) {
        other = state.add_ledger(env->user.id, json{{"ledger_name", "定投账本"}, {"description", ""}}).id;
        ServiceState::Holding *holding = state.holding_for_fund(env->user.id, other, "000003", "丙");
        state.add_transaction(*holding, json{{"fund_code", "000003"},
                                             {"trade_type", "申购"},
                                             {"trade_date", "2026-05-01"},
                                             {"trade_amount", 7662},
                                             {"trade_shares", 7662},
                                             {"trade_net_value", 1.0}});
    });
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    const QList<SummaryItemWidget *> tiles =
        page == 0 ? QList<SummaryItemWidget *>{ledger_page->holding_widget->total_asset_widget,
                                               ledger_page->holding_widget->total_profit_widget,
                                               ledger_page->holding_widget->total_profit_rate_widget,
                                               ledger_page->holding_widget->daily_profit_widget}
                  : QList<SummaryItemWidget *>{ledger_page->profit_widget->total_asset_widget,
                                               ledger_page->profit_widget->total_profit_widget,
                                               ledger_page->profit_widget->total_profit_rate_widget,
                                               ledger_page->profit_widget->daily_profit_widget};
    // "Unknown" means both the text "--" and the neutral style on all four tiles. Checking the
    // style too catches a tile that lost its figure and kept the colour that went with it.
    const auto unread = [&tiles] {
        for (const SummaryItemWidget *tile : tiles)
            if (tile->value != QStringLiteral("--") ||
                tile->value_label->styleSheet() != SummaryItemWidget::neutral_style)
                return false;
        return true;
    };
    // Before any ledger is read, nothing is known.
    QVERIFY(unread());
    ::choose_ledger(ledger_page.get(), env->ledger_id);
    navigate(ledger_page.get(), page);
    QTRY_COMPARE(tiles[0]->value, service_total(*env, env->ledger_id));

    // Selects the ledger whose holdings route is broken: the one shown for a reload, the second
    // one otherwise. The fault is put on this route only, so other ledgers can still be read.
    const int chosen = reload ? env->ledger_id : other;
    const QString holdings_path = QStringLiteral("/fund_ledger/%1/holdings").arg(chosen);
    ServiceFault broken;
    // One fault for each case. The slow reply is late but good, and its 1500 ms leave time to see
    // the tiles empty; the hung one is not answered at all; the refused one comes at once with
    // status 500.
    if (fault == QStringLiteral("slow"))
        broken.delay_ms = 1500;
    else if (fault == QStringLiteral("hung"))
        broken.no_answer = true;
    else
        broken.status = 500, broken.body = "{}";
    env->service->set_fault(holdings_path, broken);
    // Clearing the record lets the wait below ask for one request and mean the one sent for the
    // newly chosen ledger, not one sent earlier.
    env->service->clear_requests();
    if (reload) {
        navigate(ledger_page.get(), page); // its navigation button again
    } else {
        ::choose_ledger(ledger_page.get(), other);
        // Checked twice: right after the choice, before any reply can have been handled, and again
        // once the request has reached the service. The first ledger's total must not stay up as
        // if it were the second's, not even while the load is starting.
        QVERIFY(unread()); // the other ledger's figures are gone at once
        QVERIFY(env->service.wait_for_requests(1, 5000, holdings_path));
        QVERIFY(unread());
    }
    if (read) {
        QTRY_COMPARE_WITH_TIMEOUT(tiles[0]->value, service_total(*env, other), 10000);
        QCOMPARE(tiles[0]->value, QStringLiteral("¥7662.00"));
        QCOMPARE(env->boxes.count(), 0);
    } else {
        // One box for the failed read, whichever page is in view, and the tiles back at "--" with
        // it. In the reload case this is the only check that the old figures were taken down, as
        // nothing was cleared beforehand.
        QTRY_COMPARE_WITH_TIMEOUT(env->boxes.count(), 1, 10000);
        QVERIFY(unread());
    }
    // The first ledger read again (chosen again), its figures once read.
    env->service->set_fault(holdings_path, ServiceFault());
    if (reload) {
        navigate(ledger_page.get(), page);
    } else {
        ::choose_ledger(ledger_page.get(), env->ledger_id);
        QVERIFY(unread());
    }
    // Ends on good figures, which shows that a failed read leaves the page able to load again. The
    // fault was taken off just before, by setting a default ServiceFault on the same route.
    QTRY_COMPARE(tiles[0]->value, service_total(*env, env->ledger_id));
}

// After a change made in the group view (a purchase) or a ledger chosen there, "分类显示" shows the
// categories of what the service holds now, never the group tree nor the holdings from before; and
// "添加基金" in the group view knows every fund the ledger shown holds.
void TestHoldingDetailWidget::category_view_shows_what_the_service_holds_data()
{
    QTest::addColumn<bool>("switch_ledger"); // else a purchase
    QTest::newRow("purchase in the group view") << false;
    QTest::newRow("ledger chosen in the group view") << true;
}

// After the change and its reload in the group view, the test checks the total, then the warning
// in "添加基金", then the categories. The warning needs the codes of the current ledger, which must
// come from the groups reply, as the list view has not been loaded since.
void TestHoldingDetailWidget::category_view_shows_what_the_service_holds()
{
    QFETCH(bool, switch_ledger);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 97);
    int other = 0;
    env->service->with_state([&](ServiceState &state) {
        other = state.add_ledger(env->user.id, json{{"ledger_name", "第二账本"}, {"description", ""}}).id;
        ServiceState::Holding *holding = state.holding_for_fund(env->user.id, other, "000003", "丙");
        state.add_transaction(*holding, json{{"fund_code", "000003"},
                                             {"trade_type", "申购"},
                                             {"trade_date", "2026-05-01"},
                                             {"trade_amount", 300},
                                             {"trade_shares", 300},
                                             {"trade_net_value", 1.0}});
    });
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ::choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    QSignalSpy status(holdings, &BasicWidget::status_bar_text_changed);
    holdings->mode_combo->setCurrentIndex(1);
    // A spy is a list of argument lists, so contains() is given a list holding the one text of the
    // signal. The end line is awaited because the tree's shape can already be that of the groups
    // before their reply has been handled.
    QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    const int shown_ledger = switch_ledger ? other : env->ledger_id;
    // The holdings the service has after the change: 000003 in the second ledger, or both the old
    // and the bought fund in the first. The list is in order because the codes read from the tree
    // are sorted before the comparison.
    const QStringList codes = switch_ledger ? QStringList{QStringLiteral("000003")}
                                            : QStringList{QStringLiteral("000001"), QStringLiteral("000002")};
    // Emptied so that the next wait for the same text means the reload after the change and cannot
    // be met by the line of the first group load.
    status.clear();
    if (switch_ledger)
        ::choose_ledger(ledger_page.get(), other);
    else
        QVERIFY(buy_with_add_fund(holdings, QStringLiteral("000002"), 200));
    QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    QCOMPARE(holdings->total_asset_widget->value, service_total(*env, shown_ledger));

    // "添加基金" in the group view warns about a fund the ledger holds.
    bool warned = false;
    // The last code is the one that only the change brought in: the fund just bought, or the fund
    // of the ledger just chosen. A form still fed with the earlier holdings would not know it and
    // would stay silent.
    when_modal<TransactionDialog>([&warned, code = codes.last()](TransactionDialog *dialog) {
        dialog->code_edit->setText(code);
        // setText() does not emit editingFinished(), which an edit sends when the user leaves the
        // field or presses Enter, so the test emits it to have the entered code looked up.
        emit dialog->code_edit->editingFinished();
        warned = !dialog->label_exists->isHidden();
        dialog->done(QDialog::Rejected);
    });
    QTest::mouseClick(holdings->btn_add, Qt::LeftButton);
    QVERIFY(warned);

    holdings->mode_combo->setCurrentIndex(2);
    // At once, and until the holdings have come: the category view's columns, no group row.
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("基金分类"));
    QCOMPARE(tree->columnCount(), 16);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(tree->topLevelItem(i)->text(0) != QStringLiteral("未分组"));
    // Collects the codes one level down, column 4 being the code in the category view. The wait
    // below compares the whole list, so it ends when the new holdings have arrived and not on old
    // rows.
    const auto categorised = [tree] {
        QStringList shown;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                shown << tree->topLevelItem(i)->child(j)->text(4);
        shown.sort();
        return shown;
    };
    QTRY_COMPARE(categorised(), codes);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("基金分类"));
    QCOMPARE(holdings->total_asset_widget->value, service_total(*env, shown_ledger));
    QCOMPARE(env->boxes.count(), 0);
}

// The reloads after a change whose outcome was unknown (at the time-out, and when the late reply
// ends it) keep the selected holding of every view current, with its transactions open: a
// right-click on it offers its actions.
void TestHoldingDetailWidget::reload_keeps_the_selected_holding_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("list") << 0;
    QTest::newRow("groups") << 1;
    QTest::newRow("categories") << 2;
}

// Opens the second holding's transactions, then buys a third fund with an answer that comes too
// late. Two reloads follow, and after them the same holding must be current, its transactions open
// and its menu usable.
void TestHoldingDetailWidget::reload_keeps_the_selected_holding()
{
    QFETCH(int, mode);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    page->show();
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTreeWidget *tree = page->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 2);
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->mode_combo->setCurrentIndex(mode);
    if (mode == 1)
        QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    QTRY_COMPARE(tree->columnCount(), mode == 0 ? 14 : mode == 1 ? 15 : 16);
    // Finds a row by fund code at any depth and passes over headings, which carry no holding. It
    // is asked again after reloads instead of keeping item pointers, because a rebuilt tree has
    // new items.
    const auto row_of = [tree](const QString &code) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (const auto holding = ledger_view::row_holding(*it); holding && holding->fund_code == code)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem *second = row_of(QStringLiteral("000002"));
    QVERIFY(second);
    tree->setCurrentItem(second);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(second).center());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);

    const QString purchases = path(QStringLiteral("transactions"));
    ServiceFault slow;
    // The purchase is answered after 1500 ms, which is later than the client waits: the box
    // expected below is the one for a change that timed out. The change is thus of unknown outcome
    // for a while and settled when the late answer comes.
    slow.delay_ms = 1500;
    slow.route_after_delay = true;
    env->service->set_fault(purchases, slow);
    // Sums the loads of both routes, so the same "+ 2" holds whether the view reads the holdings
    // or the groups. The count is taken after the view is set up and before the purchase.
    const int loads =
        holdings_loads(*env) + env->service->request_count(path(QStringLiteral("holding-groups")));
    QVERIFY(buy_with_add_fund(page.get(), QStringLiteral("000003"), 300));
    QTRY_COMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
    // The late reply ends the change: the view loads again and lists the fund.
    QTRY_VERIFY_WITH_TIMEOUT(row_of(QStringLiteral("000003")), 5000);
    // Exactly two more loads: one when the change timed out, as it might or might not have been
    // made, and one when the late reply settled it. The wait above for the new fund's row ensures
    // that the second has already been shown.
    QCOMPARE(holdings_loads(*env) + env->service->request_count(path(QStringLiteral("holding-groups"))),
             loads + 2);
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);

    // The current item has to be the same fund in a rebuilt tree. A holding that was merely listed
    // but no longer current would lose its open transactions and get a menu without its actions.
    QTreeWidgetItem *kept = tree->currentItem();
    QVERIFY(kept);
    QCOMPARE(ledger_view::row_holding(kept)->fund_code, QStringLiteral("000002"));
    QVERIFY(page->transaction_tree->isVisible());
    QStringList enabled;
    // The label matches no entry, so the menu is only looked at: its enabled entries are collected
    // and "加仓" must be among them, which shows that the menu sees a chosen holding.
    choose_in_next_menu(QStringLiteral("无此项"), &enabled);
    emit tree->customContextMenuRequested(tree->visualItemRect(kept).center());
    QVERIFY(enabled.contains(QStringLiteral("加仓")));
    // The time-out is told once. The late reply, the two reloads and the menu bring no further
    // box.
    QCOMPARE(env->boxes.count(), 1);
}

// A record of the chosen holding changed from its records panel (right-click → "修改" or "删除"):
// the page reloads, and the holding far down the list stays current, scrolled where it was, with
// its own records open again (never the first row's), in every view.
void TestHoldingDetailWidget::records_panel_change_keeps_the_chosen_holding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    // Two actions in three views make six rows. The tag is built in a temporary string, which is
    // fine because newRow() keeps its own copy of it.
    for (const QString &action : {QStringLiteral("修改"), QStringLiteral("删除")}) {
        QTest::newRow(qPrintable(QStringLiteral("list, ") + action)) << 0 << action;
        QTest::newRow(qPrintable(QStringLiteral("groups, ") + action)) << 1 << action;
        QTest::newRow(qPrintable(QStringLiteral("categories, ") + action)) << 2 << action;
    }
}

// A list long enough to scroll is needed, since the scroll position and the current row are what a
// rebuild most easily loses. The chosen fund is number 25 of 30, far from the first row, so
// falling back to the top would be noticed.
void TestHoldingDetailWidget::records_panel_change_keeps_the_chosen_holding()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    const int funds = 30;
    // The codes are the numbers padded with zeros to six digits, so 25 becomes 000025, and the
    // amounts differ from fund to fund (101 to 130).
    for (int i = 1; i <= funds; ++i)
        env->add_holding(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("基金%1").arg(i), 100 + i);
    // The chosen holding has a second record, so it stays after one is deleted.
    const QString chosen_code = QStringLiteral("000025");
    env->add_holding(chosen_code, QStringLiteral("基金25"), 50);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ledger_page->resize(1366, 700);
    // Keyboard focus is checked later, and focusWidget() reports a widget only while the program
    // has an active window. Hence the activation and the wait for it, in addition to showing the
    // page.
    ledger_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ledger_page.get()));
    ::choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), funds, 10000);
    QSignalSpy status(holdings, &BasicWidget::status_bar_text_changed);
    holdings->mode_combo->setCurrentIndex(mode);
    if (mode == 1)
        QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    QTRY_COMPARE(tree->columnCount(), mode == 0 ? 14 : mode == 1 ? 15 : 16);
    const auto row_of = [tree](const QString &code) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (const auto holding = ledger_view::row_holding(*it); holding && holding->fund_code == code)
                return *it;
        return nullptr;
    };
    // The user scrolls down to the holding and clicks it: its records open below.
    QVERIFY(row_of(chosen_code));
    tree->scrollToItem(row_of(chosen_code));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(row_of(chosen_code)).center());
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 2);
    // The records panel took room from the list: the user scrolls the row back into view.
    const auto in_view = [tree](QTreeWidgetItem *row) {
        return row && tree->viewport()->rect().contains(tree->visualItemRect(row));
    };
    tree->scrollToItem(row_of(chosen_code));
    QTRY_VERIFY(in_view(row_of(chosen_code)));
    // The position is noted after the records panel has opened and the row has been brought back,
    // because the panel makes the list lower. It must be above 0, otherwise "scrolled where it
    // was" would also hold for a list that jumped to its top.
    const int scrolled = tree->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // Two routes are watched: the chosen fund's records must be asked for once more after the
    // change, the first fund's not at all. A request for the first would show that the rebuild had
    // passed through the first row on its way to the right one.
    const QString first_records = path(QStringLiteral("transactions/fund/000001"));
    const QString chosen_records = path(QStringLiteral("transactions/fund/") + chosen_code);
    const int first_asked = env->service->request_count(first_records);
    const int chosen_asked = env->service->request_count(chosen_records);
    const int loads =
        holdings_loads(*env) + env->service->request_count(path(QStringLiteral("holding-groups")));
    QTreeWidget *records = holdings->transaction_tree;
    QTreeWidgetItem *record = records->topLevelItem(0);
    // The user's click on the record puts the keyboard on the records panel.
    QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualItemRect(record).center());
    // Focus on the records panel is part of the case: the change starts from there, and while the
    // panel is hidden during the reload the focus has to go elsewhere, which could move the list's
    // current row.
    QTRY_COMPARE(QApplication::focusWidget(), records);
    bool opened = false;
    if (action == QStringLiteral("修改")) {
        when_modal<TransactionDialog>([&opened, window = ledger_page.get()](TransactionDialog *dialog) {
            opened = true;
            // As the window system does once the modal form has gone: the window is active again.
            QObject::connect(
                dialog, &QDialog::finished, window, [window] { QApplication::setActiveWindow(window); },
                Qt::QueuedConnection);
            dialog->amount_edit->setText(QStringLiteral("150"));
            dialog->button_box->button(QDialogButtonBox::Ok)->click();
            // A fallback for a form that OK did not close: after three seconds it is rejected so
            // that the test goes on and fails at its checks instead of hanging. The dialog is the
            // context object, so nothing fires once it is gone.
            QTimer::singleShot(3000, dialog, [dialog] { dialog->reject(); });
        });
    } else {
        // Deleting opens no form, only a question recorded by the environment. Its answer is set
        // beforehand, and `opened` is set by hand so that the common check below fits both
        // actions.
        opened = true;
        env->boxes.answer(QMessageBox::Ok);
    }
    choose_in_next_menu(action);
    emit records->customContextMenuRequested(records->visualItemRect(record).center());
    QVERIFY(opened);

    // The page has loaded again, and the chosen holding's records with it.
    QTRY_VERIFY_WITH_TIMEOUT(
        holdings_loads(*env) + env->service->request_count(path(QStringLiteral("holding-groups"))) > loads,
        10000);
    // Exactly one more request: the reload must open the records once, not once for each signal
    // the rebuild sends. The wait comes after the one for the view's own reload, which precedes
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(env->service->request_count(chosen_records), chosen_asked + 1, 10000);
    QTRY_VERIFY(records->isVisible());
    // After "删除" one of the two records is left, and the holding with it; after "修改" both are
    // still there.
    QTRY_COMPARE(records->topLevelItemCount(), action == QStringLiteral("删除") ? 1 : 2);
    QTreeWidgetItem *current = tree->currentItem();
    QVERIFY(current);
    QCOMPARE(ledger_view::row_holding(current)->fund_code, chosen_code);
    // The exact scroll value is compared, and then the row's visibility, because the same number
    // could mean a different place in a list whose panel below it had changed its height.
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QVERIFY(in_view(current));
    QCOMPARE(env->service->request_count(first_records), first_asked);
}

// In the group and category views, a holding chosen (clicked) while the reload after a change is
// on its way keeps its records panel open once the view is rebuilt, whether or not another holding's
// records were open when the change was made.
void TestHoldingDetailWidget::holding_chosen_during_a_reload_keeps_its_records_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("records_open"); // the first holding's records open at the change
    QTest::newRow("groups, records open") << 1 << true;
    QTest::newRow("groups, records closed") << 1 << false;
    QTest::newRow("categories, records open") << 2 << true;
    QTest::newRow("categories, records closed") << 2 << false;
}

// The first holding is clicked in each case; for "records closed" a refresh then closes the panel
// again. After that a slow reload is started by a purchase, the second holding is clicked while it
// runs, and the second must win.
void TestHoldingDetailWidget::holding_chosen_during_a_reload_keeps_its_records()
{
    QFETCH(int, mode);
    QFETCH(bool, records_open);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    ::choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 2);
    QSignalSpy status(holdings, &BasicWidget::status_bar_text_changed);
    holdings->mode_combo->setCurrentIndex(mode);
    if (mode == 1)
        QTRY_VERIFY(status.contains({QStringLiteral("查询分组持仓列表完成.")}));
    QTRY_COMPARE(tree->columnCount(), mode == 1 ? 15 : 16);
    const auto row_of = [tree](const QString &code) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (const auto holding = ledger_view::row_holding(*it); holding && holding->fund_code == code)
                return *it;
        return nullptr;
    };
    const auto click = [tree](QTreeWidgetItem *row) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    };
    QVERIFY(row_of(QStringLiteral("000001")));
    click(row_of(QStringLiteral("000001")));
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    // A plain refresh closes the records panel, which gives the "closed" starting point. Its
    // disappearance is awaited on isHidden(), the panel's own flag, and the status line shows that
    // the reload has been handled.
    if (!records_open) {
        holdings->refresh(); // the view loaded again: the records panel closes
        QTRY_VERIFY(status.contains(
            {mode == 1 ? QStringLiteral("查询分组持仓列表完成.") : QStringLiteral("查询持仓列表完成.")}));
        QTRY_VERIFY(holdings->transaction_tree->isHidden());
    }

    // The view's reload after the purchase is slow; meanwhile the second holding is chosen.
    const QString view_path = path(mode == 1 ? QStringLiteral("holding-groups") : QStringLiteral("holdings"));
    // Set only now, so that the earlier loads were quick. One second leaves room for the click on
    // the second holding and for its records to be asked for before the view is rebuilt.
    env->service->set_delay(view_path, 1000);
    status.clear();
    QVERIFY(buy_with_add_fund(holdings, QStringLiteral("000003"), 300));
    QTRY_VERIFY(env->service->request_count(view_path) > 0);
    // The old rows are still in the tree while the reload is on its way, and this one is taken
    // from them. The item must not be used after the reload; the row is then read again through
    // currentItem().
    QTreeWidgetItem *second = row_of(QStringLiteral("000002"));
    QVERIFY(second);
    const QString records_path = path(QStringLiteral("transactions/fund/000002"));
    const int records_asked = env->service->request_count(records_path);
    click(second);
    QTRY_COMPARE(env->service->request_count(records_path), records_asked + 1);
    // The panel is open before the rebuild, so the same check after it shows that the panel was
    // kept or opened again, and not that it had been missing all along.
    QVERIFY(holdings->transaction_tree->isVisible());
    // The reload lands: the new fund is listed, the chosen holding stays current with its records.
    QTRY_VERIFY_WITH_TIMEOUT(row_of(QStringLiteral("000003")), 5000);
    QTreeWidgetItem *current = tree->currentItem();
    QVERIFY(current);
    QCOMPARE(ledger_view::row_holding(current)->fund_code, QStringLiteral("000002"));
    QVERIFY(holdings->transaction_tree->isVisible());
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);
    // ¥200.00 is the second fund's purchase; the first fund's would read ¥100.00 and the new one's
    // ¥300.00. The amount therefore shows whose records the panel lists, which the number of rows
    // could not.
    QCOMPARE(holdings->transaction_tree->topLevelItem(0)->text(3), QStringLiteral("¥200.00"));
    QCOMPARE(env->boxes.count(), 0);
}

// Shares are counted in whole hundredths and cut, not rounded: rounding up would offer to convert
// more than is held. Values that are missing, null or no number count as 0; values too large are
// refused.
void TestHoldingDetailWidget::conversion_shares_never_rounded_up_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("hundredths");
    // 2.675 becomes 267 hundredths. Rounding to two decimals by halves would give 268, that is
    // 0.005 shares more than the holding has.
    QTest::newRow("2.675") << QByteArray(R"({"s":2.675})") << qint64(267);
    QTest::newRow("text") << QByteArray(R"({"s":"100.005"})") << qint64(10000);
    QTest::newRow("many places") << QByteArray(R"({"s":1234.5678})") << qint64(123456);
    QTest::newRow("whole") << QByteArray(R"({"s":12})") << qint64(1200);
    QTest::newRow("one place") << QByteArray(R"({"s":0.5})") << qint64(50);
    QTest::newRow("tiny") << QByteArray(R"({"s":1e-05})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
    QTest::newRow("no number") << QByteArray(R"({"s":"abc"})") << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"s":null})") << qint64(0);
    // Beyond what hundredths in 64 bits hold: refused (-1 here), never wrapped around.
    QTest::newRow("beyond as text") << QByteArray(R"({"s":"100000000000000000"})") << qint64(-1);
    QTest::newRow("beyond as number") << QByteArray(R"({"s":1e17})") << qint64(-1);
    QTest::newRow("beyond 64 bits") << QByteArray(R"({"s":"99999999999999999999"})") << qint64(-1);
    // 92233720368547757.99 x 100 is 9223372036854775799, eight below the largest signed 64-bit
    // value. A double has 53 bits of precision and cannot hold this number, so the text comes out
    // exact only if its digits are read as decimals.
    QTest::newRow("largest held") << QByteArray(R"({"s":"92233720368547757.99"})")
                                  << qint64(9223372036854775799);
}

// The figure is read from the record as the page would read it and then converted. An empty
// result, meaning the number does not fit, is shown as -1, which cannot be mistaken for a count of
// shares in this table.
void TestHoldingDetailWidget::conversion_shares_never_rounded_up()
{
    QFETCH(QByteArray, record);
    QFETCH(qint64, hundredths);
    QCOMPARE(ledger_view::conversion_shares_hundredths(
                 services::read_ledger_figure(json::parse(record.toStdString()), "s"))
                 .value_or(-1),
             hundredths);
}

// The trades reply holds a full purchase, a null, an empty object and a conversion out with most
// fields missing. Two rows are expected: the null and the empty object are passed over, and the
// last is listed with its gaps filled in.
void TestHoldingDetailWidget::transactions_of_clicked_fund()
{
    load_holdings(json::array({json{{"fund_code", "000001"}, {"market_value", 1}}}));
    const QString tx_path = path(QStringLiteral("transactions/fund/000001"));
    env->service->set_reply(
        tx_path, 200,
        envelope(json::array({json{{"id", 5},
                                   {"trade_type", "申购"},
                                   {"trade_date", "2026-05-01"},
                                   {"trade_amount", 12345.678},
                                   {"trade_shares", 0},
                                   {"trade_net_value", 1.05},
                                   {"fee", 1.5}},
                              nullptr, json::object(),
                              json{{"id", 6}, {"trade_type", "转出"}, {"fee", 0}, {"target_shares", 10}}})));
    page->show();
    QTreeWidget *tree = page->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    // The panel is visible straight after the click, before the reply: it opens with the choice,
    // and the rows follow. Only the rows are awaited on the next line.
    QVERIFY(page->transaction_tree->isVisible());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 2);
    QCOMPARE(env->service->requests_to(tx_path).size(), 1);
    const QTreeWidgetItem *buy = page->transaction_tree->topLevelItem(0);
    // 12345.678 is rounded to two decimals, ¥12345.68. Shares of 0 read "-" and not 0.00, while
    // the net value keeps four decimals, 1.0500.
    QCOMPARE(buy->text(3), QStringLiteral("¥12345.68"));
    QCOMPARE(buy->text(4), QStringLiteral("-"));
    QCOMPARE(buy->text(5), QStringLiteral("1.0500"));
    QCOMPARE(buy->text(6), QStringLiteral("¥1.50"));
    QCOMPARE(buy->text(7), QStringLiteral("已确认"));
    const QTreeWidgetItem *out = page->transaction_tree->topLevelItem(1);
    QCOMPARE(out->text(6), QStringLiteral("¥0.00"));
    // The second of the conversion's columns is absent from the reply and reads ¥0.00 as money,
    // whereas target_shares was sent and reads 10.00 in the next cell.
    QCOMPARE(out->text(10), QStringLiteral("¥0.00"));
    QCOMPARE(out->text(11), QStringLiteral("10.00"));
    // A refresh hides the list again.
    page->refresh();
    QVERIFY(!page->transaction_tree->isVisible());
}

// One trade's fee in its one money form wherever the trade is listed: the holdings page's trades of
// the clicked fund, the trades of the fund's detail dialog (its row's "详情") and the ledger's
// transaction list. A fee of 0 or none reads ¥0.00, as a fee of 3 reads ¥3.00.
void TestHoldingDetailWidget::fee_reads_the_same_in_every_view_data()
{
    QTest::addColumn<QByteArray>("fee"); // the fee as the service sends it; empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("fee of 3") << QByteArray("3") << QStringLiteral("¥3.00");
    QTest::newRow("fee of 0") << QByteArray("0") << QStringLiteral("¥0.00");
    QTest::newRow("fee of 0.0") << QByteArray("0.0") << QStringLiteral("¥0.00");
    QTest::newRow("no fee") << QByteArray() << QStringLiteral("¥0.00");
    QTest::newRow("fee as a text") << QByteArray(R"("2.5")") << QStringLiteral("¥2.50");
}

// One stored trade is looked at in three places, and the texts are compared in one go so that a
// failure shows which view differs. The trade is stored through the state because add_holding()
// offers no fee to set.
void TestHoldingDetailWidget::fee_reads_the_same_in_every_view()
{
    QFETCH(QByteArray, fee);
    QFETCH(QString, shown);
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *holding = state.holding_for_fund(
            env->user.id, env->ledger_id, QStringLiteral("000001"), QStringLiteral("青岚"));
        json record{{"fund_code", "000001"},      {"fund_abbr", "青岚"},  {"trade_type", "申购"},
                    {"trade_date", "2026-05-01"}, {"trade_amount", 1000}, {"trade_shares", 997},
                    {"trade_net_value", 1.0}};
        if (!fee.isEmpty())
            record["fee"] = json::parse(fee.toStdString());
        state.add_transaction(*holding, record);
    });
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    page->show();
    QTreeWidget *tree = page->holding_tree;

    // The holding's "详情": the dialog's trades.
    auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(0), 13));
    QVERIFY(button);
    QString in_dialog;
    // The dialog's text is copied out before it closes. If the trade does not come, `in_dialog`
    // stays empty and the comparison at the end fails; the guard still closes the dialog so that
    // the click returns.
    when_modal<AssetDetailDialog>([&in_dialog](AssetDetailDialog *dialog) {
        const auto close = qScopeGuard([dialog]() { dialog->reject(); });
        if (QTest::qWaitFor([dialog]() { return dialog->transaction_tree->topLevelItemCount() == 1; }, 5000))
            in_dialog = dialog->transaction_tree->topLevelItem(0)->text(6);
    });
    QTest::mouseClick(button, Qt::LeftButton);

    // A click on the fund's row: the page's trades of that fund.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
    const QString on_page = page->transaction_tree->topLevelItem(0)->text(6);

    // The ledger's transaction list.
    TransactionRecordWidget records;
    records.set_ledger_id(env->ledger_id);
    records.show();
    records.refresh();
    QTRY_COMPARE(records.transaction_tree->topLevelItemCount(), 1);
    // The fee is column 7 in this list and column 6 in the other two, so the heading is checked
    // first. If a column were added, this would fail with a clear message before a wrong cell was
    // compared.
    QCOMPARE(records.transaction_tree->headerItem()->text(7), QStringLiteral("交易费用"));
    const QString in_list = records.transaction_tree->topLevelItem(0)->text(7);

    QCOMPARE((QStringList{in_dialog, on_page, in_list}), (QStringList{shown, shown, shown}));
    QCOMPARE(env->boxes.count(), 0);
}

// One holding's figures in the form of their kind in every view that shows them: the list, the
// category and the group views of the holdings page and its detail dialog (its row's "详情"). Money
// with "¥" and two decimals, a rate with two decimals and "%", the net value with four decimals.
void TestHoldingDetailWidget::holding_reads_the_same_in_every_view()
{
    // The figures agree with each other on purpose: 1234.5 - 1000 = 234.5, and 234.5 / 1000 =
    // 23.45%. The group view works its rate out from value and cost while the list shows the rate
    // it was sent, and only consistent data lets both give the same text.
    const json holding{{"id", 1},
                       {"ledger_id", env->ledger_id},
                       {"fund_code", "000001"},
                       {"fund_abbr", "青岚"},
                       {"fund_type", "混合型-偏股"},
                       {"market_value", 1234.5},
                       {"total_cost", 1000},
                       {"total_shares", 823},
                       {"total_profit", 234.5},
                       {"profit_rate", 23.45},
                       {"yesterday_profit", -1.25},
                       {"yesterday_profit_rate", -0.1},
                       {"latest_net_value", 1.5},
                       {"last_day_date", "2026-05-22"}};
    // The same object is served on both routes, bare in the holdings and inside one group in the
    // groups. Any difference in the texts then comes from the view and not from the data.
    env->service->set_reply(path(QStringLiteral("holdings")), 200, envelope(json::array({holding})));
    env->service->set_reply(
        path(QStringLiteral("holding-groups")), 200,
        envelope(json::array({json{{"group_name", "稳健"}, {"holdings", json::array({holding})}}})));
    page->set_ledger_id(env->ledger_id);
    page->show();
    page->refresh();
    QTreeWidget *tree = page->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    struct Seen
    {
        QString market_value, profit_rate, net_value;
    };
    const QTreeWidgetItem *row = tree->topLevelItem(0);
    // The texts are copied now, because the row belongs to the list view and is gone once the mode
    // is changed further down. Market value, rate and net value sit in different columns in each
    // view.
    const Seen list{row->text(4), row->text(8), row->text(11)};

    QString nav_label;
    Seen dialog_seen;
    auto *button = qobject_cast<QPushButton *>(tree->itemWidget(tree->topLevelItem(0), 13));
    QVERIFY(button);
    when_modal<AssetDetailDialog>([&](AssetDetailDialog *dialog) {
        // The dialog's net value label carries its date in brackets. Taking the part before "("
        // turns 1.5000(2026-05-22) into 1.5000, which can be compared with the other views; the
        // complete label is kept for a check of its own.
        dialog_seen = {dialog->label_market_value->text(), dialog->label_holding_profit_rate->text(),
                       dialog->label_nav->text().section(QLatin1Char('('), 0, 0)};
        nav_label = dialog->label_nav->text();
        dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(nav_label, QStringLiteral("1.5000(2026-05-22)"));

    page->mode_combo->setCurrentIndex(2); // 分类显示
    QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1);
    const QTreeWidgetItem *in_category = tree->topLevelItem(0)->child(0);
    const Seen category{in_category->text(7), in_category->text(11), in_category->text(14)};

    page->mode_combo->setCurrentIndex(1); // 分组显示
    // The category tree also has one heading with one child, so the shape alone would be true
    // before the groups arrive. The column count of 15 is what makes the wait mean the group view.
    QTRY_VERIFY(tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1 &&
                tree->columnCount() == 15);
    const QTreeWidgetItem *in_group = tree->topLevelItem(0)->child(0);
    const Seen group{in_group->text(6), in_group->text(10), in_group->text(13)};

    const QStringList expected{QStringLiteral("¥1234.50"), QStringLiteral("23.45%"),
                               QStringLiteral("1.5000")};
    for (const Seen &seen : {list, dialog_seen, category, group})
        QCOMPARE((QStringList{seen.market_value, seen.profit_rate, seen.net_value}), expected);
    QCOMPARE(env->boxes.count(), 0);
}

// Goes through the question twice: with Cancel nothing is sent, with OK the deletion goes out. A
// second attempt follows at once, while the first is unanswered, and the service must still see a
// single DELETE.
void TestHoldingDetailWidget::delete_transaction_asks_and_sends_once()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    page->show();
    QTreeWidget *tree = page->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 1);
    page->transaction_tree->setCurrentItem(page->transaction_tree->topLevelItem(0));
    // Read from the row before anything is deleted: the route needs it, and the row will be gone
    // after the reload.
    const int id = int(*ledger_view::row_transaction(page->transaction_tree->topLevelItem(0))->id);
    const QString delete_path = QStringLiteral("/fund_ledger/transactions/%1").arg(id);

    // The answer is laid ready before the call, because on_delete_transaction() returns only after
    // its question has been answered. The question repeats fund, type, date and amount, so the
    // user can see which record is meant.
    env->boxes.answer(QMessageBox::Cancel);
    page->on_delete_transaction();
    QCOMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(),
             QStringLiteral("确定要删除这条交易记录吗？\n000001  申购  2026-05-01  ¥100.00"));
    QCOMPARE(env->service->requests_to(delete_path).size(), 0);

    env->boxes.clear();
    env->boxes.answer(QMessageBox::Ok);
    page->on_delete_transaction();
    // OK is laid ready once more, so that a page which did ask again would be told yes and would
    // send a second request. The count of one below is then proof of the refusal and not of a
    // missing answer.
    env->boxes.answer(QMessageBox::Ok);
    page->on_delete_transaction(); // while the first is in flight: refused
    QTRY_VERIFY(env->boxes.texts().contains(QStringLiteral("交易记录删除成功")));
    QCOMPARE(env->service->requests_to(delete_path).size(), 1);
    QVERIFY(env->service->requests_to(delete_path).first().has_header("Authorization"));
    // The page reloads: the holding is gone with its only transaction's shares.
    QVERIFY(env->service.wait_for_requests(2, 5000, path(QStringLiteral("holdings"))));
    QVERIFY(!page->transaction_tree->isVisible());
}

// Two purchases of one fund make one holding with two records, so there is a current record and
// another one to right-click. The menu must stay away below the rows, and over a row it must
// belong to that row, not to the one that was current before.
void TestHoldingDetailWidget::transaction_menu_only_on_a_row()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 50);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 1);
    page->resize(1200, 800);
    page->show();
    QTreeWidget *tree = page->holding_tree;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    QTRY_COMPARE(page->transaction_tree->topLevelItemCount(), 2);
    QTreeWidget *records = page->transaction_tree;
    records->setCurrentItem(records->topLevelItem(0));

    // Whatever menu opens is closed again; the row it was opened for is then the current one.
    auto menu_opened_at = [records](const QPoint &point) {
        bool opened = false;
        bool looked = false;
        QTimer::singleShot(100, records, [&opened, &looked] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = true;
                menu->close();
            }
            looked = true;
        });
        // The tree's signal is emitted directly, with the point in viewport coordinates, the same
        // ones visualItemRect() uses. That allows a point below the last row, where no item can be
        // clicked.
        emit records->customContextMenuRequested(point);
        // The look at the screen has been taken (a menu opens at once, or not at all).
        if (!QTest::qWaitFor([&looked] { return looked; }, 30000))
            qFatal("the look at the menu never came");
        return opened;
    };
    const QRect last = records->visualItemRect(records->topLevelItem(1));
    // Forty pixels below the last row is still a place in the panel, but no record is there.
    // Besides the missing menu, the current record must be unchanged, so that a later action
    // cannot hit a record the user did not point at.
    QVERIFY(!menu_opened_at(QPoint(last.center().x(), last.bottom() + 40))); // below the rows
    QCOMPARE(records->currentItem(), records->topLevelItem(0));
    QVERIFY(menu_opened_at(last.center()));
    // Opening the menu has moved the current row from the first record to the second. The menu's
    // actions work on the current record, so this is what ties "删除" to the record under the mouse.
    QCOMPARE(records->currentItem(), records->topLevelItem(1));
}

// "加仓" must open the form with the code, the name and the ledger of the current holding filled in.
// The reply gives no ledger id, so the id seen in the form was supplied by the page.
void TestHoldingDetailWidget::increase_opens_prefilled_dialog()
{
    load_holdings(
        json::array({json{{"id", 3}, {"fund_code", "000003"}, {"fund_abbr", "丙"}, {"market_value", 1}}}));
    page->holding_tree->setCurrentItem(page->holding_tree->topLevelItem(0));
    QString title;
    QString code;
    QString name;
    std::optional<qlonglong> ledger;
    // Queued before the form is opened and run by the form's own event loop once it is up.
    // on_increase() does not return until the form closes, so nothing placed after it could look
    // at the form while it is open.
    QTimer::singleShot(0, [&]() {
        auto *dialog = qobject_cast<TransactionDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        code = dialog->code_edit->text();
        name = dialog->name_edit->text();
        ledger = dialog->ledger_id;
        dialog->reject();
    });
    // Taken just before the form opens, since a cancelled form must lead to no reload: the count
    // afterwards has to be the same.
    const int before = int(env->service->requests_to(path(QStringLiteral("holdings"))).size());
    page->on_increase();
    QCOMPARE(title, QStringLiteral("加仓"));
    QCOMPARE(code, QStringLiteral("000003"));
    QCOMPARE(name, QStringLiteral("丙"));
    QCOMPARE(ledger, std::optional<qlonglong>(env->ledger_id));
    // Cancelled: no reload.
    QCOMPARE(int(env->service->requests_to(path(QStringLiteral("holdings"))).size()), before);
}

void TestHoldingDetailWidget::end_to_end_with_stored_ledger()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    const ServiceRequest request = env->service->requests_to(path(QStringLiteral("holdings"))).first();
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + env->user.token.toUtf8());
    QVERIFY(!page->total_asset_widget->value.isEmpty());
    QVERIFY(!page->holding_tree->topLevelItem(0)->text(3).isEmpty()); // the fund type is served
    page->resize(1400, 700);
    save_shot(page.get(), QStringLiteral("holdings_list"));
}

// The page's own reads, each as the user starts it on the ledger page: the holdings, a clicked
// fund's transactions and its archive ("查看基金档案") go out with the JSON Content-Type; the
// ledger reads carry the user's token, the archive none.
void TestHoldingDetailWidget::reads_carry_the_page_headers()
{
    QVERIFY(!OptionConfig::query_open_fund_overview(QStringLiteral("000001")));
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->service->set_reply(QStringLiteral("/fund/fund_overview"), 200,
                            envelope(json::array({json{{"基金代码", "000001"}, {"基金简称", "甲"}}})));
    int opened = 0;
    // Counts the openings instead of opening a fund page. The scope guard clears the handler again
    // at the end, also when a check fails on the way, because the handler outlives the test.
    FundDetailOpener::set_handler(
        [&opened](const QString &, std::optional<FundPrimaryClassification>) { ++opened; });
    const auto restore = qScopeGuard([] { FundDetailOpener::set_handler({}); });
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get());
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTreeWidget *tree = holdings->holding_tree;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);

    const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(holdings->transaction_tree->topLevelItemCount(), 1);

    tree->setCurrentItem(tree->topLevelItem(0));
    choose_in_next_menu(QStringLiteral("查看基金档案"));
    emit tree->customContextMenuRequested(at);
    QTRY_COMPARE(opened, 1);
    QCOMPARE(env->boxes.count(), 0);

    const QByteArray json_type("application/json;charset=UTF-8");
    // One line for each route and whether the user's token belongs to it. The archive is read from
    // a route outside the ledger and must go without a token, so the token is not sent to places
    // that have no use for it.
    const struct
    {
        QString path;
        bool token;
    } reads[] = {{path(QStringLiteral("holdings")), true},
                 {path(QStringLiteral("transactions/fund/000001")), true},
                 {QStringLiteral("/fund/fund_overview"), false}};
    for (const auto &read : reads) {
        const QList<ServiceRequest> sent = env->service->requests_to(read.path);
        QVERIFY2(!sent.isEmpty(), qPrintable(read.path));
        // Every request seen on the route is checked, not only the first, so a reload or a
        // repeated read with other headers would be found too. A read without a token is compared
        // with an empty text.
        for (const ServiceRequest &request : sent) {
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.header("Content-Type"), json_type);
            QCOMPARE(request.bearer_token(), read.token ? env->user.token : QString());
        }
    }
}

// The net-value look-up of each entry dialog the page's buttons open for the selected holding
// sends what its form sends: the purchase form the JSON Content-Type, the redemption and the
// conversion (both funds) none.
void TestHoldingDetailWidget::net_value_lookup_headers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("lookups");
    QTest::addColumn<QByteArray>("content_type"); // empty: none
    // "加仓": the held fund's net value of the date shown, then of the date chosen.
    QTest::newRow("加仓") << QStringLiteral("加仓") << 2 << QByteArray("application/json;charset=UTF-8");
    QTest::newRow("赎回") << QStringLiteral("赎回") << 1 << QByteArray();
    QTest::newRow("转换") << QStringLiteral("转换") << 2 << QByteArray();
}

// Opens one of the three forms for the selected holding, changes its date, waits until the
// expected look-ups have gone out and cancels. The requests are judged after the form has closed.
void TestHoldingDetailWidget::net_value_lookup_headers()
{
    QFETCH(QString, button);
    QFETCH(int, lookups);
    QFETCH(QByteArray, content_type);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    std::unique_ptr<HoldingDetailWidget> shown = holdings_page(*env, 1);
    QVERIFY(shown);
    shown->holding_tree->setCurrentItem(holding_row(*shown, QStringLiteral("000001")));
    QPushButton *opener = button == QStringLiteral("加仓")   ? shown->btn_increase
                          : button == QStringLiteral("赎回") ? shown->btn_redeem
                                                             : shown->btn_convert;
    // Confirms that the button picked above is the one the data row names, so a renamed or
    // exchanged button is reported here and not as a wrong header further down.
    QCOMPARE(opener->text(), button);
    const QString history = QStringLiteral("/fund/open_fund_history_net_value");
    // Three days before the stand-in's own day, whatever the date the test runs.
    const QDate trade_date = env->service->today().addDays(-3);
    bool opened = false;
    // QDialog is the type awaited because three different forms may come up; the handler finds out
    // which one it has. Awaiting one of the specific types would leave the other two forms open
    // and the click waiting.
    when_modal<QDialog>(
        [&](QDialog *dialog) {
            if (auto *purchase = qobject_cast<TransactionDialog *>(dialog)) {
                // The purchase form's first look-up is for the date it opens with. It has to be
                // sent before the date is changed, otherwise the second could take its place and
                // only one request would be counted.
                const bool first =
                    QTest::qWaitFor([&] { return !env->service->requests_to(history).isEmpty(); }, 3000);
                Q_UNUSED(first); // counted below
                purchase->buy_date_edit->setDate(trade_date);
            } else if (auto *redemption = qobject_cast<RedemptionDialog *>(dialog)) {
                redemption->redeem_date_edit->setDate(trade_date);
            } else if (auto *conversion = qobject_cast<ConversionDialog *>(dialog)) {
                // The target fund is entered before the date, so that both funds are known when
                // the date is set; this makes up the two look-ups expected for the conversion.
                conversion->to_fund_code_edit->setText(QStringLiteral("000002"));
                conversion->convert_date_edit->setDate(trade_date);
            }
            // The count is checked below, once the dialog is closed.
            const bool sent =
                QTest::qWaitFor([&] { return env->service->requests_to(history).size() >= lookups; }, 3000);
            Q_UNUSED(sent);
            dialog->reject();
        },
        &opened);
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY(opened);
    const QList<ServiceRequest> sent = env->service->requests_to(history);
    // The exact number is compared here, where a failure can end the test normally. Inside the
    // form's loop the wait only gives the requests time to go out, and its result is not used.
    QCOMPARE(sent.size(), lookups);
    for (const ServiceRequest &request : sent) {
        QCOMPARE(request.query_value(QStringLiteral("indicator")), QStringLiteral("单位净值走势"));
        // Both the presence and the value are checked: header() gives an empty value for a header
        // that is missing, and has_header() tells that apart from one sent empty. The user's token
        // must be absent in all three forms.
        QCOMPARE(request.has_header("Content-Type"), !content_type.isEmpty());
        QCOMPARE(request.header("Content-Type"), content_type);
        QVERIFY(!request.has_header("Authorization"));
    }
}

// A purchase edited on "交易记录", then "持仓明细" at once while its holdings are slow to come: from
// the edit's answer until the reload is read the tiles read "--" and the rows are covered by
// "载入中…" (nothing of 总资产, 成本 or 份额 from before the edit is readable, not even under a
// badge), as after a change made on the page itself; then the page shows what the service holds.
void TestHoldingDetailWidget::change_on_another_page_covers_the_figures()
{
    // The fund is in the local archive, as after a synchronisation: the edit form names it.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QL", "青岚", "混合型-偏股", "QINGLAN"));
    env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get());
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    // Compared with the label's text, that is, with what the user can read, and not only with the
    // tile's stored value. The text is kept in `before` to show at the end that the figure really
    // changed.
    QTRY_COMPARE(holdings->total_asset_widget->value_label->text(), service_total(*env, env->ledger_id));
    const QString before = holdings->total_asset_widget->value_label->text();

    navigate(ledger_page.get(), 2); // "交易记录"
    QTreeWidget *records = ledger_page->transaction_widget->transaction_tree;
    QTRY_COMPARE(records->topLevelItemCount(), 1);
    bool edited = false;
    // Registered before the menu is used, because the form opens from the menu entry and keeps the
    // call busy. Amount and shares are both set to 250, in step with each other as for a net value
    // of 1.
    when_modal<TransactionDialog>(
        [](TransactionDialog *dialog) {
            dialog->amount_edit->setText(QStringLiteral("250"));
            dialog->shares_edit->setText(QStringLiteral("250.00"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            end_later(dialog);
        },
        &edited);
    records->setCurrentItem(records->topLevelItem(0));
    choose_in_next_menu(QStringLiteral("修改"));
    emit records->customContextMenuRequested(records->visualItemRect(records->topLevelItem(0)).center());
    QVERIFY(edited);
    // The edit is answered: the records page shows it.
    QTRY_VERIFY(records->topLevelItemCount() == 1 &&
                records->topLevelItem(0)->text(5) == QStringLiteral("¥250.00"));

    // The holdings the page reloads as it comes into view come only when the checks below are done.
    env->service->hold_answers(path(QStringLiteral("holdings")));
    navigate(ledger_page.get(), 0); // "持仓明细", at once
    // The three checks that follow are made without any wait: the figures have to be gone when the
    // page comes into view, not some moments later when the reload starts to show.
    QVERIFY(holdings->isVisible());
    QCOMPARE(holdings->total_asset_widget->value_label->text(), QStringLiteral("--"));
    QCOMPARE(holdings->total_profit_widget->value_label->text(), QStringLiteral("--"));
    const ViewNotice *notice = ViewNotice::shown_on(holdings->holding_tree);
    QVERIFY(notice);
    QCOMPARE(notice->text(), ViewNotice::loading_text());
    // The notice must have the viewport's exact geometry. A smaller one would leave the old rows
    // readable around it, and their cost and share figures are as much out of date as the totals.
    QCOMPARE(notice->geometry(), holdings->holding_tree->viewport()->geometry());
    // One request is being held, so the page did start its reload by itself on coming into view.
    // Only after this is it let go.
    QTRY_COMPARE(env->service->held_count(), 1);

    env->service->let_go(path(QStringLiteral("holdings")));
    QTRY_VERIFY_WITH_TIMEOUT(!ViewNotice::shown_on(holdings->holding_tree), 10000);
    QCOMPARE(holdings->total_asset_widget->value_label->text(), service_total(*env, env->ledger_id));
    QVERIFY(holdings->total_asset_widget->value_label->text() != before);
    QCOMPARE(env->boxes.count(), 0);
}

// Provides main() with the application object the widgets need and runs the slots of the class.
// The .moc include below it is required because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestHoldingDetailWidget)
#include "tst_holding_detail_widget.moc"
