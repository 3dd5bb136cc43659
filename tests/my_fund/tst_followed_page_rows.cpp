// The followed-funds page as the main window opens it (menu "我的基金(&M)" > "我关注的基金"): records
// without a readable fund code are left out, the others shown, and one status line says how many;
// a figure of the wrong kind shows "--"; a refresh replaced by a newer one frees its connection.
#include "goes_out_at_once.h"
#include "main_interface/main_window.h"

#include "my_fund/my_followed_fund_widget.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "components/view_notice.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "temp_home.h"

#include <QAction>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

class TestFollowedPageRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<MainWindow> window;

    // Opens the page from the menu with the service listing `funds` (a JSON list), and waits for
    // the reply to be handled.
    MyFollowedFundWidget *open_page(const QByteArray &funds)
    {
        const QByteArray body = "{\"count\":" + QByteArray::number(nlohmann::json::parse(funds).size()) +
                                ",\"funds\":" + funds + "}";
        (*service)->set_reply("/user/my_followed_funds", 200, body);
        window->act_my_followed_fund->trigger();
        auto *page = qobject_cast<MyFollowedFundWidget *>(window->tabs_view->currentWidget());
        if (!page || !service->wait_for_requests(1, 5000, "/user/my_followed_funds"))
            return nullptr;
        // The reply handled and released.
        if (!QTest::qWaitFor(
                [] { return net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty(); }))
            return nullptr;
        return page;
    }

    // With TAMREL_SHOT_DIR set, a picture of the window with the page.
    void picture(const QString &name)
    {
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty()) {
            window->resize(1100, 500);
            window->grab().save(dir + "/followed_" + name + "_" +
                                QString(QTest::currentDataTag()).replace(' ', '_') + ".png");
        }
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        service = std::make_unique<LocalServiceFixture>();
        QVERIFY(service->isValid());
        boxes = std::make_unique<MsgBox::Recorder>();
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        window = std::make_unique<MainWindow>();
        const LocalServiceFixture::User user = service->add_signed_in_user();
        window->set_userinfo(
            services::UserInfo::from_fields({{"access_token", user.token}, {"user_id", user.id}}));
    }

    void cleanup()
    {
        window.reset();
        MainWindow::set_start_window_factory({});
        boxes.reset();
        service.reset();
        home.reset();
    }

    void unreadable_codes_left_out_data()
    {
        QTest::addColumn<QByteArray>("funds");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("status");

        const QByteArray good_a =
            q("{'fund_code':'000001','fund_abbr':'甲','fund_type':'股票型',"
              "'since_follow_return_rate':-1.25,'followed_at':'2024-01-31T23:30:00.5+00:00'}");
        const QByteArray good_b =
            q("{'fund_code':'000008','fund_abbr':'乙','fund_type':'债券型',"
              "'since_follow_return_rate':3,'followed_at':'2024-02-01T00:00:00.1+00:00'}");
        QTest::newRow("all readable")
            << "[" + good_a + "," + good_b + "]" << QStringList{"000001", "000008"} << QString();
        QTest::newRow("one short code")
            << "[" + good_a + q(",{'fund_code':'782','fund_abbr':'丙'},") + good_b + "]"
            << QStringList{"000001", "000008"} << "已略去1条无法读取的记录.";
        QTest::newRow("several kinds")
            << "[" + good_a + q(",5,{'fund_abbr':'无代码'},{'fund_code':782},") + good_b + "]"
            << QStringList{"000001", "000008"} << "已略去3条无法读取的记录.";
        QTest::newRow("none readable")
            << q("[{'fund_code':null},[]]") << QStringList() << "已略去2条无法读取的记录.";
    }

    void unreadable_codes_left_out()
    {
        QFETCH(QByteArray, funds);
        QFETCH(QStringList, shown);
        QFETCH(QString, status);

        MyFollowedFundWidget *page = open_page(funds);
        QVERIFY(page);
        QCOMPARE(page->table()->topLevelItemCount(), int(shown.size()));
        QStringList codes;
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
            codes.append(page->table()->topLevelItem(i)->text(1));
        QCOMPARE(codes, shown);
        // The load's end, or what it left out.
        QCOMPARE(window->notify_status_text->text(),
                 status.isEmpty() ? QStringLiteral("请求关注的基金完毕.") : status);
        QCOMPARE(boxes->count(), 0);
        if (!shown.isEmpty()) // a loss in the named colour "green"
            QCOMPARE(page->table()->topLevelItem(0)->foreground(4).color(), QColor(0x00, 0x80, 0x00));
        picture("codes");
    }

    // The return since following: a number or a text shows as received with "%"; a figure of the
    // wrong kind (an object or a list) shows "--" in white, as an absent one.
    void return_since_following_data()
    {
        QTest::addColumn<QByteArray>("rate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");

        const QColor green(0x00, 0x80, 0x00); // the named colour "green"
        QTest::newRow("object") << q("{'value':-0.04}") << "--" << QColor(Qt::white);
        QTest::newRow("empty object") << QByteArray("{}") << "--" << QColor(Qt::white);
        QTest::newRow("list") << QByteArray("[-0.04]") << "--" << QColor(Qt::white);
        QTest::newRow("number") << QByteArray("-0.04") << "-0.04%" << green;
        QTest::newRow("text") << QByteArray("\"1.5\"") << "1.5%" << QColor(Qt::red);
    }

    void return_since_following()
    {
        QFETCH(QByteArray, rate);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);

        MyFollowedFundWidget *page = open_page(
            q("[{'fund_code':'000001','fund_abbr':'甲','fund_type':'股票型','since_follow_return_rate':") +
            rate + q(",'followed_at':'2024-01-31T23:30:00.5+00:00'}]"));
        QVERIFY(page);
        QCOMPARE(page->table()->topLevelItemCount(), 1);
        const QTreeWidgetItem *row = page->table()->topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("000001"));
        QCOMPARE(row->text(4), shown);
        QCOMPARE(row->foreground(4).color(), colour);
        QCOMPARE(boxes->count(), 0);
        picture("return");
    }

    // With the list's path hung, five presses of "刷新", then the service well again: the sixth
    // reaches the service at once (each hung one was aborted by the next) and its rows show.
    void sixth_refresh_goes_out_at_once()
    {
        const QString path = QStringLiteral("/user/my_followed_funds");
        const QByteArray funds = q("[{'fund_code':'000001','fund_abbr':'甲','fund_type':'股票型'}]");
        MyFollowedFundWidget *page = open_page(funds);
        QVERIFY(page);
        QCOMPARE(page->table()->topLevelItemCount(), 1);
        auto *refresh = page->findChild<QPushButton *>(QStringLiteral("refresh_button"));
        QVERIFY(refresh);

        (*service)->set_no_answer(path);
        const int loaded = (*service)->request_count(path);
        for (int n = 0; n < 5; ++n) {
            const int before = (*service)->request_count(path);
            QTest::mouseClick(refresh, Qt::LeftButton);
            // Each hung refresh reaches the service before the next (a queued one may not).
            static_cast<void>(
                QTest::qWaitFor([&] { return (*service)->request_count(path) > before; }, 2000));
        }
        QCOMPARE((*service)->request_count(path), loaded + 5);

        (*service)->set_reply(path, 200, "{\"count\":1,\"funds\":" + funds + "}");
        page->table()->clear();
        check_goes_out_at_once([&] { return (*service)->request_count(path); },
                               [&] { QTest::mouseClick(refresh, Qt::LeftButton); });
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(page->table()->topLevelItemCount(), 1, 5000);
        QCOMPARE(boxes->count(), 0);
    }

    // The fund chosen with the mouse stays chosen through a 刷新 that fails and the click on its
    // notice that loads the list again once the service is well.
    void chosen_fund_kept_through_a_failed_refresh()
    {
        const QString path = QStringLiteral("/user/my_followed_funds");
        const QByteArray funds = q("[{'fund_code':'000001','fund_abbr':'甲','fund_type':'股票型'},"
                                   "{'fund_code':'000008','fund_abbr':'乙','fund_type':'债券型'},"
                                   "{'fund_code':'000015','fund_abbr':'丙','fund_type':'混合型'}]");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MyFollowedFundWidget *page = open_page(funds);
        QVERIFY(page);
        QTreeWidget *table = page->table();
        QCOMPARE(table->topLevelItemCount(), 3);
        QTreeWidgetItem *row = table->topLevelItem(1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(row).center());
        QVERIFY(row->isSelected());
        auto *refresh = page->findChild<QPushButton *>(QStringLiteral("refresh_button"));
        QVERIFY(refresh);

        (*service)->set_reply(path, 500, q("{'error':'boom'}"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ViewNotice::shown_on(table) &&
                                     ViewNotice::shown_on(table)->state() == ViewNotice::State::Failed,
                                 5000);
        // One box of the list's own (the window shown asks its synchronisation question as well).
        const QString list_box = QStringLiteral("关注的基金");
        QTRY_COMPARE(boxes->texts().filter(list_box),
                     QStringList{QStringLiteral("请求关注的基金失败: 服务器内部错误（HTTP 500）")});

        (*service)->set_reply(path, 200, "{\"count\":3,\"funds\":" + funds + "}");
        const int before = (*service)->request_count(path);
        ViewNotice *notice = ViewNotice::shown_on(table);
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT((*service)->request_count(path) > before && !ViewNotice::shown_on(table),
                                 5000);
        QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
        QCOMPARE(table->topLevelItemCount(), 3);
        QTreeWidgetItem *current = table->currentItem();
        QVERIFY(current);
        QVERIFY(current->isSelected());
        QCOMPARE(current->text(1), QStringLiteral("000008"));
        QCOMPARE(boxes->texts().filter(list_box).size(), 1);
    }
};

QTEST_MAIN(TestFollowedPageRows)
#include "tst_followed_page_rows.moc"
