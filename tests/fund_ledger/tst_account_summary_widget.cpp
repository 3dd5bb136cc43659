// The account summary page against the stand-in service: header figures, ledger cards, the
// yield-trend chart, the all-funds tree with its filter, and the summary widgets themselves.

#include "chart_animations.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "service_fault.h"
#include "widget_shot.h"

#include "common/service_client.h"
#include "components/fund_detail_opener.h"
#include "components/view_notice.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "fund_ledger/summary_card.h"
#include "fund_ledger/summary_item_widget.h"

#include <QApplication>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <cmath>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

// These are compared with the labels' whole style sheets, so a change of spacing or font size in
// the page breaks the tests as much as a change of colour. Red marks a gain or zero, green a loss,
// white a figure without a sign or without a value.
const QString RED = QStringLiteral("color: #ff4444; font-size: 18px; font-weight: bold;");
const QString GREEN = QStringLiteral("color: #4caf50; font-size: 18px; font-weight: bold;");
const QString WHITE = QStringLiteral("color: #ffffff; font-size: 18px; font-weight: bold;");

// Wraps `data` as a successful reply. Passing a plain text, as in envelope("statistics"), gives an
// envelope that is well formed but whose data is of the wrong kind.
QByteArray envelope(const json &data)
{
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}

// The market value is taken as JSON so that a row can send a number or something else. The fields
// left out here, such as shares and rates, reach the page as missing keys.
json holding(const char *code, const char *name, const json &market_value)
{
    return json{
        {"fund_code", code}, {"fund_abbr", name}, {"market_value", market_value}, {"total_profit", 1}};
}

// The sign or notice the user sees over `widget` ("载入中…", a failure), null where none covers it.
QLabel *sign_over(const QWidget *widget)
{
    // The sign and the widget may have different parents, so both are compared in global
    // coordinates. A sign counts when it lies over the widget's centre.
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    // The search covers the whole window, because a sign need not be a child of the widget it
    // covers. Hidden labels are passed over, so a sign that stays in place after its load does not
    // count.
    for (QLabel *label : widget->window()->findChildren<QLabel *>()) {
        if ((label->objectName() == QStringLiteral("view_notice") ||
             label->objectName() == QStringLiteral("loading_badge")) &&
            label->isVisible() && QRect(label->mapToGlobal(QPoint(0, 0)), label->size()).contains(centre))
            return label;
    }
    return nullptr;
}

QString said_over(const QWidget *widget)
{
    const QLabel *sign = sign_over(widget);
    // An empty text stands for "nothing covers it", which the tests use to see that a sign has
    // gone.
    return sign ? sign->text() : QString();
}

} // namespace

class TestAccountSummaryWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void summary_item_colours();
    void summary_card_colours_and_plain_name_data();
    void summary_card_colours_and_plain_name();
    void construction_sends_nothing();
    void statistics_header_data();
    void statistics_header();
    void statistics_not_read_data();
    void statistics_not_read();
    void totals_tell_their_own_load();
    void ledger_cards_two_per_row_replaced_whole();
    void trend_ranges_data();
    void trend_ranges();
    void flat_large_rates_drawn_data();
    void flat_large_rates_drawn();
    void bad_trend_entries_give_one_box();
    void funds_tree_and_map();
    void archive_request_headers();
    void filter_data();
    void filter();
    void failure_texts_data();
    void failure_texts();
    void every_fund_shown_data();
    void every_fund_shown();
    void asset_map_of_unreadable_values_data();
    void asset_map_of_unreadable_values();
    void refresh_against_stored_ledgers();
    void asset_map_after_a_failed_reload_data();
    void asset_map_after_a_failed_reload();

private:
    // Built from the environment's user, not from the id that TokenManager holds at the moment. A
    // test that changes the latter still addresses the signed-in user's paths here.
    QString user_path(const QString &tail) const
    {
        return QStringLiteral("/fund_ledger/user/%1/%2").arg(env->user.id).arg(tail);
    }
    void fill_funds();
    // Answers the yield trend with `trend` and waits for the page to take it.
    void load_trend(const json &trend);
    // Refreshes and waits until the page has taken the answer that ends with `done_text`.
    void refresh_until(const QString &done_text);

    // Declared before the page, so that the page goes first even without cleanup(): members are
    // destroyed in reverse order.
    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<AccountSummaryWidget> page;
};

void TestAccountSummaryWidget::init()
{
    // The environment comes first because it begins the session and sets the token and user id
    // that the page's requests depend on. The page is left hidden; a test that expects failure
    // boxes or looks at what is on screen shows it itself.
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    page = std::make_unique<AccountSummaryWidget>();
    page->resize(1100, 700);
}

void TestAccountSummaryWidget::cleanup()
{
    // The page must go while the service and the session it works with still exist.
    page.reset();
    env.reset();
}

void TestAccountSummaryWidget::summary_item_colours()
{
    SummaryItemWidget item(QStringLiteral("总收益"), QStringLiteral("¥0.00"));
    QCOMPARE(item.value_label->styleSheet(), SummaryItemWidget::neutral_style);
    item.set_value(QStringLiteral("¥1.00"), true);
    QCOMPARE(item.value_label->styleSheet(), SummaryItemWidget::gain_style);
    // Without a flag the colour turns neutral, yet the sign stored before is kept, so colour and
    // `is_positive` may disagree after such a call.
    item.set_value(QStringLiteral("¥2.00"));
    QCOMPARE(item.value_label->styleSheet(), SummaryItemWidget::neutral_style);
    QVERIFY(item.is_positive); // no flag leaves the last one
    item.set_value(QStringLiteral("¥-2.00"), false);
    QCOMPARE(item.value_label->styleSheet(), SummaryItemWidget::loss_style);
    QCOMPARE(item.value_label->text(), QStringLiteral("¥-2.00"));
}

