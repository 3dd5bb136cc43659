// Where a page's load tells that it failed or came back empty, seen from the main window the way the
// user meets it: a box only over the page on screen with no other window of the program active over
// it; with the user on another page, typing in the non-modal 意见反馈 dialog, or with the main window
// hidden, the load says it on its own page (in place with a click that loads again, and on its
// status line), seen when the user comes back. The choosers of 基金经理 and 基金评级 get their names
// back after a failed load; a list whose load is slow says so while the user waits.
#include "main_window_harness.h"

#include "quoted_json.h"
#include "service_fault.h"
#include "service_state.h"

#include "components/basic_widget.h"
#include "components/view_notice.h"
#include "main_interface/feedback.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The notice of a failure shown on `view` (or on any view of it), or null.
ViewNotice *failure_notice(QWidget *view)
{
    for (ViewNotice *notice : view->findChildren<ViewNotice *>()) {
        if (notice->state() == ViewNotice::State::Failed && notice->isVisibleTo(view->window()))
            return notice;
    }
    return nullptr;
}

// Whether something over `view` tells the user that its figures are on their way.
bool wait_sign_over(QWidget *view)
{
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().startsWith(QStringLiteral("载入中")))
            return true;
    }
    return false;
}

QComboBox *chooser(QWidget *page, const QString &tool_tip)
{
    for (QComboBox *combo : page->findChildren<QComboBox *>()) {
        if (combo->toolTip() == tool_tip)
            return combo;
    }
    return nullptr;
}

QPushButton *refresh_button(QWidget *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("刷新"))
            return button;
    }
    return nullptr;
}

enum class Away {
    OtherPage, // the user has gone on to another page
    Feedback,  // the user types in 意见反馈, opened over the page
    Hidden,    // the main window is hidden (closed by its X)
};

} // namespace

Q_DECLARE_METATYPE(Away)

class TestLoadRule : public QObject
{
    Q_OBJECT

    struct Session
    {
        LocalServiceFixture service{300};
        std::unique_ptr<MainWindowHarness> h;
        LocalServiceFixture::User user;

