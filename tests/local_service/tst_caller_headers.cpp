// Paths that several windows call with different headers: each caller, opened as the program opens
// it, sends its own Content-Type. The stand-in is told which one the caller under test sends
// (LocalService::expect_content_type), so a request with another caller's header is noted and fails
// the test.

#include "fake_sign_in_target.h"
#include "local_service_fixture.h"
#include "main_window_harness.h"
#include "sample_data.h"
#include "service_state.h"
#include "test_database.h"

#include "common/clock.h"
#include "common/token_manager.h"
#include "components/custom_tree_widget_item.h"
#include "components/delegated_table.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "fund_detail/cumulative_net_value_trend_widget.h"
#include "fund_detail/fund_detail_widget.h"
#include "fund_detail/unit_net_value_trend_widget.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "options/option_config.h"
#include "services/ledger_rows.h"
#include "user_ops/login_by_sms_widget.h"
#include "user_ops/retrieve_password_dialog.h"
#include "user_ops/signup_widget.h"
#include "user_ops/start_widget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <nlohmann/json.hpp>

namespace {

// The service is told to expect this text and one test compares it with the raw header, so its
// exact spelling counts, down to the missing blank after the semicolon.
const QByteArray json_utf8 = "application/json;charset=UTF-8";
const QByteArray json_plain = "application/json";
// Stands for a request that carries no Content-Type at all.
const QByteArray none;
const QString history_path = QStringLiteral("/fund/open_fund_history_net_value");
const QString overview_path = QStringLiteral("/fund/fund_overview");
const QString sms_path = QStringLiteral("/sms_code/");
// These two are the values of the query parameter `indicator`. Both histories come from the same
// path, so this text alone tells one request from the other, in the expectations as well as in the
// counts.
const QString unit = QStringLiteral("单位净值走势");
const QString cumulative = QStringLiteral("累计净值走势");

// Requests to the history path with `indicator`.
int history_requests(LocalServiceFixture &service, const QString &indicator)
{
    // Each comparison adds 1 or 0, so requests to the path with the other indicator are passed
    // over.
    int count = 0;
    for (const ServiceRequest &request : service->requests_to(history_path))
        count += request.query_value(QStringLiteral("indicator")) == indicator;
    return count;
}

} // namespace

class TestCallerHeaders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void net_value_tab_asks_both_histories_as_json();
    void cumulative_tab_asks_its_history_without();
    void holding_detail_asks_unit_as_json_and_cumulative_without();
    void fund_list_archive_without();
    void main_window_search_archive_without();
    void sms_sign_in_code_as_json_with_charset();
    void password_reset_code_as_plain_json();

private:
    std::unique_ptr<TestDatabase> db_;
    // `service_->` reaches the fixture, while `(*service_)->` goes on through the fixture's own
    // arrow operator to the service it runs. Expectations and recorded requests belong to the
    // latter.
    std::unique_ptr<LocalServiceFixture> service_;
    // Collects the texts of message boxes; most tests end by comparing them with an empty list, so
    // an unexpected box fails the test.
    std::unique_ptr<MsgBox::Recorder> boxes_;
};

void TestCallerHeaders::init()
{
    // With the day fixed, nothing that asks the clock for today depends on when the test runs.
    Clock::set_fixed(QDate(2026, 5, 26));
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
}

void TestCallerHeaders::cleanup()
{
    // The handlers set by the tests capture a local list by reference. That list is gone once the
    // test returns, so the handler is dropped here before another test could call it.
    FundDetailOpener::set_handler({});
    // Taken down in the reverse order of init(). The search test has already released the boxes
    // and the database, and resetting an empty pointer does nothing.
    boxes_.reset();
    service_.reset();
    db_.reset();
    Clock::reset();
}

// The detail window's net-value tab downloads the unit history and, with the trend switched, the
// cumulative history, both with the JSON Content-Type.
void TestCallerHeaders::net_value_tab_asks_both_histories_as_json()
{
    (*service_)->expect_content_type(history_path, json_utf8, QStringLiteral("indicator"), unit);
    (*service_)->expect_content_type(history_path, json_utf8, QStringLiteral("indicator"), cumulative);
    // Opening the window sends the unit request by itself, so both expectations have to be in
    // place before this line.
    FundDetailWidget window(SampleData::fund_code(0));
    window.show();
    // The cast gives null if the first tab is of another type, and the check below then ends the
    // test before the pointer is used.
    auto *tab = qobject_cast<FundUnitNetValueTrendWidget *>(window.tabs_view->widget(0));
    QVERIFY(tab);
    // Waiting for the unit request before switching the trend fixes the order of the two requests;
    // the header check further down takes the last one for the cumulative request.
    QTRY_COMPARE(history_requests(*service_, unit), 1);
    tab->combo_trend->setCurrentIndex(1);
    QTRY_COMPARE(history_requests(*service_, cumulative), 1);
    // The request count rises as soon as the service is asked. The column title changes only when
    // the table has turned to the other trend, so this waits for the window as well.
    QTRY_COMPARE(tab->table_net_value->headerItem()->text(1), QStringLiteral("累计净值"));
    QCOMPARE((*service_)->last_request(history_path).header("Content-Type"), json_utf8);
    QCOMPARE(boxes_->texts(), QStringList());
}