// A ledger's card as the statistics reply fills it: a figure that cannot be read or was sent as a
// no-value text reads "--" uncoloured (white); a missing one reads 0.
void TestAccountSummaryWidget::summary_card_colours_and_plain_name_data()
{
    QTest::addColumn<QByteArray>("ledger");
    QTest::addColumn<QStringList>("texts"); // market value, profit, last day, rising, falling
    QTest::addColumn<QStringList>("colours");
    // The colour follows the sent value and not the rounded text: a last-day profit of -0.001
    // reads "¥-0.00", keeps its minus and is green.
    QTest::newRow("numbers") << QByteArray(
                                    R"({"ledger_name":"<b>家庭</b>","market_value":1234567.891,)"
                                    R"("total_profit":-0.01,"profit_rate":0.5,"yesterday_profit":-0.001,)"
                                    R"("yesterday_profit_rate":2,"positive_funds":0,"negative_funds":3})")
                             << QStringList{"¥1234567.89", "¥-0.01 (0.50%)", "¥-0.00 (2.00%)", "0", "3"}
                             << QStringList{"#ffff00", "#4caf50", "#4caf50"};
    // A card sent with a name alone shows zeros, and zero takes the gain colour, so both profit
    // lines are red rather than white.
    QTest::newRow("missing") << QByteArray(R"({"ledger_name":"<b>家庭</b>"})")
                             << QStringList{"¥0.00", "¥0.00 (0.00%)", "¥0.00 (0.00%)", "0", "0"}
                             << QStringList{"#ffff00", "#ff4444", "#ff4444"};
    // Amount and rate are judged apart: the last day has no amount but a rate of 1, which gives
    // "-- (1.00%)". The colour goes by the amount, so this line stays white.
    QTest::newRow("no-value texts")
        << QByteArray(R"({"ledger_name":"<b>家庭</b>","market_value":"--","total_profit":"",)"
                      R"("profit_rate":"-","yesterday_profit":"--","yesterday_profit_rate":1})")
        << QStringList{"--", "-- (--)", "-- (1.00%)", "0", "0"}
        << QStringList{"#ffffff", "#ffffff", "#ffffff"};
    // The opposite mix to the row above: a profit of 5 with a rate of "abc" gives "¥5.00 (--)" in
    // red, because the amount can be read. The last-day rate is absent, not unreadable, and so
    // reads 0.00%.
    QTest::newRow("wrong kinds") << QByteArray(
                                        R"({"ledger_name":"<b>家庭</b>","market_value":{"v":1},)"
                                        R"("total_profit":5,"profit_rate":"abc","yesterday_profit":[1]})")
                                 << QStringList{"--", "¥5.00 (--)", "-- (0.00%)", "0", "0"}
                                 << QStringList{"#ffffff", "#ff4444", "#ffffff"};
    // Past 12 characters a figure takes exponent form, so the card keeps its width.
    QTest::newRow("huge figures")
        << QByteArray(R"({"ledger_name":"<b>家庭</b>","market_value":1e20,"total_profit":-2.5e18,)"
                      R"("profit_rate":1e300,"yesterday_profit":123456789.5,)"
                      R"("yesterday_profit_rate":-1234567890})")
        << QStringList{"¥1.00e+20", "¥-2.50e+18 (1.00e+300%)", "¥123456789.50 (-1.23e+09%)", "0", "0"}
        << QStringList{"#ffff00", "#4caf50", "#ff4444"};
}

void TestAccountSummaryWidget::summary_card_colours_and_plain_name()
{
    QFETCH(QByteArray, ledger);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, colours);
    // Only the statistics path gets a prepared reply; the other two calls of the refresh are
    // answered from the service's stored state.
    env->service->set_reply(user_path(QStringLiteral("ledger/statistics")), 200,
                            envelope(json{{"ledgers", json::array({json::parse(ledger.toStdString())})}}));
    refresh_until(QStringLiteral("查询汇总统计信息完成."));
    QCOMPARE(page->grid_layout->count(), 1);
    auto *card = qobject_cast<SummaryCard *>(page->grid_layout->itemAt(0)->widget());
    QVERIFY(card);
    // The name comes from the user. Plain text keeps a name such as "<b>家庭</b>" from being drawn
    // as markup, so it must appear with its tags.
    QCOMPARE(card->name_label->textFormat(), Qt::PlainText);
    QCOMPARE(card->name_label->text(), QStringLiteral("<b>家庭</b>"));
    QCOMPARE((QStringList{card->market_value_label->text(), card->profit_label->text(),
                          card->yesterday_label->text(), card->positive_label->text(),
                          card->negative_label->text()}),
             texts);
    // The two fund counts take no part in the colouring. The card's style sheets hold more than
    // the colour, so the check looks for the colour within them.
    const QList<QLabel *> coloured{card->market_value_label, card->profit_label, card->yesterday_label};
    for (int i = 0; i < coloured.size(); ++i)
        QVERIFY2(coloured[i]->styleSheet().contains(colours[i]), qPrintable(coloured[i]->styleSheet()));
    // Figures that cannot be read show on the card itself and bring no box.
    QCOMPARE(env->boxes.count(), 0);
}

// Building the page must cost no request: data is asked for in refresh() alone, and there only
// with a user id. The test checks the bare page first, then a refresh with the id taken away.
void TestAccountSummaryWidget::construction_sends_nothing()
{
    QCOMPARE(page->tab_widget->count(), 4);
    QCOMPARE(page->tab_widget->tabText(3), QStringLiteral("资产地图"));
    // Nothing read yet: no figure, uncoloured.
    for (QLabel *label : {page->market_value_value, page->profit_value, page->profit_rate_value,
                          page->yesterday_profit_value, page->yesterday_profit_rate_value}) {
        QCOMPARE(label->text(), QStringLiteral("--"));
        QCOMPARE(label->styleSheet(), WHITE);
    }
    QVERIFY(!page->date_axis->labelsVisible()); // no date to tell: no "1970-01-01"
    QCOMPARE(env->service->requests().size(), 0);
    page->search_edit->setText(QStringLiteral("01")); // filtering an empty tree is harmless
    // Nobody signed in: nothing is asked.
    TokenManager::instance().set_user_id(QVariant());
    // The id stays unset for the rest of this test; the next init() builds an environment that
    // sets its own.
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    // Not even the "开始查询" lines may appear: the refresh has to stop before it announces a load, or
    // the status bar would tell of a query that never ends.
    QCOMPARE(status.count(), 0);
    QCOMPARE(env->service->requests().size(), 0);
}

void TestAccountSummaryWidget::statistics_header_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("styles");
    // Zero counts as a gain and is red. A rate of -0.004 rounds to "-0.00%" but stays green, since
    // the sign is taken from the value before rounding.
    QTest::newRow("zero and tiny loss")
        << QByteArray(R"({"summary":{"total_market_value":10,"total_profit":0,"total_profit_rate":-0.004,)"
                      R"("total_yesterday_profit":-0.01,"total_yesterday_profit_rate":1.5}})")
        << QStringList{"¥10.00", "¥0.00", "-0.00%", "¥-0.01", "1.50%"}
        << QStringList{WHITE, RED, GREEN, GREEN, RED};
    // An empty data object is a valid reply, so the tiles read zero and not "--", which is kept
    // for figures that were not read.
    QTest::newRow("missing summary") << QByteArray(R"({})")
                                     << QStringList{"¥0.00", "¥0.00", "0.00%", "¥0.00", "0.00%"}
                                     << QStringList{WHITE, RED, RED, RED, RED};
    // A number sent as text is accepted: "12.5" reads ¥12.50. Null and absent differ here: the
    // null rate reads "--" in white, while the absent last-day rate reads 0.00% in red.
    QTest::newRow("text and null") << QByteArray(
                                          R"({"summary":{"total_profit":"12.5","total_profit_rate":null}})")
                                   << QStringList{"¥0.00", "¥12.50", "--", "¥0.00", "0.00%"}
                                   << QStringList{WHITE, RED, WHITE, RED, RED};
    // The limit on length shows here: 123456789.50 has 12 characters and stays as it is, while
    // -1.5e15 would be longer and takes exponent form. The tiny -1e-300 rounds to "-0.00%" and is
    // still green.
    QTest::newRow("huge figures")
        << QByteArray(
               R"({"summary":{"total_market_value":1e20,"total_profit":-1.5e15,"total_profit_rate":1e300,)"
               R"("total_yesterday_profit":123456789.5,"total_yesterday_profit_rate":-1e-300}})")
        << QStringList{"¥1.00e+20", "¥-1.50e+15", "1.00e+300%", "¥123456789.50", "-0.00%"}
        << QStringList{WHITE, GREEN, RED, RED, GREEN};
}

