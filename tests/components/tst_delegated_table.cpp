// The shared fund list table: follow and unfollow against the stand-in service, their failures,
// one request per fund at a time, the archive look-up and the context menu.
#include "components/delegated_table.h"

#include "common/service_client.h"
#include "common/token_manager.h"
#include "components/basic_widget.h"
#include "components/custom_tree_widget_item.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "components/view_notice.h"
#include "options/followed_set.h"

#include "event_turns.h"
#include "local_service_fixture.h"
#include "quoted_json.h"
#include "screen_pixels.h"
#include "service_state.h"
#include "test_database.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {

// Rows `first` .. `first + count - 1` of a list: the number in column 0, its value in column 3.
QList<QTreeWidgetItem *> numbered_rows(int first, int count)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = first; i < first + count; ++i) {
        auto *item = new CustomTreeWidgetItem();
        item->setText(0, QString::number(i));
        item->setText(3, QString::number(i) + "%");
        rows.append(item);
    }
    return rows;
}

// The parts of a widget painted since it was made.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// How the user moves down the list.
enum class Move { End, PageDowns, ScrollBarGroove };

} // namespace

Q_DECLARE_METATYPE(Move)

class TestDelegatedTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<BasicWidget> page;
    DelegatedTable *table = nullptr;
    int refreshes = 0;
    LocalServiceFixture::User user;
    QList<QPair<QString, FundPrimaryClassification>> opened;

    QTreeWidgetItem *add_row(const QVariant &record, const QVariant &state)
    {
        auto *item = new CustomTreeWidgetItem();
        item->setData(0, Qt::UserRole, record);
        if (state.isValid())
            item->setData(0, Qt::UserRole + 1, state);
        item->setText(2, DelegatedTable::row_fund_code(item, true));
        table->append_rows({item});
        return item;
    }

    QStringList local_codes() const
    {
        QStringList codes;
        for (const QVariantMap &row : OptionConfig::query_my_fund_list(user.id))
            codes.append(row.value("fund_code").toString());
        codes.sort();
        return codes;
    }

    void make_table(FundPrimaryClassification kind)
    {
        page = std::make_unique<BasicWidget>();
        table = new DelegatedTable(
            page.get(), [this]() { ++refreshes; }, kind);
        table->setParent(page.get());
        table->setColumnCount(4);
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->isValid());
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        user = service->add_signed_in_user();
        TokenManager::instance().set_token(user.token);
        TokenManager::instance().set_user_id(user.id);
        refreshes = 0;
        opened.clear();
        FundDetailOpener::set_handler(
            [this](const QString &code, std::optional<FundPrimaryClassification> type) {
                opened.append({code, type.value_or(FundPrimaryClassification::UnknownFund)});
            });
        make_table(FundPrimaryClassification::OpenEndFund);
    }

    void cleanup()
    {
        FundDetailOpener::set_handler({});
        page.reset();
        service.reset();
        db.reset();
    }

    void follow_then_unfollow()
    {
        MsgBox::Recorder boxes;
        QTreeWidgetItem *item = add_row(QVariantMap{{"fund_code", "000008"}}, QVariant());
        table->setCurrentItem(item);
        table->_on_action_add_followed();
        QTRY_COMPARE(refreshes, 1);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(local_codes(), QStringList{"000008"});
        const ServiceRequest sent = service->service().last_request("/user/follow_fund");
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.body, QByteArray(R"({"fund_code":"000008"})"));
        QCOMPARE(sent.bearer_token(), user.token);

        // The page reloads and marks the row followed; the same entry now unfollows.
        item->setData(0, Qt::UserRole + 1, QStringLiteral("followed"));
        table->_on_action_add_followed();
        QTRY_COMPARE(refreshes, 2);
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(local_codes(), QStringList());
        QCOMPARE(service->service().last_request("/user/follow_fund/000008").method, QByteArray("DELETE"));
    }

    // A follow or unfollow waiting for its answer shows on its row (its star column marked, its
    // texts dimmed) and on the page's status line, until the answer comes; the status line then
    // says what the fund is now.
    void waiting_change_shows_on_its_row_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("done");
        QTest::newRow("follow") << true << "正在添加关注 000008…"
                                << "已添加关注 000008.";
        QTest::newRow("unfollow") << false << "正在取消关注 000008…"
                                  << "已取消关注 000008.";
    }
    void waiting_change_shows_on_its_row()
    {
        QFETCH(bool, follow);
        QFETCH(QString, waiting);
        QFETCH(QString, done);
        if (!follow)
            QVERIFY(FollowedSet::add(user.id, "000008", "2024-01-01"));
        const QString path =
            follow ? QStringLiteral("/user/follow_fund") : QStringLiteral("/user/follow_fund/000008");
        service->service().set_delay(path, 1500);
        page->resize(400, 300);
        table->setGeometry(0, 0, 400, 300);
        QTreeWidgetItem *item =
            add_row(QVariantMap{{"fund_code", "000008"}}, follow ? "unfollowed" : "followed");
        item->setText(1, QStringLiteral("青岚成长"));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        table->setCurrentItem(item);
        QCOMPARE(pending_mark_pixels(table, item), 0);
        QSignalSpy said(page.get(), &BasicWidget::status_bar_text_changed);
        table->_on_action_add_followed();
        QTRY_VERIFY(pending_mark_pixels(table, item) > 0);
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty())
            table->grab().save(dir + QStringLiteral("/follow_waiting.png"));
        QVERIFY(!said.isEmpty());
        QCOMPARE(said.last().first().toString(), waiting);
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, 10000);
        QTRY_COMPARE(said.last().first().toString(), done);
        QTRY_COMPARE(pending_mark_pixels(table, item), 0);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        const QByteArray ok_body = q("{'fund_code':'000008','followed_at':'2025-01-02T03:04:05.6+00:00'}");
        QTest::newRow("follow 200") << true << 200 << ok_body << "添加关注基金失败.";
        QTest::newRow("follow error key")
            << true << 201 << q("{'error':'x','message':'稍后再试'}") << "添加我关注的基金失败:稍后再试";
        QTest::newRow("unfollow 404 empty body")
            << false << 404 << QByteArray() << "解析关注基金结果失败:返回内容为空";
        QTest::newRow("unfollow 500") << false << 500 << q("{'error':'boom','message':'m'}")
                                      << "取消关注基金失败:服务器内部错误（HTTP 500）";
        QTest::newRow("unfollow 200 error")
            << false << 200 << q("{'error':'boom'}") << "取消关注的基金失败:boom";
    }

    void failures()
    {
        QFETCH(bool, follow);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);

        QVERIFY(FollowedSet::add(user.id, "000001", "2024-01-01"));
        const QString path =
            follow ? QStringLiteral("/user/follow_fund") : QStringLiteral("/user/follow_fund/000008");
        service->service().set_reply(path, status, body);
        if (!follow)
            QVERIFY(FollowedSet::add(user.id, "000008", "2024-01-01"));
        const QStringList before = local_codes();

        MsgBox::Recorder boxes;
        table->setCurrentItem(
            add_row(QVariantMap{{"fund_code", "000008"}}, follow ? "unfollowed" : "followed"));
        table->_on_action_add_followed();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts(), QStringList{text});
        // Whatever the refusal says, the service's list decides what is followed (here: nothing),
        // the local list follows it and the page reloads.
        QTRY_COMPARE(refreshes, 1);
        QCOMPARE(local_codes(), QStringList());
        QVERIFY(!before.isEmpty());
        QVERIFY(!table->is_pending("000008"));
        QCOMPARE(boxes.count(), 1);
    }

    void one_request_per_fund_at_a_time()
    {
        MsgBox::Recorder boxes;
        service->service().set_delay("/user/follow_fund", 300);
        QTreeWidgetItem *item = add_row(QVariantMap{{"fund_code", "000008"}}, "unfollowed");
        table->setCurrentItem(item);
        table->_on_action_add_followed();
        QVERIFY(table->is_pending("000008"));
        std::unique_ptr<QMenu> menu(table->build_context_menu(item));
        QVERIFY(!menu->actions().first()->isEnabled());
        table->_on_action_add_followed();
        QTRY_COMPARE(refreshes, 1);
        QCOMPARE(service->service().request_count("/user/follow_fund"), 1);
        QCOMPARE(boxes.count(), 0);
        menu.reset(table->build_context_menu(item));
        QVERIFY(menu->actions().first()->isEnabled());
    }

    void context_menu()
    {
        QVERIFY(!table->build_context_menu(nullptr));
        QTreeWidgetItem *plain = add_row(QVariantMap{{"fund_code", "000008"}}, QVariant());
        std::unique_ptr<QMenu> menu(table->build_context_menu(plain));
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("添加关注"));
        QVERIFY(menu->actions().at(1)->isSeparator());
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("查看基金档案"));
        QTreeWidgetItem *followed = add_row(QVariantMap{{"fund_code", "000015"}}, "followed");
        menu.reset(table->build_context_menu(followed));
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("取消关注"));
    }

    void archive_fetched_then_cached_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("record");
        QTest::newRow("open-end, fund_code")
            << int(FundPrimaryClassification::OpenEndFund) << QVariant(QVariantMap{{"fund_code", "000008"}});
        QTest::newRow("exchange table, the code alone")
            << int(FundPrimaryClassification::ExchangeTradedFund) << QVariant(QStringLiteral("000008"));
        QTest::newRow("money table, 基金代码") << int(FundPrimaryClassification::MoneyMarketFund)
                                               << QVariant(QVariantMap{{"基金代码", "000008"}});
    }

    void archive_fetched_then_cached()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, record);
        make_table(FundPrimaryClassification(kind));
        MsgBox::Recorder boxes;
        QVERIFY(!OptionConfig::query_open_fund_overview("000008"));
        table->setCurrentItem(add_row(record, QVariant()));
        table->on_action_view_archive();
        table->on_action_view_archive(); // ignored while the first look-up runs
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, QStringLiteral("000008"));
        QCOMPARE(opened.first().second, FundPrimaryClassification(kind));
        QCOMPARE(table->selected_fund_code(), QStringLiteral("000008"));
        QVERIFY(OptionConfig::query_open_fund_overview("000008"));
        QCOMPARE(service->service().request_count("/fund/fund_overview"), 1);

        table->on_action_view_archive(); // from the stored overview: no request
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(service->service().request_count("/fund/fund_overview"), 1);
        QCOMPARE(boxes.count(), 0);
    }

    // "查看基金档案" on another row while the first row's overview loads: the latest row's window opens,
    // the earlier one's never does.
    void latest_archive_choice_opens()
    {
        make_table(FundPrimaryClassification::OpenEndFund);
        MsgBox::Recorder boxes;
        const QString path = QStringLiteral("/fund/fund_overview");
        service->service().set_delay(path, 300);
        QTreeWidgetItem *first = add_row(QVariantMap{{"fund_code", "000008"}}, QVariant());
        QTreeWidgetItem *second = add_row(QVariantMap{{"fund_code", "000015"}}, QVariant());
        table->setCurrentItem(first);
        table->on_action_view_archive();
        QVERIFY(service->wait_for_requests(1, 5000, path));
        table->setCurrentItem(second);
        table->on_action_view_archive();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, QStringLiteral("000015"));
        QVERIFY(OptionConfig::query_open_fund_overview("000015"));
        QCOMPARE(table->selected_fund_code(), QStringLiteral("000015"));
        QCOMPARE(boxes.count(), 0);
    }

    void archive_failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("another fund")
            << 200 << q("{'code':200,'message':'ok','data':[{'基金代码':'000015','基金简称':'x'}]}")
            << "查询基金档案异常: 返回的基金代码与请求不符：000015";
        QTest::newRow("code as text") << 200 << q("{'code':'200','message':'ok','data':[]}")
                                      << "查询基金档案失败:返回的 code 类型不正确";
        QTest::newRow("empty data") << 200 << q("{'code':200,'message':'ok','data':[]}")
                                    << "查询基金档案异常: data 不是非空列表";
    }

    void archive_failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->service().set_reply("/fund/fund_overview", status, body);
        MsgBox::Recorder boxes;
        table->setCurrentItem(add_row(QVariantMap{{"fund_code", "000008"}}, QVariant()));
        table->on_action_view_archive();
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.texts(), QStringList{text});
        QVERIFY(!OptionConfig::query_open_fund_overview("000008"));
        QVERIFY(!OptionConfig::query_open_fund_overview("000015"));
        QCOMPARE(opened.size(), 0);
    }

    // 查看基金档案 of a fund whose overview must be fetched: while the fetch runs the table shows a busy
    // cursor and, once the wait is noticeable, a line at its foot saying so; a failure is told on
    // that line (the page in view: with its box as well), and a click on it looks the fund up again
    // and opens it. A line that tells a failure goes with the next pick.
    void archive_look_up_told_at_the_tables_foot()
    {
        const QString path = QStringLiteral("/fund/fund_overview");
        LocalService &svc = service->service();
        // The service does not answer: the fetch ends at the read limit.
        svc.set_no_answer(path);
        net::ServiceClient::set_default_timeout(1500);
        const auto limit = qScopeGuard(
            [] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
        MsgBox::Recorder boxes;
        table->setGeometry(0, 0, 600, 400);
        page->resize(600, 400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTreeWidgetItem *first = add_row(QVariantMap{{"fund_code", "000008"}}, QVariant());
        add_row(QVariantMap{{"fund_code", "000015"}}, QVariant());
        table->setCurrentItem(first);
        table->on_action_view_archive();

        QCOMPARE(table->viewport()->cursor().shape(), Qt::BusyCursor);
        const auto line_notice = [this]() -> ViewNotice * {
            for (ViewNotice *notice : table->findChildren<ViewNotice *>()) {
                if (notice->isVisible())
                    return notice;
            }
            return nullptr;
        };
        QTRY_VERIFY(line_notice() && line_notice()->state() == ViewNotice::State::Loading);
        QCOMPARE(line_notice()->text(), QStringLiteral("正在查询基金档案…"));
        // At the foot of the rows, as wide as they are.
        const QRect rows = table->viewport()->geometry();
        const QRect line = line_notice()->parentWidget()->geometry();
        QCOMPARE(line.bottom(), rows.bottom());
        QCOMPARE(line.width(), rows.width());

        QTRY_VERIFY_WITH_TIMEOUT(line_notice() && line_notice()->state() == ViewNotice::State::Failed, 10000);
        QCOMPARE(boxes.count(), 1);
        const QString text = boxes.texts().first();
        QVERIFY2(text.startsWith(QStringLiteral("查询基金档案响应失败: ")), qPrintable(text));
        QCOMPARE(line_notice()->text(), text + QStringLiteral(" (点击此处重新载入)"));
        QVERIFY(!table->viewport()->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(opened.size(), 0);

        // The way back, with the service well again: the same fund, looked up and opened.
        svc.clear_fault(path);
        ViewNotice *notice = line_notice();
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, QStringLiteral("000008"));
        QCOMPARE(svc.request_count(path), 2);
        QVERIFY(!line_notice());
        QCOMPARE(boxes.count(), 1);

        // Another failure, then a pick of the fund now stored: the failure's line goes.
        svc.set_reply(path, 500, q("{'error':'维护中'}"));
        table->setCurrentItem(table->topLevelItem(1));
        table->on_action_view_archive();
        QTRY_VERIFY_WITH_TIMEOUT(line_notice() && line_notice()->state() == ViewNotice::State::Failed, 10000);
        table->setCurrentItem(first);
        table->on_action_view_archive();
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(!line_notice());
    }

    void append_rows_keeps_the_sort()
    {
        table->sortByColumn(3, Qt::DescendingOrder);
        QList<QTreeWidgetItem *> rows;
        for (const char *value : {"1.5%", "--", "12", "-3"}) {
            auto *item = new CustomTreeWidgetItem();
            item->setText(3, value);
            rows.append(item);
        }
        table->append_rows(rows);
        QStringList shown;
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            shown.append(table->topLevelItem(i)->text(3));
        QCOMPARE(shown, (QStringList{"12", "1.5%", "-3", "--"}));
    }

    // Rows added after the last row repaint only what they change: nothing while the last row is
    // below the view, the view from the last row down while it is in view. The new rows are laid
    // out all the same: the scroll range grows and scrolling shows them.
    void append_repaints_from_last_row_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<bool>("at_end");
        QTest::newRow("unsorted, last row below the view") << false << false;
        QTest::newRow("sorted, last row below the view") << true << false;
        QTest::newRow("unsorted, last row in view") << false << true;
        QTest::newRow("sorted, last row in view") << true << true;
    }
    void append_repaints_from_last_row()
    {
        QFETCH(bool, sorted);
        QFETCH(bool, at_end);
        page->resize(400, 300);
        table->setGeometry(0, 0, 400, 300);
        if (sorted)
            table->sortByColumn(3, Qt::AscendingOrder);
        else
            table->setSortingEnabled(false);
        table->append_rows(numbered_rows(0, 200));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        if (at_end)
            table->scrollToBottom();
        QVERIFY(!pending_paints_done(table->viewport()).isEmpty());

        QTreeWidgetItem *last = table->topLevelItem(199);
        const QRect last_rect = table->visualItemRect(last);
        QCOMPARE(table->viewport()->rect().intersects(last_rect), at_end);
        const QRect top_rect = table->visualItemRect(table->itemAt(5, 5));
        QVERIFY(top_rect.isValid() && top_rect != last_rect);
        const int range = table->verticalScrollBar()->maximum();
        PaintRecorder recorder(table->viewport());
        table->append_rows(numbered_rows(200, 20));
        // Whatever the append marked for repaint is painted by the time a probe marked after it is,
        // the probe in the bottom-right corner, clear of the top row.
        const QRegion probe = pending_paints_done(table->viewport(), table->viewport()->rect().bottomRight());
        QVERIFY(!probe.isEmpty());

        if (at_end) {
            QVERIFY(recorder.painted.contains(last_rect.intersected(table->viewport()->rect())));
            QVERIFY(!recorder.painted.intersects(top_rect));
        } else {
            QCOMPARE(recorder.painted, probe);
        }
        QCOMPARE(table->topLevelItem(200)->text(0), QStringLiteral("200"));
        QVERIFY(table->verticalScrollBar()->maximum() > range);
        table->scrollToItem(table->topLevelItem(219));
        QVERIFY(table->viewport()->rect().intersects(table->visualItemRect(table->topLevelItem(219))));
        QCOMPARE(table->itemAt(table->visualItemRect(table->topLevelItem(219)).center()),
                 table->topLevelItem(219));
    }

    // Rows appended while the last row is in view that make the view move as they are laid out
    // (the scroll bar comes and the columns narrow; the view keeps to the end of its range as the
    // range grows, as one that follows new rows does): the view is painted whole, so the rows it
    // shows are the rows painted, not only those from the former last row down.
    void append_that_moves_the_view_repaints_it_data()
    {
        QTest::addColumn<bool>("scroll_bar_comes");
        QTest::newRow("the scroll bar comes") << true;
        QTest::newRow("the view keeps to the end") << false;
    }
    void append_that_moves_the_view_repaints_it()
    {
        QFETCH(bool, scroll_bar_comes);
        page->resize(400, 300);
        table->setGeometry(0, 0, 400, 300);
        table->setSortingEnabled(false);
        const auto centred = [](QList<QTreeWidgetItem *> rows) {
            for (QTreeWidgetItem *row : rows) {
                row->setText(3, QStringLiteral("%1 ———— %1").arg(row->text(0)));
                row->setTextAlignment(3, Qt::AlignCenter);
            }
            return rows;
        };
        table->append_rows(centred(numbered_rows(0, scroll_bar_comes ? 4 : 200)));
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QScrollBar *bar = table->verticalScrollBar();
        if (!scroll_bar_comes) {
            table->scrollToBottom();
            // The last row shows a little above the bottom, so the appended rows fill the rest.
            bar->setValue(bar->maximum() - 3);
            connect(bar, &QScrollBar::rangeChanged, table,
                    [bar](int, int maximum) { bar->setValue(maximum); });
        }
        QTRY_VERIFY(painted_as_it_shows(table->viewport()));
        QCOMPARE(bar->isVisible(), !scroll_bar_comes);
        const int value = bar->value();
        table->append_rows(centred(numbered_rows(scroll_bar_comes ? 4 : 200, 200)));
        QTRY_VERIFY(bar->isVisible());
        if (!scroll_bar_comes)
            QVERIFY(bar->value() > value);
        QTRY_VERIFY_WITH_TIMEOUT(painted_as_it_shows(table->viewport()), 3000);
    }

    // Rows that a sort puts among the rows in view are painted there.
    void append_among_rows_in_view_repaints()
    {
        page->resize(400, 300);
        table->setGeometry(0, 0, 400, 300);
        table->sortByColumn(3, Qt::DescendingOrder);
        table->append_rows(numbered_rows(0, 200));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(!pending_paints_done(table->viewport()).isEmpty());
        PaintRecorder recorder(table->viewport());
        table->append_rows(numbered_rows(200, 20)); // the highest values: first in descending order
        QCOMPARE(table->topLevelItem(0)->text(0), QStringLiteral("219"));
        QTRY_VERIFY(recorder.painted.contains(table->visualItemRect(table->topLevelItem(0))));
    }

    // A first fill that comes in the table's order (ties and cells that are not numbers included)
    // keeps it whole; one out of order is sorted.
    void first_fill_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("in_order");
        QTest::newRow("ascending, in order") << int(Qt::AscendingOrder) << true;
        QTest::newRow("descending, in order") << int(Qt::DescendingOrder) << true;
        QTest::newRow("ascending, out of order") << int(Qt::AscendingOrder) << false;
        QTest::newRow("descending, out of order") << int(Qt::DescendingOrder) << false;
    }

    void first_fill()
    {
        QFETCH(int, order);
        QFETCH(bool, in_order);
        const auto make = [](const QStringList &values) {
            QList<QTreeWidgetItem *> rows;
            for (int i = 0; i < values.size(); ++i) {
                auto *item = new CustomTreeWidgetItem();
                item->setText(0, QString::number(i));
                item->setText(3, values.at(i));
                rows.append(item);
            }
            return rows;
        };
        QStringList values;
        for (int i = 0; i < 60; ++i)
            values.append(i % 7 == 0 ? QStringLiteral("--") : QString::number((i * 37) % 23 - 11) + "%");
        QTreeWidget reference;
        reference.setColumnCount(4);
        reference.addTopLevelItems(make(values));
        reference.sortItems(3, Qt::SortOrder(order));
        if (in_order) {
            values.clear();
            for (int i = 0; i < reference.topLevelItemCount(); ++i)
                values.append(reference.topLevelItem(i)->text(3));
            reference.clear();
            reference.addTopLevelItems(make(values));
        }

        table->sortByColumn(3, Qt::SortOrder(order));
        table->append_rows(make(values));
        QCOMPARE(table->topLevelItemCount(), values.size());
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(table->topLevelItem(i)->text(0), reference.topLevelItem(i)->text(0));
        QVERIFY(table->isSortingEnabled());
        QCOMPARE(table->header()->sortIndicatorSection(), 3);
        QCOMPARE(int(table->header()->sortIndicatorOrder()), order);
    }

    // A page appended to a long sorted table lands where a full stable sort of the table puts it:
    // ties after the rows already there, cells that are not numbers last in both directions.
    void append_page_to_sorted_table_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("page_after");
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << false;
        QTest::newRow("descending") << int(Qt::DescendingOrder) << false;
        // A page of cells that are not numbers all goes after the rows there, in its own order.
        QTest::newRow("ascending, page after") << int(Qt::AscendingOrder) << true;
        QTest::newRow("descending, page after") << int(Qt::DescendingOrder) << true;
    }

    void append_page_to_sorted_table()
    {
        QFETCH(int, order);
        QFETCH(bool, page_after);
        const auto make = [page_after](int first, int count) {
            QList<QTreeWidgetItem *> rows;
            for (int i = first; i < first + count; ++i) {
                auto *item = new CustomTreeWidgetItem();
                item->setText(0, QString::number(i));
                const int value = (i * 37) % 23 - 11; // many ties
                const bool number = i % 9 != 0 && !(page_after && i >= 200);
                item->setText(3, number ? QString::number(value) + "%" : QStringLiteral("--"));
                rows.append(item);
            }
            return rows;
        };
        QTreeWidget reference;
        reference.setColumnCount(4);
        reference.addTopLevelItems(make(0, 200));
        reference.sortItems(3, Qt::SortOrder(order));
        reference.addTopLevelItems(make(200, 12));
        reference.sortItems(3, Qt::SortOrder(order));

        table->sortByColumn(3, Qt::SortOrder(order));
        table->append_rows(make(0, 200));
        table->append_rows(make(200, 12));
        QCOMPARE(table->topLevelItemCount(), 212);
        for (int i = 0; i < 212; ++i)
            QCOMPARE(table->topLevelItem(i)->text(0), reference.topLevelItem(i)->text(0));

        // The header still shows the sort and a click on another column still sorts by it.
        QVERIFY(table->isSortingEnabled());
        QCOMPARE(table->header()->sortIndicatorSection(), 3);
        QCOMPARE(int(table->header()->sortIndicatorOrder()), order);
        table->header()->setSortIndicator(0, Qt::AscendingOrder);
        reference.sortItems(0, Qt::AscendingOrder);
        for (int i = 0; i < 212; ++i)
            QCOMPARE(table->topLevelItem(i)->text(0), reference.topLevelItem(i)->text(0));
    }

    // A page of rows appended while the user moves to the end of the list (its request goes out
    // as the scroll bar nears its end, its reply comes a moment later): the rows that come into
    // view are the rows painted, as a fresh repaint of the view shows them.
    void rows_scrolled_into_view_are_painted_data()
    {
        QTest::addColumn<Move>("move");
        QTest::addColumn<int>("reply_ms"); // when the next page's reply comes after its request
        QTest::addColumn<bool>("sorted");
        for (const int ms : {-1, 0, 5, 40}) {
            for (const bool sorted : {false, true}) {
                const QString tail =
                    QStringLiteral(", reply after %1 ms%2").arg(ms).arg(sorted ? ", sorted" : "");
                QTest::newRow(qPrintable("End" + tail)) << Move::End << ms << sorted;
                QTest::newRow(qPrintable("Page Down" + tail)) << Move::PageDowns << ms << sorted;
                QTest::newRow(qPrintable("scroll bar" + tail)) << Move::ScrollBarGroove << ms << sorted;
            }
        }
    }
    void rows_scrolled_into_view_are_painted()
    {
        QFETCH(Move, move);
        QFETCH(int, reply_ms);
        QFETCH(bool, sorted);
        page->resize(400, 500);
        table->setGeometry(0, 0, 400, 500);
        if (sorted)
            table->sortByColumn(3, Qt::AscendingOrder);
        else
            table->setSortingEnabled(false);
        table->append_rows(numbered_rows(1, 100));
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        // As a list page asks for its next page near the end of the scroll range.
        bool asked = false;
        QScrollBar *bar = table->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, table, [&](int value) {
            if (asked || value < bar->maximum() - 10)
                return;
            asked = true;
            auto reply = [this] { table->append_rows(numbered_rows(101, 100)); };
            if (reply_ms < 0)
                reply();
            else
                QTimer::singleShot(reply_ms, table, reply);
        });
        // The user clicks row 1, then moves down.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->topLevelItem(0)).center());
        QTRY_COMPARE(table->currentItem(), table->topLevelItem(0));
        QTRY_VERIFY(painted_as_it_shows(table->viewport()));
        const auto move_down = [&](const std::function<bool()> &more) {
            switch (move) {
            case Move::End:
                QTest::keyClick(table, Qt::Key_End);
                break;
            case Move::PageDowns:
                while (more()) {
                    QTest::keyClick(table, Qt::Key_PageDown);
                    QCoreApplication::processEvents();
                }
                break;
            case Move::ScrollBarGroove:
                while (more()) {
                    // A click in the groove below the handle pages down.
                    const QPoint below(bar->width() / 2, bar->height() - 20);
                    QTest::mousePress(bar, Qt::LeftButton, {}, below);
                    QTest::mouseRelease(bar, Qt::LeftButton, {}, below);
                    QCoreApplication::processEvents();
                }
                break;
            }
        };
        move_down([&] { return !asked; });
        QVERIFY(asked);
        QTRY_COMPARE(table->topLevelItemCount(), 200);
        QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());
        // The rows in view are the rows near the end of the first page, painted as they are.
        const QTreeWidgetItem *top = table->itemAt(5, 5);
        QVERIFY(top && top->text(0).toInt() > 50);
        QTRY_VERIFY_WITH_TIMEOUT(painted_as_it_shows(table->viewport()), 3000);

        // On down the appended page: the rows moved into view are painted too.
        int moves = 0;
        move_down([&] { return ++moves <= 3; });
        QTRY_VERIFY(table->itemAt(5, 5) && table->itemAt(5, 5)->text(0).toInt() > top->text(0).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(painted_as_it_shows(table->viewport()), 3000);
    }
};

QTEST_MAIN(TestDelegatedTable)
#include "tst_delegated_table.moc"