        bool start()
        {
            if (!service.isValid())
                return false;
            user = service.add_signed_in_user();
            service->with_state([this](ServiceState &state) {
                state.followed(user.id) = {{QStringLiteral("000001"), "2025-05-05T10:00:00.000000+00:00"}};
            });
            h = std::make_unique<MainWindowHarness>();
            h->sign_in(user);
            h->boxes.answer(QMessageBox::No); // the empty local archive's question
            h->window->show();
            if (!QTest::qWaitForWindowExposed(h->window.get()))
                return false;
            if (!QTest::qWaitFor([] { return !MsgBox::waiting(); }, 10000))
                return false;
            h->boxes.clear();
            return true;
        }
        MainWindow &w() { return *h->window; }
        QAction *action(const QString &name)
        {
            MainWindow &m = w();
            const QHash<QString, QAction *> actions{
                {QStringLiteral("规模变动"), m.act_fund_scale_change},
                {QStringLiteral("持有人结构"), m.act_fund_hold_structure},
                {QStringLiteral("资产配置"), m.act_fund_asset_allocation},
                {QStringLiteral("行业配置"), m.act_fund_industry_allocation},
                {QStringLiteral("基金重仓股"), m.act_fund_heavily_held_stock},
                {QStringLiteral("基金地图"), m.act_fund_map},
                {QStringLiteral("基金经理"), m.act_fund_manager},
                {QStringLiteral("基金评级"), m.act_fund_rating},
                {QStringLiteral("我关注的基金"), m.act_my_followed_fund},
            };
            return actions.value(name);
        }
    };

private slots:
    // A background load's end (a failure or an empty reply) never comes as a box where the user is:
    // it is told on its page, and the user finds it there on coming back.
    void background_end_told_on_its_page_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Away>("away");
        const QByteArray empty = q("{'code':200,'data':[]}");
        const QByteArray failing = q("{'error':'服务维护中'}");
        QTest::newRow("规模变动 failure, another page")
            << "规模变动"
            << "/fund/fund_scale_change_em" << 500 << failing << "查询规模变动失败." << Away::OtherPage;
        QTest::newRow("规模变动 empty, another page")
            << "规模变动"
            << "/fund/fund_scale_change_em" << 200 << empty << "查询规模变动为空." << Away::OtherPage;
        QTest::newRow("持有人结构 empty, another page")
            << "持有人结构"
            << "/fund/fund_hold_structure_em" << 200 << empty << "查询持有人结构为空." << Away::OtherPage;
        QTest::newRow("资产配置 empty, another page") << "资产配置"
                                                      << "/fund/fund_report_asset_allocation_cninfo" << 200
                                                      << empty << "查询基金资产配置为空." << Away::OtherPage;
        QTest::newRow("行业配置 empty, another page") << "行业配置"
                                                      << "/fund/fund_report_industry_allocation_cninfo" << 200
                                                      << empty << "查询基金行业配置为空." << Away::OtherPage;
        QTest::newRow("基金重仓股 empty, another page")
            << "基金重仓股"
            << "/fund/fund_report_stock_cninfo" << 200
            << q("{'code':200,'results':{'page_count':0,'data':[]}}") << "查询基金重仓股为空."
            << Away::OtherPage;
        QTest::newRow("基金地图 empty, another page")
            << "基金地图"
            << "/fund/fund_company_scale" << 200 << q("{'code':200,'result':[]}") << "查询基金公司规模为空."
            << Away::OtherPage;
        QTest::newRow("持有人结构 failure, typing in 意见反馈")
            << "持有人结构"
            << "/fund/fund_hold_structure_em" << 500 << failing << "查询持有人结构失败." << Away::Feedback;
        QTest::newRow("规模变动 failure, main window hidden")
            << "规模变动"
            << "/fund/fund_scale_change_em" << 500 << failing << "查询规模变动失败." << Away::Hidden;
    }

    void background_end_told_on_its_page()
    {
        QFETCH(QString, page);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(Away, away);
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();

        // The page's first load ends after a while.
        ServiceFault late;
        late.status = status;
        late.body = body;
        late.delay_ms = 1500;
        late.times = 1;
        s.service->set_fault(path, late);
        s.action(page)->trigger();
        auto *shown = qobject_cast<BasicWidget *>(w.tabs_view->currentWidget());
        QVERIFY(shown);
        QSignalSpy said(shown, &BasicWidget::status_bar_text_changed);
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > 0, 5000);

        FeedbackDialog *feedback = nullptr;
        switch (away) {
        case Away::OtherPage:
            w.act_fund_company->trigger();
            QVERIFY(w.tabs_view->currentWidget() != shown);
            break;
        case Away::Feedback: {
            w.act_feedback->trigger();
            QTRY_VERIFY((feedback = w.findChild<FeedbackDialog *>()) && feedback->isVisible());
            feedback->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(feedback));
            auto *note = feedback->findChild<QTextEdit *>();
            QVERIFY(note);
            note->setFocus();
            QTest::keyClicks(note, QStringLiteral("the page stops"));
            QVERIFY(shown->isVisible()); // the page is under the dialog, in view
            break;
        }
        case Away::Hidden:
            w.close();
            QVERIFY(!w.isVisible());
            break;
        }

        // The load ends: its page's status line says it, and no box comes where the user is.
        auto told = [&said, &text]() {
            for (const QList<QVariant> &args : said) {
                if (args.value(0).toString().startsWith(text.chopped(1)))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(told() || s.h->boxes.count() > 0 || MsgBox::waiting(), 15000);
        QVERIFY2(s.h->boxes.count() == 0 && !MsgBox::waiting(), qPrintable(s.h->boxes.texts().join('|')));
        if (feedback)
            QCOMPARE(note_text(feedback), QStringLiteral("the page stops")); // what was typed is all there

        // Back on the page.
        switch (away) {
        case Away::OtherPage:
            w.tabs_view->setCurrentWidget(shown);
            break;
        case Away::Feedback:
            feedback->close();
            break;
        case Away::Hidden:
            s.h->boxes.answer(QMessageBox::No); // the empty archive's question, asked again
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            break;
        }
        if (status == 200)
            return; // an empty reply: an empty page, told on its status line
        ViewNotice *notice = failure_notice(shown);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("(点击此处重新载入)")), qPrintable(notice->text()));
        const int asked = s.service->request_count(path);
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > asked, 10000);
        // The figures are back: nothing covers the page's view any more.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);
        // No box of the load (a window shown again asks its start question of the empty archive).
        QStringList boxes = s.h->boxes.texts();
        boxes.removeAll(QStringLiteral("本地数据库为空，请确认是否立即同步数据？"));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
    }

    // The choosers of 基金经理 and 基金评级 whose names failed to load say so in place, and get them
    // back: by a click on them, or by 刷新.
    void failed_choosers_load_again_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("choosers"); // their tool tips
        QTest::addColumn<bool>("by_refresh");
        for (const bool by_refresh : {false, true}) {
            const char *how = by_refresh ? ", 刷新" : ", click in place";
            QTest::newRow(qPrintable(QStringLiteral("基金经理") + how))
                << "基金经理"
                << "/fund/fund_company_name_list_for_manager"
                << QStringList{QStringLiteral("按基金公司查基金经理")} << by_refresh;
            QTest::newRow(qPrintable(QStringLiteral("基金评级") + how))
                << "基金评级"
                << "/fund/fund_company_and_type_for_rating"
                << QStringList{QStringLiteral("按基金公司"), QStringLiteral("按基金类型")} << by_refresh;
        }
    }

    void failed_choosers_load_again()
    {
        QFETCH(QString, page);
        QFETCH(QString, path);
        QFETCH(QStringList, choosers);
        QFETCH(bool, by_refresh);
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        s.service->set_reply(path, 500, q("{'error':'服务维护中'}"), 1);
        s.action(page)->trigger();
        QWidget *shown = w.tabs_view->currentWidget();
        QVERIFY(shown);
        // On screen: one box, and each chooser says in place that its names failed.
        QTRY_COMPARE_WITH_TIMEOUT(s.h->boxes.count(), 1, 10000);
        QList<QComboBox *> combos;
        for (const QString &tip : choosers) {
            QComboBox *combo = chooser(shown, tip);
            QVERIFY2(combo, qPrintable(tip));
            QCOMPARE(combo->count(), 0);
            QTRY_VERIFY2(failure_notice(combo), qPrintable(tip));
            combos.append(combo);
        }
        const int asked = s.service->request_count(path);
        if (by_refresh) {
            QPushButton *refresh = refresh_button(shown);
            QVERIFY(refresh);
            QTest::mouseClick(refresh, Qt::LeftButton);
        } else {
            ViewNotice *notice = failure_notice(combos.first());
            QVERIFY(notice->text().contains(QStringLiteral("点击此处重新载入")));
            QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > asked, 10000);
        for (QComboBox *combo : combos) {
            QTRY_VERIFY_WITH_TIMEOUT(combo->count() > 1, 10000);
            QVERIFY(!failure_notice(combo));
        }
        QCOMPARE(s.h->boxes.count(), 1);
    }

    // A click on a failure in place loads again what the user had chosen: the same filter, and the
    // chooser still shows it.
    void retry_keeps_the_selection_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("chooser"); // its tool tip
        QTest::newRow("基金经理 by letter") << "基金经理"
                                            << "/fund/filter_fund_manager_by_letter"
                                            << "按字母查找";
        QTest::newRow("基金评级 by company") << "基金评级"
                                             << "/fund/fund_rating_by_company_and_type"
                                             << "按基金公司";
    }

    void retry_keeps_the_selection()
    {
        QFETCH(QString, page);
        QFETCH(QString, path);
        QFETCH(QString, chooser);
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        s.action(page)->trigger();
        QWidget *shown = w.tabs_view->currentWidget();
        QVERIFY(shown);
        auto *table = shown->findChild<QTreeWidget *>();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(table->topLevelItemCount() > 0, 10000);
        QComboBox *combo = ::chooser(shown, chooser);
        QVERIFY(combo);
        QTRY_VERIFY_WITH_TIMEOUT(combo->count() > 2, 10000);

        // The user picks another entry; its load fails. Every load of it fails until the failure
        // is shown: the entry passed on the way is a load too, replaced but maybe heard first.
        s.service->set_reply(path, 500, q("{'error':'服务维护中'}"));
        const int before = s.service->request_count(path);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        const QString picked = combo->currentText();
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > before, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(failure_notice(table), 10000);
        const QString asked = s.service->last_request(path).query.toString();

        ViewNotice *notice = failure_notice(table);
        const int failed = s.service->request_count(path);
        s.service->clear_fault(path);
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > failed, 10000);
        QCOMPARE(s.service->last_request(path).query.toString(), asked);
        QCOMPARE(combo->currentText(), picked);
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible() && table->topLevelItemCount() > 0, 10000);
    }

    // A refresh that fails and is loaded again from its notice chooses again the row the user had chosen.
    void retry_keeps_the_chosen_row()
    {
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        const QString path = QStringLiteral("/fund/fund_scale_change_em");
        s.action(QStringLiteral("规模变动"))->trigger();
        QWidget *shown = w.tabs_view->currentWidget();
        QVERIFY(shown);
        auto *table = shown->findChild<QTreeWidget *>();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(table->topLevelItemCount() > 2, 10000);
        QTreeWidgetItem *row = table->topLevelItem(2);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(row).center());
        QCOMPARE(table->currentItem(), row);
        const QString chosen = row->text(1);

        s.service->set_reply(path, 500, q("{'error':'服务维护中'}"), 1);
        QPushButton *refresh = refresh_button(shown);
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(failure_notice(table), 10000);
        ViewNotice *notice = failure_notice(table);
        const int asked = s.service->request_count(path);
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > asked, 10000);
        // The new rows are in: nothing covers them any more.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible() && table->topLevelItemCount() > 2, 10000);
        QVERIFY(table->currentItem());
        QCOMPARE(table->currentItem()->text(1), chosen);
    }

    // A list whose load is slow says that its rows are on their way until they come.
    void slow_list_shows_its_wait()
    {
        Session s;
        QVERIFY(s.start());
        MainWindow &w = s.w();
        const QString path = QStringLiteral("/user/my_followed_funds");
        ServiceFault slow;
        slow.delay_ms = 1500;
        slow.times = 1;
        s.service->set_fault(path, slow);
        s.action(QStringLiteral("我关注的基金"))->trigger();
        QWidget *shown = w.tabs_view->currentWidget();
        QVERIFY(shown);
        auto *table = shown->findChild<QTreeWidget *>();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(s.service->request_count(path) > 0, 5000);
        QVERIFY(table->topLevelItemCount() == 0);
        QTRY_VERIFY_WITH_TIMEOUT(wait_sign_over(table), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(table->topLevelItemCount() > 0, 10000);
        QVERIFY(!wait_sign_over(table));
    }

private:
    static QString note_text(FeedbackDialog *dialog)
    {
        auto *note = dialog->findChild<QTextEdit *>();
        return note ? note->toPlainText() : QString();
    }
};

QTEST_MAIN(TestLoadRule)
#include "tst_load_rule.moc"