void TestAccountSummaryWidget::statistics_header()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, styles);
    env->service->set_reply(user_path(QStringLiteral("ledger/statistics")), 200,
                            envelope(json::parse(data.toStdString())));
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    // A refresh runs three loads, and each puts a line on the status bar when it starts and
    // another when it ends: six lines mean that all three have been answered.
    QTRY_VERIFY(status.count() >= 6);
    // Gives work that is still queued a turn before the labels are read.
    QCoreApplication::processEvents();
    const QList<QLabel *> labels = {page->market_value_value, page->profit_value, page->profit_rate_value,
                                    page->yesterday_profit_value, page->yesterday_profit_rate_value};
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i]->text(), texts[i]);
        QCOMPARE(labels[i]->styleSheet(), styles[i]);
    }
    // The three start lines come before any end line, in the order in which refresh() sends the
    // calls; a load put in another place breaks these positions.
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("开始查询汇总统计信息..."));
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("开始查询用户各个账本所有基金数据..."));
    QCOMPARE(status.at(2).at(0).toString(), QStringLiteral("开始查询汇总收益走势数据..."));
}

// A statistics reply that fails or cannot be read leaves no figure: on a fresh open the tiles read
// "--", uncoloured, as before any reply; after figures were shown, the reload that fails takes them
// and the ledger cards away instead of keeping what may no longer hold.
void TestAccountSummaryWidget::statistics_not_read_data()
{
    QTest::addColumn<bool>("reload");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("fresh open, failed") << false << 500 << QByteArray("{}");
    QTest::newRow("fresh open, not json") << false << 200 << QByteArray("{");
    // Parses as JSON and carries code 200, yet its data is a text where an object is needed. It
    // must end like a failed request and not be taken for an empty summary full of zeros.
    QTest::newRow("fresh open, data a text") << false << 200 << envelope("statistics");
    QTest::newRow("reload, failed") << true << 500 << QByteArray("{}");
    QTest::newRow("reload, data a text") << true << 200 << envelope("statistics");
}