// The fund-versus-index tab asks for the cumulative history without a Content-Type.
void TestCallerHeaders::cumulative_tab_asks_its_history_without()
{
    (*service_)->expect_content_type(history_path, json_utf8, QStringLiteral("indicator"), unit);
    (*service_)->expect_content_type(history_path, none, QStringLiteral("indicator"), cumulative);
    FundDetailWidget window(SampleData::fund_code(0));
    window.show();
    // The first tab's unit request must be in before the tab is changed. Otherwise it could arrive
    // second, and the last request examined below would be the wrong one.
    QTRY_COMPARE(history_requests(*service_, unit), 1);
    window.tabs_view->setCurrentIndex(1);
    QTRY_COMPARE(history_requests(*service_, cumulative), 1);
    auto *tab = qobject_cast<FundCumulativeNetValueTrendWidget *>(window.tabs_view->widget(1));
    QVERIFY(tab);
    QTRY_VERIFY_WITH_TIMEOUT(tab->_compare_series, 15000); // a loaded machine reads the history slowly
    QVERIFY(!(*service_)->last_request(history_path).has_header("Content-Type"));
    QCOMPARE(boxes_->texts(), QStringList());
}

// The ledger's holding detail asks for the unit history with the JSON Content-Type and for the
// cumulative history without.
void TestCallerHeaders::holding_detail_asks_unit_as_json_and_cumulative_without()
{
    const QString code = SampleData::fund_code(0);
    const auto user = service_->add_signed_in_user();
    // The token manager is one instance for the whole process. The guard below clears the token on
    // every way out, including the early return of a failed check, so that later tests start
    // without it.
    TokenManager::instance().set_token(user.token);
    TokenManager::instance().set_user_id(user.id);
    const auto signed_out = qScopeGuard([] { TokenManager::instance().set_token(QString()); });
    OptionConfig::insert_fund_archive(code, "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN");
    TestDatabase::exec(
        QStringLiteral("INSERT INTO fund_net_value (fund_code, fund_abbr) VALUES ('%1', '青岚')").arg(code));
    // Filled while the service's state is at hand and used after that block, when the dialog is
    // built from it.
    nlohmann::ordered_json holding;
    (*service_)->with_state([&](ServiceState &state) {
        const int ledger_id =
            state
                .add_ledger(user.id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        ServiceState::Holding *held =
            state.holding_for_fund(user.id, ledger_id, code, QStringLiteral("青岚"));
        state.add_transaction(*held, nlohmann::ordered_json{{"fund_code", code.toStdString()},
                                                            {"trade_type", "申购"},
                                                            {"trade_date", "2026-05-01"},
                                                            {"trade_amount", 100},
                                                            {"trade_shares", 100},
                                                            {"trade_net_value", 1.0}});
        // Read after the purchase is added, so the JSON describes a holding that already has its
        // 100 shares at 1.0.
        holding = state.holding_json(*held);
    });
    (*service_)->expect_content_type(history_path, json_utf8, QStringLiteral("indicator"), unit);
    (*service_)->expect_content_type(history_path, none, QStringLiteral("indicator"), cumulative);

    AssetDetailDialog dialog(services::read_ledger_holding(holding));
    dialog.query_data();
    // Only the cumulative request is waited for. The unit count is then compared at once, which
    // requires that the unit request has gone out by that time, and exactly once.
    QTRY_COMPARE(history_requests(*service_, cumulative), 1);
    QCOMPARE(history_requests(*service_, unit), 1);
    QTRY_VERIFY(dialog.compare_series != nullptr);
    QCOMPARE(boxes_->texts(), QStringList());
}

// "查看基金档案" on a fund list row looks the overview up without a Content-Type.
void TestCallerHeaders::fund_list_archive_without()
{
    (*service_)->expect_content_type(overview_path, none);
    QStringList opened;
    // The handler takes the place of opening a detail window and only notes the code, so the
    // comparison below shows that the fund was opened once and with the right code.
    FundDetailOpener::set_handler(
        [&opened](const QString &code, std::optional<FundPrimaryClassification>) { opened << code; });
    QWidget page;
    auto *table = new DelegatedTable(
        &page, [] {}, FundPrimaryClassification::OpenEndFund);
    table->setParent(&page);
    table->setColumnCount(4);
    auto *item = new CustomTreeWidgetItem();
    // The row's data goes in before its text, since the text of column 2 is derived from the same
    // item.
    item->setData(0, Qt::UserRole, QVariantMap{{"fund_code", SampleData::fund_code(3)}});
    item->setText(2, DelegatedTable::row_fund_code(item, true));
    table->append_rows({item});
    // The action is called directly, without a menu, so the row it is to work on is made current
    // first.
    table->setCurrentItem(item);
    table->on_action_view_archive();
    QTRY_COMPARE(opened, QStringList{SampleData::fund_code(3)});
    QCOMPARE((*service_)->request_count(overview_path), 1);
    QCOMPARE(boxes_->texts(), QStringList());
}

// A fund picked from the main window's search looks the overview up without a Content-Type.
void TestCallerHeaders::main_window_search_archive_without()
{
    // The main window opens the database of its own home and records its own boxes.
    boxes_.reset();
    db_.reset();
    (*service_)->expect_content_type(overview_path, none);
    const QString code = SampleData::fund_code(4);
    MainWindowHarness h;
    QStringList opened;
    FundDetailOpener::set_handler(
        [&opened](const QString &picked, std::optional<FundPrimaryClassification>) { opened << picked; });
    // Inserted only now because the main window has opened its own database by this point. With
    // this single fund in the archive the search has one match, which the popup count below relies
    // on.
    QVERIFY(OptionConfig::batch_insert_fund_archive({{code, "QLB", "青岚稳健", "混合型", "QINGLAN"}}));
    h.window->edit_search->setText(code);
    h.window->on_edit_search_return_pressed();
    QTreeWidget *popup = h.window->fund_tree_popup;
    QCOMPARE(popup->topLevelItemCount(), 1);
    // Emitting the signal stands for the user's click on the found row.
    emit popup->itemClicked(popup->topLevelItem(0), 0);
    QTRY_COMPARE(opened, QStringList{code});
    QCOMPARE((*service_)->request_count(overview_path), 1);
}

// The SMS sign-in asks for its code with the JSON Content-Type and its character set.
void TestCallerHeaders::sms_sign_in_code_as_json_with_charset()
{
    (*service_)->expect_content_type(sms_path, json_utf8);
    // The start window keeps a pointer to the target and the target one back. Declared first, the
    // target is destroyed last and outlives the window.
    FakeSignInTarget target;
    StartWidget start(&target);
    target.start_window = &start;
    start.findChild<SignupWidget *>()->setCurrentIndex(SignupWidget::SmsLoginPage);
    auto *page = start.findChild<LoginBySmsWidget *>();
    QVERIFY(page);
    page->findChild<QLineEdit *>(QStringLiteral("edit_username"))->setText(QStringLiteral("13800000001"));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btn_get_code")), Qt::LeftButton);
    QVERIFY(service_->wait_for_requests(1, 5000, sms_path));
    // A code on record for this number shows that the service has handled the request, not merely
    // received it.
    QTRY_VERIFY(!(*service_)->last_sms_code(QStringLiteral("13800000001")).isEmpty());
    QCOMPARE(boxes_->texts(), QStringList());
}

// The password reset asks for its code as plain "application/json".
void TestCallerHeaders::password_reset_code_as_plain_json()
{
    (*service_)->expect_content_type(sms_path, json_plain);
    (*service_)->add_user(QStringLiteral("13600000001"), QStringLiteral("old"));
    // The dialog lives on the heap and is deleted by the guard, also after a failed check, and so
    // before cleanup() takes the service away.
    auto *dialog = new RetrievePasswordDialog();
    const auto closed = qScopeGuard([dialog] { delete dialog; });
    dialog->show();
    // The same number as the user added above, since the reset concerns an existing account.
    dialog->findChild<QLineEdit *>(QStringLiteral("edit_username"))->setText(QStringLiteral("13600000001"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btn_get_verify_code")),
                      Qt::LeftButton);
    QVERIFY(service_->wait_for_requests(1, 5000, sms_path));
    QTRY_VERIFY(!(*service_)->last_sms_code(QStringLiteral("13600000001")).isEmpty());
    QCOMPARE(boxes_->texts(), QStringList());
}

// The tests create widgets, so they need the full application object that this macro sets up.
QTEST_MAIN(TestCallerHeaders)
#include "tst_caller_headers.moc"
