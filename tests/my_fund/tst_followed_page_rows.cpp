// The followed-funds page as the main window opens it (menu "我的基金(&M)" > "我关注的基金"): records
// without a readable fund code are left out, the others shown, and one status line says how many.
#include "main_interface/main_window.h"

#include "my_fund/my_followed_fund_widget.h"

#include "common/service_client.h"
#include "components/simple_message_box.h"

#include "local_service_fixture.h"
#include "quoted_json.h"
#include "temp_home.h"

#include <QAction>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

class TestFollowedPageRows : public QObject
{
    Q_OBJECT

private slots:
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
            << QStringList{"000001", "000008"} << "关注的基金中有 1 条记录无法读取, 已略过.";
        QTest::newRow("several kinds")
            << "[" + good_a + q(",5,{'fund_abbr':'无代码'},{'fund_code':782},") + good_b + "]"
            << QStringList{"000001", "000008"} << "关注的基金中有 3 条记录无法读取, 已略过.";
        QTest::newRow("none readable")
            << q("[{'fund_code':null},[]]") << QStringList() << "关注的基金中有 2 条记录无法读取, 已略过.";
    }

    void unreadable_codes_left_out()
    {
        QFETCH(QByteArray, funds);
        QFETCH(QStringList, shown);
        QFETCH(QString, status);

        TempHome home;
        LocalServiceFixture service;
        QVERIFY(service.isValid());
        MsgBox::Recorder boxes;
        MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
        auto window = std::make_unique<MainWindow>();
        const LocalServiceFixture::User user = service.add_signed_in_user();
        window->set_userinfo(
            services::UserInfo::from_fields({{"access_token", user.token}, {"user_id", user.id}}));
        const QByteArray body = "{\"count\":" + QByteArray::number(nlohmann::json::parse(funds).size()) +
                                ",\"funds\":" + funds + "}";
        service->set_reply("/user/my_followed_funds", 200, body);
        const QString before = window->notify_status_text->text();

        window->act_my_followed_fund->trigger();
        auto *page = qobject_cast<MyFollowedFundWidget *>(window->tabs_view->currentWidget());
        QVERIFY(page);
        QVERIFY(service.wait_for_requests(1, 5000, "/user/my_followed_funds"));
        // The reply handled and released.
        QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
        QCOMPARE(page->table()->topLevelItemCount(), int(shown.size()));
        QStringList codes;
        for (int i = 0; i < page->table()->topLevelItemCount(); ++i)
            codes.append(page->table()->topLevelItem(i)->text(1));
        QCOMPARE(codes, shown);
        QCOMPARE(window->notify_status_text->text(), status.isEmpty() ? before : status);
        QCOMPARE(boxes.count(), 0);
        if (!shown.isEmpty()) // a loss in the named colour "green"
            QCOMPARE(page->table()->topLevelItem(0)->foreground(4).color(), QColor(0x00, 0x80, 0x00));

        // With TAMREL_SHOT_DIR set, a picture of the window with the page.
        if (const QString dir = qEnvironmentVariable("TAMREL_SHOT_DIR"); !dir.isEmpty()) {
            window->resize(1100, 500);
            window->grab().save(dir + "/followed_" + QString(QTest::currentDataTag()).replace(' ', '_') +
                                ".png");
        }

        window.reset();
        MainWindow::set_start_window_factory({});
    }
};

QTEST_MAIN(TestFollowedPageRows)
#include "tst_followed_page_rows.moc"