void TestAccountSummaryWidget::statistics_not_read()
{
    page->show(); // the page on screen: its failures come as boxes
    QFETCH(bool, reload);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QList<QLabel *> labels = {page->market_value_value, page->profit_value, page->profit_rate_value,
                                    page->yesterday_profit_value, page->yesterday_profit_rate_value};
    // The first load runs against a stored holding, so that there are real figures and a card to
    // be taken away. Without this step the "--" below would prove nothing about a reload.
    if (reload) {
        env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
        refresh_until(QStringLiteral("查询汇总统计信息完成."));
        QCOMPARE(page->grid_layout->count(), 1);
        QVERIFY(page->market_value_value->text() != QStringLiteral("--"));
        QCOMPARE(env->boxes.count(), 0);
    }
    env->service->set_reply(user_path(QStringLiteral("ledger/statistics")), status, body);
    // Set up after the good first load, whose "完成" line would otherwise be found by the check that
    // no such line was said.
    QSignalSpy said(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    QTRY_COMPARE(env->boxes.count(), 1);
    // A failed load is never said to be done: the status line says the failure.
    QVERIFY(!said.contains(QVariantList{QStringLiteral("查询汇总统计信息完成.")}));
    // The status line and the box carry the same text for these failures; other calls of the page
    // may word the two differently.
    QVERIFY(said.contains(QVariantList{env->boxes.texts().first()}));
    for (QLabel *label : labels) {
        QCOMPARE(label->text(), QStringLiteral("--"));
        QCOMPARE(label->styleSheet(), WHITE);
    }
    // The cards come from the same reply as the tiles, so they have to vanish with them.
    QCOMPARE(page->grid_layout->count(), 0);
}

// The totals say that they are on their way until their own load ends, whichever of the summary's
// loads ends first; that load hung past its limit is told over them (one box, the page being in
// view), and a click there reads them again.
void TestAccountSummaryWidget::totals_tell_their_own_load()
{
    page->show();
    // Signs are found by visibility and position on screen, which are dependable once the window
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // Long enough for the other two loads to end while the statistics hang, short enough for the
    // test to see the time-out.
    net::ServiceClient::set_default_timeout(4000);
    // The default is shared by the whole process. The guard puts it back even when a failed check
    // returns early, so that later tests do not run with the short limit.
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    const QString statistics = user_path(QStringLiteral("ledger/statistics"));
    ServiceFault hung;
    hung.no_answer = true;
    env->service->set_fault(statistics, hung);
    const QString statistics_done = QStringLiteral("查询汇总统计信息完成.");
    const QString funds_done = QStringLiteral("查询用户各个账本所有基金数据完成.");
    // What the totals say as the list's load ends, and whether their own had ended by then.
    QString said_at_list_end;
    bool statistics_ended = false;
    // Looks at the sign in the very moment the list's load ends, which a later poll could miss.
    // The "|" makes the text non-empty even when no sign is up, so the wait below ends either way
    // and the comparison then tells the two cases apart.
    connect(page.get(), &BasicWidget::status_bar_text_changed, this, [&](const QString &text) {
        statistics_ended = statistics_ended || text == statistics_done;
        if (text == funds_done)
            said_at_list_end = said_over(page->market_value_value) + QStringLiteral("|");
    });
    page->refresh();
    // The sign must be up as soon as refresh() returns, with no turn of the event loop in between.
    QCOMPARE(said_over(page->market_value_value), QStringLiteral("载入中…"));
    QTRY_VERIFY(!said_at_list_end.isEmpty());
    // Proves the order the test relies on: the list ended first, with the statistics still on
    // their way.
    QVERIFY(!statistics_ended);
    QCOMPARE(said_at_list_end, QStringLiteral("载入中…|"));

    // The wait is well above the 4 seconds after which the hung call gives up.
    QTRY_VERIFY_WITH_TIMEOUT(said_over(page->market_value_value).contains(QStringLiteral("载入失败")), 15000);
    QCOMPARE(page->market_value_value->text(), QStringLiteral("--"));
    QTRY_COMPARE(env->boxes.count(), 1);
    QVERIFY2(said_over(page->market_value_value).contains(env->boxes.texts().first()),
             qPrintable(said_over(page->market_value_value)));
    QLabel *failure = sign_over(page->market_value_value);
    // Read whole: its lines fit over the totals.
    QVERIFY2(
        failure->heightForWidth(failure->width()) <= failure->height(),
        qPrintable(
            QStringLiteral("%1 < %2").arg(failure->height()).arg(failure->heightForWidth(failure->width()))));
    // The service has to answer again before the click, as the click sends the request at once and
    // would otherwise run into the same fault.
    env->service->clear_fault(statistics);
    QTest::mouseClick(failure, Qt::LeftButton, {}, failure->rect().center());
    QTRY_VERIFY(page->market_value_value->text() != QStringLiteral("--"));
    QTRY_VERIFY(said_over(page->market_value_value).isEmpty());
    // The count is still that of the one time-out: the reload by click added no box.
    QCOMPARE(env->boxes.count(), 1);
}

void TestAccountSummaryWidget::refresh_until(const QString &done_text)
{
    // The spy has to exist before refresh() is called, so that no line is missed. The wait covers
    // one load only; the other two may still be under way on return. A time-out is recorded as a
    // failure but returns from this helper alone, so the caller goes on.
    QSignalSpy status(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    QTRY_VERIFY(status.contains(QVariantList{done_text}));
}

void TestAccountSummaryWidget::load_trend(const json &trend)
{
    // The prepared reply stays in force after this call, so a later refresh gets the same trend
    // until another is set.
    env->service->set_reply(user_path(QStringLiteral("yield-trend")), 200,
                            envelope(json{{"profit_trend", trend}}));
    refresh_until(QStringLiteral("查询汇总收益走势数据完成."));
}

void TestAccountSummaryWidget::ledger_cards_two_per_row_replaced_whole()
{
    auto ledgers = [](int count) {
        // The cards are built by hand and given straight to the page, so this test depends on
        // neither a reply nor the event loop.
        QList<services::LedgerCard> list;
        for (int i = 0; i < count; ++i) {
            services::LedgerCard card;
            card.ledger_name = QStringLiteral("账本%1").arg(i);
            card.market_value.present = true;
            card.market_value.number = i;
            list.append(card);
        }
        return list;
    };
    page->update_ledger_cards(ledgers(3));
    page->update_ledger_cards(ledgers(3)); // twice in one pass: no stacking
    // No event runs between the two calls, so the old cards must leave the layout at once. If they
    // left it only when deleted later, six would be counted here.
    QCOMPARE(page->grid_layout->count(), 3);
    int row = 0, column = 0, span = 0;
    // The third card, index 2, starts the second row: 2 / 2 = 1 for the row and 2 % 2 = 0 for the
    // column. The spans are not of interest and share one variable.
    page->grid_layout->getItemPosition(2, &row, &column, &span, &span);
    QCOMPARE(row, 1);
    QCOMPARE(column, 0);
    auto *card = qobject_cast<SummaryCard *>(page->grid_layout->itemAtPosition(0, 1)->widget());
    QVERIFY(card);
    QCOMPARE(card->name_label->text(), QStringLiteral("账本1"));
    QCOMPARE(card->minimumHeight(), 150);
    // An empty list is a valid state and must clear the grid, not be skipped as "nothing to do".
    page->update_ledger_cards({});
    QCOMPARE(page->grid_layout->count(), 0);
}

void TestAccountSummaryWidget::trend_ranges_data()
{
    QTest::addColumn<QByteArray>("trend");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("points");
    // One point has no spread, so the axis takes 0.1 on both sides of 2.5, giving 2.4 to 2.6, and
    // the dates take a day on both sides.
    QTest::newRow("single") << QByteArray(R"([{"date":"2024-03-15","profit_rate":2.5}])") << 2.4 << 2.6
                            << QDate(2024, 3, 14) << QDate(2024, 3, 16) << 1;
    // The spread from 1.0 to 3.0 is widened by a tenth at each end: 0.2, hence 0.8 to 3.2. The
    // rate sent as the text "2.0" counts as a point. The entry without a date is left out, or its
    // rate of 9 would stretch the axis. The dates from 1 to 5 March gain a day each way, which
    // reaches 29 February in this leap year.
    QTest::newRow("spread, out of order, no date")
        << QByteArray(R"([{"date":"2024-03-02","profit_rate":1.0},{"date":"2024-03-01","profit_rate":3.0},)"
                      R"({"date":"2024-03-05","profit_rate":"2.0"},{"profit_rate":9}])")
        << 0.8 << 3.2 << QDate(2024, 2, 29) << QDate(2024, 3, 6) << 3;
    // Equal rates take the fixed margin of 0.1 as a single point does, also below zero: -1.5 gives
    // -1.6 to -1.4.
    QTest::newRow("flat negative, missing rate")
        << QByteArray(
               R"([{"date":"2024-01-01","profit_rate":-1.5},{"date":"2024-01-02","profit_rate":-1.5}])")
        << -1.6 << -1.4 << QDate(2023, 12, 31) << QDate(2024, 1, 3) << 2;
}

void TestAccountSummaryWidget::trend_ranges()
{
    QFETCH(QByteArray, trend);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, points);
    load_trend(json::parse(trend.toStdString()));
    QCOMPARE(page->line_series->count(), points);
    QVERIFY(page->date_axis->labelsVisible());
    // Compared with a tolerance, since sums such as 1.0 - 0.2 are not exact in binary.
    QVERIFY(qAbs(page->value_axis->min() - low) < 1e-9);
    QVERIFY(qAbs(page->value_axis->max() - high) < 1e-9);
    // The date range runs from midnight to midnight in local time, so the page must build its axis
    // limits in local time too.
    QCOMPARE(page->date_axis->min(), QDateTime(first, QTime(0, 0)));
    QCOMPARE(page->date_axis->max(), QDateTime(last, QTime(0, 0)));
    // An empty reply clears the line and its date labels, and keeps the ranges.
    load_trend(json::array());
    QCOMPARE(page->line_series->count(), 0);
    QVERIFY(!page->date_axis->labelsVisible());
    // Keeping the old range leaves the empty chart with a valid axis.
    QVERIFY(qAbs(page->value_axis->min() - low) < 1e-9);
}

// Every point at one large profit rate: the axis keeps a range around it (a share of the value, as
// the band of ±0.1 vanishes in rounding) and the chart is drawn while its axes animate.
void TestAccountSummaryWidget::flat_large_rates_drawn_data()
{
    // Kept as raw JSON, so that one column can hold both a number and a quoted text, and so that
    // the value goes through the parser as a reply does.
    QTest::addColumn<QByteArray>("rate"); // as the service sends it
    QTest::addColumn<double>("value");
    // Near 3e15 neighbouring doubles are 0.5 apart, so adding 0.1 gives the same number back and
    // the axis would have no height.
    QTest::newRow("3e15") << QByteArray("3e15") << 3e15;
    QTest::newRow("1e20") << QByteArray("1e20") << 1e20;
    QTest::newRow("1e308") << QByteArray("1e308") << 1e308;
    QTest::newRow("-1e308") << QByteArray("-1e308") << -1e308;
    // Nothing finite lies above this value, so a margin on the upper side would overflow to
    // infinity. The range has to end at the value itself, which the check below allows for this
    // case.
    QTest::newRow("largest") << QByteArray("1.7976931348623157e308") << 1.7976931348623157e308;
    QTest::newRow("text 1e20") << QByteArray("\"1e20\"") << 1e20;
}

void TestAccountSummaryWidget::flat_large_rates_drawn()
{
    QFETCH(QByteArray, rate);
    QFETCH(double, value);
    page->show();
    // The trend's own tab is brought to the front so that its chart is the one on screen while the
    // axes move.
    page->tab_widget->setCurrentWidget(page->profit_trend_tab);
    // First an ordinary trend, so that the large one animates the axes from it.
    load_trend(
        json::parse(R"([{"date":"2024-03-01","profit_rate":1.0},{"date":"2024-03-02","profit_rate":2.0}])"));
    // In the midst of its animation, so that the next trend animates from there.
    QTRY_VERIFY(chart_animating(page->trend_chart));
    // Three days with the same rate, which leaves the value axis no spread of its own to work
    // from.
    json trend = json::array();
    for (const char *day : {"2024-03-01", "2024-03-02", "2024-03-03"})
        trend.push_back(json{{"date", day}, {"profit_rate", json::parse(rate.toStdString())}});
    load_trend(trend);
    QCOMPARE(page->line_series->count(), 3);
    const double low = page->value_axis->min();
    const double high = page->value_axis->max();
    // Strictly around the value, but where the largest double bounds the range.
    const bool edge = std::abs(value) == std::numeric_limits<double>::max();
    // An infinite or reversed range could not be drawn, so finiteness and order are checked along
    // with the value's place in the range.
    QVERIFY2(std::isfinite(low) && std::isfinite(high) && low < high && low <= value && value <= high &&
                 (edge || (low < value && value < high)),
             qPrintable(QStringLiteral("%1 .. %2").arg(low).arg(high)));
    // A margin of one hundredth on each side makes the width 0.02 of the value, and the extra
    // 0.001 leaves room for rounding. For 1e20 the range may be at most 2.1e18 wide, so the flat
    // line is not lost in a huge scale.
    QVERIFY(high - low <= std::abs(value) * 0.021);
    // The axis animation runs, and runs to its end.
    QTRY_VERIFY(chart_animating(page->trend_chart));
    // The animation must also come to an end; with steps between such large numbers it could run
    // into values that are not finite.
    QTRY_VERIFY_WITH_TIMEOUT(chart_animations_ended(page->trend_chart), 15000);
    QVERIFY(!page->grab().isNull());
    QCOMPARE(env->boxes.count(), 0);
}

void TestAccountSummaryWidget::bad_trend_entries_give_one_box()
{
    page->show(); // the page on screen: its failures come as boxes
    // Builds 502 entries: 500 with slashes in the date, one with a good date but the rate "abc",
    // and one that can be used.
    json trend = json::array();
    for (int i = 0; i < 500; ++i)
        trend.push_back(json{{"date", "2024/01/" + std::to_string(i % 28 + 1)}, {"profit_rate", 1}});
    trend.push_back(json{{"date", "2024-01-05"}, {"profit_rate", "abc"}});
    trend.push_back(json{{"date", "2024-01-06"}, {"profit_rate", 1.0}});
    env->service->set_reply(user_path(QStringLiteral("yield-trend")), 200,
                            envelope(json{{"profit_trend", trend}}));
    page->refresh();
    // The single good entry is still drawn: bad ones are skipped one by one and do not spoil the
    // reply.
    QTRY_COMPARE(page->line_series->count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(env->boxes.count(), 1);
    // 500 bad dates and one bad rate make 501. The text speaks of dates, but its count includes
    // the entry whose rate cannot be read.
    QCOMPARE(env->boxes.texts().first(), QStringLiteral("解析日期失败: 501 条记录被跳过"));
}

void TestAccountSummaryWidget::fill_funds()
{
    // The first ledger mixes two ordinary holdings with one worth 0 and a null in the list. The
    // second has no name and no holdings. The third sends some of its numbers as texts. Tests that
    // count rows, codes or ledgers depend on this make-up.
    env->service->set_reply(
        user_path(QStringLiteral("ledgers-with-holdings")), 200,
        envelope(json::array({json{{"ledger_name", "家庭"},
                                   {"holdings", json::array({holding("000123", "Alpha成长", 10),
                                                             holding("000456", "beta价值", 5),
                                                             holding("000789", "零值", 0), nullptr})}},
                              json{{"holdings", json::array()}},
                              json{{"ledger_name", "个人"},
                                   {"holdings", json::array({json{{"fund_code", "110011"},
                                                                  {"fund_abbr", "丙"},
                                                                  {"market_value", "3"},
                                                                  {"total_profit", -0.01},
                                                                  {"profit_rate", 5},
                                                                  {"yesterday_profit", "-1.5"},
                                                                  {"total_shares", 1000},
                                                                  {"latest_net_value", 1.23456}}})}}})));
    refresh_until(QStringLiteral("查询用户各个账本所有基金数据完成."));
}

void TestAccountSummaryWidget::funds_tree_and_map()
{
    fill_funds();
    QTreeWidget *tree = page->funds_table;
    QCOMPARE(tree->columnCount(), 12);
    QCOMPARE(tree->topLevelItemCount(), 3);
    // Four entries were sent: the one with a market value of 0 and the null get no row.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("未知账本"));
    QCOMPARE(tree->topLevelItem(1)->childCount(), 0);
    const QTreeWidgetItem *fund = tree->topLevelItem(2)->child(0);
    QCOMPARE(fund->text(3), QStringLiteral("¥3.00"));
    QCOMPARE(fund->text(5), QStringLiteral("1000.00"));
    QCOMPARE(fund->text(6), QStringLiteral("¥-0.01"));
    // The profit of -0.01 and the rate of 5 disagree in sign on purpose: the rate in column 7 must
    // take the loss colour of the amount beside it, not a colour of its own.
    QCOMPARE(fund->data(7, Qt::ForegroundRole).value<QBrush>().color(), ledger_view::loss);
    QCOMPARE(fund->text(8), QStringLiteral("¥-1.50"));
    // Net values are rounded to four decimals, 1.23456 to 1.2346, while amounts and shares take
    // two.
    QCOMPARE(fund->text(10), QStringLiteral("1.2346"));
    // The code is kept as item data too, apart from the text shown in the column.
    QCOMPARE(fund->data(0, Qt::UserRole).toString(), QStringLiteral("110011"));
    QVERIFY(!tree->topLevelItem(0)->data(0, Qt::UserRole).isValid()); // a ledger row carries no fund
    // The flat list holds the funds of the ledgers together, two from the first and one from the
    // third, and gives each fund the name of its ledger.
    QCOMPARE(page->all_funds.size(), 3);
    QCOMPARE(page->all_funds.at(2).ledger_name, QStringLiteral("个人"));
    QCOMPARE(page->all_funds.at(2).yesterday_profit, -1.5);
    // Only holdings with a value reach the asset map.
    QCOMPARE(page->asset_map_holdings.size(), 3);
    for (const services::LedgerHolding &h : page->asset_map_holdings)
        QVERIFY(h.market_value.or_zero() > 0);
}

void TestAccountSummaryWidget::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("visible"); // visible fund codes
    QTest::addColumn<int>("ledger_rows");     // visible ledger rows
    // "01" lies inside 000123 and 110011 but not inside 000456. One fund is left in each of two
    // ledgers, and the empty ledger is hidden: two ledger rows.
    QTest::newRow("substring of code") << "01" << QStringList{"000123", "110011"} << 2;
    QTest::newRow("capitals") << "ALPHA" << QStringList{"000123"} << 1;
    QTest::newRow("small letters in name") << "Beta" << QStringList{"000456"} << 1;
    QTest::newRow("nothing") << "zzz" << QStringList{} << 0;
    // Without a search text the empty ledger shows as well, so three ledger rows are counted
    // although only two of them hold funds.
    QTest::newRow("cleared") << "" << QStringList{"000123", "000456", "110011"} << 3;
}

void TestAccountSummaryWidget::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, visible);
    QFETCH(int, ledger_rows);
    fill_funds();
    // A line edit signals only a changed text. The "cleared" row sets an empty text, which equals
    // the initial one, so without this step its filter would not run at all.
    page->search_edit->setText(QStringLiteral("x"));
    page->search_edit->setText(text);
    QStringList shown;
    int ledgers_shown = 0;
    for (int i = 0; i < page->funds_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *ledger = page->funds_table->topLevelItem(i);
        ledgers_shown += ledger->isHidden() ? 0 : 1;
        for (int j = 0; j < ledger->childCount(); ++j) {
            // Hidden funds are told by their own flag, so a fund has to be hidden itself and not
            // merely lie under a hidden ledger.
            if (!ledger->child(j)->isHidden())
                shown << ledger->child(j)->text(0);
        }
    }
    QCOMPARE(shown, visible);
    QCOMPARE(ledgers_shown, ledger_rows);
    // A refill keeps the search text in force.
    fill_funds();
    // Ledger rows are counted again because a refill builds new items, which start out visible
    // until the filter is applied to them.
    int after = 0;
    for (int i = 0; i < page->funds_table->topLevelItemCount(); ++i)
        after += page->funds_table->topLevelItem(i)->isHidden() ? 0 : 1;
    QCOMPARE(after, ledger_rows);
}

void TestAccountSummaryWidget::failure_texts_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // the box's whole text
    QTest::addColumn<QString>("said");     // in place and on the status line: with the reason
    const QString funds_failed = QStringLiteral("查询所有账本基金列表失败。");
    QTest::newRow("statistics 404") << "ledger/statistics" << 404 << QByteArray("{}")
                                    << "统计请求失败: 请求的内容不存在（HTTP 404）"
                                    << "统计请求失败: 请求的内容不存在（HTTP 404）";
    // An empty success status is still a failure, as there is no body to read. The box closes with
    // a bare full stop, while the page and the status line give the status as the reason.
    QTest::newRow("statistics 204") << "ledger/statistics" << 204 << QByteArray() << "统计请求失败."
                                    << "统计请求失败: 服务返回了意外的状态（HTTP 204）";
    QTest::newRow("statistics not json")
        << "ledger/statistics" << 200 << QByteArray("{") << "解析汇总统计信息失败: 返回内容不是有效的 JSON"
        << "解析汇总统计信息失败: 返回内容不是有效的 JSON";
    // The transport succeeds and the envelope carries the error: the code decides, and the
    // service's message is quoted.
    QTest::newRow("statistics code 401")
        << "ledger/statistics" << 200 << QByteArray(R"({"code":401,"message":"未登录"})")
        << "请求汇总统计信息返回错误: 未登录"
        << "请求汇总统计信息返回错误: 未登录";
    QTest::newRow("funds 500") << "ledgers-with-holdings" << 500 << QByteArray("{}") << funds_failed
                               << "查询所有账本基金列表失败: 服务器内部错误（HTTP 500）";
    // The body's own words are not shown: both texts are the same as for the plain 500 above.
    QTest::newRow("funds 500, the service's words")
        << "ledgers-with-holdings" << 500 << QByteArray(R"({"error":"服务维护中"})") << funds_failed
        << "查询所有账本基金列表失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("funds 204") << "ledgers-with-holdings" << 204 << QByteArray()
                               << "查询所有账本基金列表失败."
                               << "查询所有账本基金列表失败: 服务返回了意外的状态（HTTP 204）";
    // Without a message in the envelope the text falls back to "未知错误".
    QTest::newRow("funds code 500") << "ledgers-with-holdings" << 200 << QByteArray(R"({"code":500})")
                                    << "请求汇总账本基金数据返回错误: 未知错误"
                                    << "请求汇总账本基金数据返回错误: 未知错误";
    QTest::newRow("trend 404") << "yield-trend" << 404 << QByteArray("{}")
                               << "请求汇总收益走势失败: 请求的内容不存在（HTTP 404）"
                               << "请求汇总收益走势失败: 请求的内容不存在（HTTP 404）";
    QTest::newRow("trend not json") << "yield-trend" << 200 << QByteArray("[")
                                    << "解析汇总收益走势数据失败: 返回内容不是有效的 JSON"
                                    << "解析汇总收益走势数据失败: 返回内容不是有效的 JSON";
    QTest::newRow("trend code 500") << "yield-trend" << 200 << QByteArray(R"({"code":500})")
                                    << "响应收益走势数据返回错误: 未知错误"
                                    << "响应收益走势数据返回错误: 未知错误";
}

void TestAccountSummaryWidget::failure_texts()
{
    page->show(); // the page on screen: its failures come as boxes
    QFETCH(QString, tail);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, said);
    // A good load comes first, so that the tree has rows that a later failure could wrongly
    // remove.
    fill_funds();
    env->service->set_reply(user_path(tail), status, body);
    QSignalSpy status_spy(page.get(), &BasicWidget::status_bar_text_changed);
    page->refresh();
    // The other two calls succeed, so the one failing call accounts for the single box.
    QTRY_COMPARE(env->boxes.count(), 1);
    QTRY_VERIFY(status_spy.count() >= 7);
    QCOMPARE(env->boxes.texts().first(), expected);
    QVERIFY(status_spy.contains(QVariantList{said}));
    // In place over the view the call fills: the heading, the failure with its reason, the click.
    QWidget *view = tail == QStringLiteral("ledger/statistics") ? page->totals_view
                    : tail == QStringLiteral("yield-trend") ? static_cast<QWidget *>(page->trend_chart_view)
                                                            : page->funds_table;
    // Looks over the view that belongs to the failed call; a notice over one of the other views
    // would not satisfy this.
    const ViewNotice *notice = ViewNotice::shown_on(view);
    QVERIFY(notice);
    QCOMPARE(notice->text(), ViewNotice::reload_failed_text() + QLatin1Char('\n') + said +
                                 QStringLiteral("\n(点击此处重新载入)"));
    // The tree keeps its three ledgers under the notice, unlike the totals and cards, which are
    // emptied when the statistics fail.
    if (tail == QStringLiteral("ledgers-with-holdings"))
        QCOMPARE(page->funds_table->topLevelItemCount(), 3); // a failure changes nothing
}

// Every fund of every ledger is listed, whatever its values: one of the wrong kind reads "--" (a
// market value that cannot be read keeps its row off the asset map, any other such value does
// not), one status line counts such rows; a code that is no text of six digits reads "--"; no box.
void TestAccountSummaryWidget::every_fund_shown_data()
{
    QTest::addColumn<QString>("fault"); // how the stand-in changes the ledger's second holding
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<int>("on_map");
    // An object in place of the market value costs the row its place on the map: of two holdings
    // one remains there. The row is still listed and is counted as unreadable.
    QTest::newRow("value an object") << "value"
                                     << "market_value" << QByteArray(R"({"value":3})") << 3 << "--" << 1 << 1;
    QTest::newRow("profit a text") << "value"
                                   << "total_profit" << QByteArray(R"("abc")") << 6 << "--" << 1 << 2;
    QTest::newRow("name a list") << "value"
                                 << "fund_abbr" << QByteArray(R"(["乙"])") << 1 << "--" << 1 << 2;
    // The text "2" is what is left of 000002 without its zeros. Showing it could point to a wrong
    // fund, so the column reads "--"; the holding still has a value and stays on the map.
    QTest::newRow("code without zeros") << "value"
                                        << "fund_code" << QByteArray(R"("2")") << 0 << "--" << 1 << 2;
    // Null in this reply reads as zero and is not counted as unreadable.
    QTest::newRow("day profit null") << "null"
                                     << "yesterday_profit" << QByteArray() << 8 << "¥0.00" << 0 << 2;
    // "--" is a regular way to say that there is no value: it is shown as such and does not add to
    // the count, unlike "abc".
    QTest::newRow("day profit no-value mark")
        << "value"
        << "yesterday_profit" << QByteArray(R"("--")") << 8 << "--" << 0 << 2;
    QTest::newRow("net value empty text")
        << "value"
        << "latest_net_value" << QByteArray(R"("")") << 10 << "--" << 0 << 2;
    QTest::newRow("no date") << "drop"
                             << "last_day_date" << QByteArray() << 11 << "--" << 0 << 2;
    // A missing amount reads ¥0.00, whereas the missing date in the row above reads "--", as a
    // date has no zero.
    QTest::newRow("no cost") << "drop"
                             << "total_cost" << QByteArray() << 4 << "¥0.00" << 0 << 2;
}

void TestAccountSummaryWidget::every_fund_shown()
{
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(int, unreadable);
    QFETCH(int, on_map);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    // The reply's rows: the ledger, then its two holdings.
    const QString funds = user_path(QStringLiteral("ledgers-with-holdings"));
    if (fault == QStringLiteral("value"))
        env->service->set_row_values(funds, {{key, value}}, 2);
    else if (fault == QStringLiteral("null"))
        env->service->set_null_keys(funds, {key}, 2);
    else
        env->service->set_dropped_keys(funds, {key}, 2);

    // The ledger page opens on the account summary.
    FundLedgerWidget ledger_page(nullptr);
    // This test goes through the whole ledger page, so the status lines seen are those that the
    // summary passes on to its window.
    ledger_page.resize(1400, 800);
    ledger_page.show();
    QSignalSpy status(&ledger_page, &BasicWidget::status_bar_text_changed);
    ledger_page.refresh();
    QTreeWidget *tree = ledger_page.account_summary_widget->funds_table;
    QTRY_COMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *ledger = tree->topLevelItem(0);
    // Both holdings must be listed before one of them is judged: a spoiled value may not cost a
    // row.
    QCOMPARE(ledger->childCount(), 2);
    QCOMPARE(ledger->child(1)->text(column), shown);
    // "--" keeps the tree's colour, and so does the rate beside an amount that reads "--".
    if (shown == QStringLiteral("--")) {
        QVERIFY(!ledger->child(1)->data(column, Qt::ForegroundRole).isValid());
        // Columns 6 and 8 are the two profit amounts, and the rate of each stands in the column to
        // its right.
        if (column == 6 || column == 8)
            QVERIFY(!ledger->child(1)->data(column + 1, Qt::ForegroundRole).isValid());
    }
    QCOMPARE(ledger_page.account_summary_widget->asset_map_holdings.size(), on_map);

    QStringList texts;
    for (const QList<QVariant> &arguments : std::as_const(status))
        texts << arguments.at(0).toString();
    // The done line is looked up first, because the count of unreadable rows must follow it
    // directly; lines of the other loads can stand anywhere before or after the two.
    const qsizetype answered = texts.indexOf(QStringLiteral("查询用户各个账本所有基金数据完成."));
    QVERIFY(answered >= 0);
    const QString line = QStringLiteral("1条记录含无法读取的数值");
    // value() gives an empty text past the end of the list, so a missing line fails the comparison
    // instead of stopping the program.
    if (unreadable)
        QCOMPARE(texts.value(answered + 1), line);
    else
        QVERIFY(!texts.contains(line));
    QCOMPARE(env->boxes.count(), 0);
}

// The asset map sizes its blocks by market value: holdings whose market values cannot be read get
// no block, but they are held, and the map says so rather than "暂无持仓数据".
void TestAccountSummaryWidget::asset_map_of_unreadable_values_data()
{
    QTest::addColumn<int>("held");       // holdings in the ledger
    QTest::addColumn<int>("unreadable"); // the reply's row whose market value is an object; -1: every
                                         // row, 0: none (row 1 is the ledger, its holdings follow)
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("notice");
    // With nothing held and nothing unreadable the map shows its general notice; this is the case
    // the other rows must not be confused with.
    QTest::newRow("none held") << 0 << 0 << 0 << "暂无持仓数据";
    QTest::newRow("every value unreadable") << 2 << -1 << 0 << "2条持仓的市值无法读取";
    // The notice appears beside blocks as well: the readable holding gets its block, and the text
    // tells that one more is held but not drawn.
    QTest::newRow("one of two unreadable") << 2 << 2 << 1 << "1条持仓的市值无法读取";
}

void TestAccountSummaryWidget::asset_map_of_unreadable_values()
{
    QFETCH(int, held);
    QFETCH(int, unreadable);
    QFETCH(int, blocks);
    QFETCH(QString, notice);
    for (int i = 0; i < held; ++i)
        env->add_holding(QStringLiteral("00000%1").arg(i + 1), QStringLiteral("基金%1").arg(i + 1), 100);
    // With 0 the reply is left as the service builds it.
    if (unreadable != 0)
        env->service->set_row_values(user_path(QStringLiteral("ledgers-with-holdings")),
                                     {{QStringLiteral("market_value"), QByteArray(R"({"value":3})")}},
                                     unreadable);
    FundLedgerWidget ledger_page(nullptr);
    ledger_page.resize(1400, 800);
    ledger_page.show();
    QSignalSpy status(&ledger_page, &BasicWidget::status_bar_text_changed);
    ledger_page.refresh();
    // Waits for the done line and not for rows, because the case without holdings would give no
    // row to wait for.
    QTRY_VERIFY(status.contains(QVariantList{QStringLiteral("查询用户各个账本所有基金数据完成.")}));
    auto *map = qobject_cast<AssetMapWidget *>(ledger_page.account_summary_widget->asset_map_widget);
    QVERIFY(map);
    // Blocks and notice are checked together, so that the map neither draws a block without a size
    // nor drops a holding silently.
    QCOMPARE(map->holdings.size(), blocks);
    QCOMPARE(map->notice(), notice);
}

void TestAccountSummaryWidget::refresh_against_stored_ledgers()
{
    page->show(); // the page on screen: its failures come as boxes
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    env->add_holding(QStringLiteral("000002"), QStringLiteral("乙"), 200);
    page->refresh();
    QTRY_COMPARE(page->funds_table->topLevelItemCount(), 1);
    QTRY_COMPARE(page->grid_layout->count(), 1);
    QTRY_VERIFY(page->line_series->count() > 500);
    QCOMPARE(page->funds_table->topLevelItem(0)->childCount(), 2);
    QVERIFY(page->market_value_value->text() != QStringLiteral("¥0.00"));
    // Pictures are saved only when the variable names a directory. They check nothing, and the
    // first tab is chosen again afterwards so that the rest of the test runs the same either way.
    if (!qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR")) {
        page->tab_widget->setCurrentIndex(1);
        save_shot(page.get(), QStringLiteral("account_all_funds"));
        page->tab_widget->setCurrentIndex(3);
        save_shot(page.get(), QStringLiteral("account_asset_map"));
        page->tab_widget->setCurrentIndex(0);
    }
    const ServiceRequest request =
        env->service->requests_to(user_path(QStringLiteral("ledger/statistics"))).first();
    // The token has to travel with the request, as it is what tells the service who is asking.
    QCOMPARE(request.bearer_token(), env->user.token);
    // A path naming another user is refused: the service goes by the token, and nothing changes.
    TokenManager::instance().set_user_id(env->user.id + 1);
    page->refresh();
    // Three boxes, one for each of the three calls, since each is refused on its own.
    QTRY_COMPARE(env->boxes.count(), 3);
    QVERIFY(env->boxes.texts().contains(QStringLiteral("请求汇总统计信息返回错误: 无权查看其他用户的账本")));
    // The refused reload leaves the rows that were loaded before in the tree.
    QCOMPARE(page->funds_table->topLevelItem(0)->childCount(), 2);
}

// A purchase on "持仓明细", then "账户汇总" while its funds fail to come (a 500, a reply cut half-way,
// no answer within the limit): its "资产地图" shows nothing of before the purchase, but the failure
// over it as over the "所有基金" tab of the same reply, with its reason, in the one box of that
// failure. Once the service answers again, a click there brings the map with the purchase.
void TestAccountSummaryWidget::asset_map_after_a_failed_reload_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("500") << "500"
                         << "服务器内部错误（HTTP 500）";
    QTest::newRow("cut") << "cut"
                         << "连接在完整应答前中断";
    QTest::newRow("hang") << "hang"
                          << "请求超时";
}

void TestAccountSummaryWidget::asset_map_after_a_failed_reload()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    page.reset(); // the summary of the ledger page is the one looked at
    // Set up before the limit is changed, so that no way out of the test leaves the short limit
    // behind.
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    // Bounds the "hang" row: the request gives up after 2 seconds, well within the 10 that are
    // waited for the notice below.
    net::ServiceClient::set_default_timeout(2000);
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 100);
    // Returns once the list and the summary's three loads are done, so the map has its first
    // content and no early request is left to meet the fault set later.
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    AccountSummaryWidget *summary = ledger_page->account_summary_widget;
    auto *map = qobject_cast<AssetMapWidget *>(summary->asset_map_widget);
    QVERIFY(map);
    // One block before the purchase: this is the old state that must not survive the failed
    // reload.
    QCOMPARE(map->holdings.size(), 1);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);

    const QString funds = user_path(QStringLiteral("ledgers-with-holdings"));
    // The fault is set after the good load and before the purchase, so the first request to meet
    // it is one that should bring the new holding.
    if (fault == QStringLiteral("500"))
        env->service->set_reply(funds, 500, QByteArray(R"({"code":500,"message":"boom"})"));
    else if (fault == QStringLiteral("cut"))
        env->service->set_cut_after_half_body(funds);
    else
        env->service->set_no_answer(funds);
    // Counted before the purchase. A higher count later shows that the list was asked for again,
    // whether at the purchase or on the way back to the summary.
    const int asked = env->service->request_count(funds);
    QVERIFY(buy_with_add_fund(holdings, QStringLiteral("000003"), 300));
    // The holdings page has its own path and is not hit by the fault, so it shows the purchase and
    // proves that the service stored it.
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 2);
    ledger_page->ledger_selector->ledger_combo->setCurrentIndex(0); // "账户汇总"
    summary->tab_widget->setCurrentWidget(summary->asset_map_tab);
    QTRY_VERIFY(env->service->request_count(funds) > asked);
    // The notice is looked up before its state is read, as there is none until the reload has
    // begun. Waiting for Failed keeps a notice of another state from ending the wait too early.
    QTRY_VERIFY_WITH_TIMEOUT(ViewNotice::shown_on(summary->funds_table) &&
                                 ViewNotice::shown_on(summary->funds_table)->state() ==
                                     ViewNotice::State::Failed,
                             10000);
    const ViewNotice *over_map = ViewNotice::shown_on(map);
    QVERIFY(over_map);
    // Both views are filled by one reply, so they must tell the same failure in the same words.
    QCOMPARE(over_map->text(), ViewNotice::shown_on(summary->funds_table)->text());
    QCOMPARE(over_map->text(), ViewNotice::reload_failed_text() +
                                   QStringLiteral("\n查询所有账本基金列表失败: ") + reason +
                                   QStringLiteral("\n(点击此处重新载入)"));
    // The blocks are gone from the map and from the list behind it; otherwise a redraw could bring
    // the old state back.
    QCOMPARE(map->holdings.size(), 0);
    QVERIFY(summary->asset_map_holdings.isEmpty());
    // Waits until nothing is under way, so that a second box arriving late would still be counted.
    QTRY_VERIFY(client_idle());
    // One failure, one box: that of the list (the page is in view, chosen by the user).
    QCOMPARE(env->boxes.texts(), QStringList{QStringLiteral("查询所有账本基金列表失败。")});

    env->service->clear_fault(funds);
    // shown_on() hands out a pointer to const, while a simulated click needs a widget that can be
    // changed.
    QTest::mouseClick(const_cast<ViewNotice *>(over_map), Qt::LeftButton, {}, over_map->rect().center());
    QTRY_COMPARE(map->holdings.size(), 2);
    // The notice goes with the successful reload, so it does not cover the new blocks.
    QVERIFY(!ViewNotice::shown_on(map));
    QStringList codes;
    for (const HoldingBlock &block : map->holdings)
        codes << block.fund_code;
    // The order of the blocks is not under test, so the codes are sorted before they are compared.
    codes.sort();
    QCOMPARE(codes, (QStringList{"000001", "000003"}));
}

// "查看基金档案" on a fund of the all-funds tree asks for the archive with the JSON Content-Type
// and without the user's token, as the holdings page does.
void TestAccountSummaryWidget::archive_request_headers()
{
    fill_funds();
    page->show();
    // The archive call gets a reply that names the same fund, so that the opener has something to
    // open.
    env->service->set_reply(QStringLiteral("/fund/fund_overview"), 200,
                            envelope(json::array({json{{"基金代码", "110011"}, {"基金简称", "丙"}}})));
    int opened = 0;
    // Takes the place of what would open the fund's detail page: the test needs to know just that
    // it was asked for, and how often.
    FundDetailOpener::set_handler(
        [&opened](const QString &, std::optional<FundPrimaryClassification>) { ++opened; });
    // The handler is shared by the process and refers to the local counter, so it has to be
    // removed before this function's variables go.
    const auto restore = qScopeGuard([] { FundDetailOpener::set_handler({}); });
    QTreeWidget *tree = page->funds_table;
    QTreeWidgetItem *fund = tree->topLevelItem(2)->child(0);
    tree->setCurrentItem(fund);
    // Has to come before the menu opens: it starts a timer that looks every 10 ms, up to 100
    // times, for a popup. If the menu runs its own event loop, no line after the emit could act on
    // it.
    choose_in_next_menu(QStringLiteral("查看基金档案"));
    // The signal is sent by hand with the row's centre as its position, which stands for a right
    // click on the fund.
    emit tree->customContextMenuRequested(tree->visualItemRect(fund).center());
    QTRY_COMPARE(opened, 1);
    QCOMPARE(env->boxes.count(), 0);
    const QList<ServiceRequest> sent = env->service->requests_to(QStringLiteral("/fund/fund_overview"));
    // One choice, one request: neither the menu nor the opening may ask a second time.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().query_value(QStringLiteral("fund_code")), QStringLiteral("110011"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QVERIFY(!sent.first().has_header("Authorization"));
}

QTEST_MAIN(TestAccountSummaryWidget)
#include "tst_account_summary_widget.moc"
