// The net value of the trade date, looked up by the entry dialogs of the holdings page ("添加基金",
// "加仓", "修改", "转换") as the user types a date: a look-up that brings no whole reply (an HTTP
// error, a connection cut half-way, no answer within its limit, a body that is no JSON) says beside
// the field that it failed, with its reason, and a click there looks up again; only a whole reply
// without the day says that the day has no net value. Each dialog is opened from its button or menu
// and typed into as a user does.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "typed_keys.h"

#include "common/clock.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "options/option_config.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using json = nlohmann::ordered_json;

namespace {

const QString CODE = QStringLiteral("000001");
const QString DATE = QStringLiteral("2026-05-20");

// A unit net value history with the given rows (date, value).
QByteArray history(const QList<std::pair<QString, double>> &rows)
{
    json data = json::array();
    for (const auto &[date, value] : rows)
        data.push_back(json{{"净值日期", date.toStdString()}, {"单位净值", value}});
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}

// What the user reads beside a net-value field: the notice over its note while one is up, else the
// note's own text.
QString beside(QLabel *note)
{
    if (ViewNotice *notice = ViewNotice::shown_on(note))
        return notice->text();
    return note->text();
}

} // namespace

class TestNetValueLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup()
    {
        page.reset();
        env.reset();
    }
    void failed_lookup_said_beside_the_field_data();
    void failed_lookup_said_beside_the_field();
    void slow_lookup_says_it_runs();
    void refusal_is_no_missing_day_data();
    void refusal_is_no_missing_day();

private:
    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<HoldingDetailWidget> page;
    // Clicks the holding of CODE on the page.
    bool choose_holding();
    // Opens the dialog `opener` names as the user does; `act` runs on it while it is the modal one.
    // True when it was shown.
    bool open(const QString &opener, const std::function<void(QDialog *)> &act);
};

void TestNetValueLookup::init()
{
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    // Only a look-up without an answer waits for its limit; every answer is read however late.
    LedgerChangeDialog::set_request_timeout_ms(10000);
    QVERIFY(OptionConfig::insert_fund_archive(CODE, "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLB", "青岚稳健债券", "债券型-长债", "QINGLAN"));
    env->add_holding(CODE, QStringLiteral("青岚成长混合A"), 100);
    page = holdings_page(*env, 1);
    QVERIFY(page);
}

bool TestNetValueLookup::choose_holding()
{
    QTreeWidget *tree = page->holding_tree;
    QTreeWidgetItem *row = holding_row(*page, CODE);
    if (!row)
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    return tree->currentItem() == row;
}

bool TestNetValueLookup::open(const QString &opener, const std::function<void(QDialog *)> &act)
{
    bool shown = false;
    when_modal<QDialog>(
        [act](QDialog *dialog) {
            end_later(dialog, 60000);
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        },
        &shown);
    if (opener == QStringLiteral("添加基金")) {
        QTest::mouseClick(page->btn_add, Qt::LeftButton);
    } else if (opener == QStringLiteral("修改")) {
        if (!choose_holding() ||
            !QTest::qWaitFor([this] { return page->transaction_tree->topLevelItemCount() == 1; }))
            return false;
        QTreeWidgetItem *trade = page->transaction_tree->topLevelItem(0);
        const QPoint at = page->transaction_tree->visualItemRect(trade).center();
        QTest::mouseClick(page->transaction_tree->viewport(), Qt::LeftButton, {}, at);
        choose_in_next_menu(QStringLiteral("修改"));
        emit page->transaction_tree->customContextMenuRequested(at);
    } else {
        if (!choose_holding())
            return false;
        QTest::mouseClick(opener == QStringLiteral("加仓") ? page->btn_increase : page->btn_convert,
                          Qt::LeftButton);
    }
    return shown;
}

// The look-up fails as the row says; the user reads why beside the net value (nothing typed there,
// no box, never "没有净值"), the service heals, a click on the failure fills the net value of the
// date typed; a date the healed reply lacks then says that it has no net value.
void TestNetValueLookup::failed_lookup_said_beside_the_field_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("fault"); // "500", "cut", "hang", "not json"
    QTest::addColumn<QString>("text");  // beside the field
    const QString click = QStringLiteral(" (点击此处重新载入)");
    const struct
    {
        const char *fault;
        QString text;
    } faults[] = {
        {"500", QStringLiteral("API请求失败: 服务器内部错误（HTTP 500）") + click},
        {"cut", QStringLiteral("API请求失败: 连接在完整应答前中断") + click},
        {"hang", QStringLiteral("API请求失败: 请求超时") + click},
        {"not json", QStringLiteral("解析API响应失败: 返回内容不是有效的 JSON") + click},
    };
    for (const char *opener : {"添加基金", "加仓", "修改", "转换"})
        for (const auto &fault : faults)
            QTest::addRow("%s, %s", opener, fault.fault)
                << QString::fromUtf8(opener) << QString::fromLatin1(fault.fault) << fault.text;
}

void TestNetValueLookup::failed_lookup_said_beside_the_field()
{
    QFETCH(QString, opener);
    QFETCH(QString, fault);
    QFETCH(QString, text);
    if (fault == QStringLiteral("500")) {
        env->service->set_reply(HISTORY, 500, "{}");
    } else if (fault == QStringLiteral("cut")) {
        env->service->set_cut_after_half_body(HISTORY);
    } else if (fault == QStringLiteral("hang")) {
        env->service->set_no_answer(HISTORY);
        LedgerChangeDialog::set_request_timeout_ms(1000);
    } else {
        env->service->set_reply(HISTORY, 200, "not json");
    }

    QString failed_note, nav_while_failed, filled, missing_note;
    QVERIFY(open(opener, [&](QDialog *dialog) {
        auto *purchase = qobject_cast<TransactionDialog *>(dialog);
        auto *conversion = qobject_cast<ConversionDialog *>(dialog);
        QVERIFY(purchase || conversion);
        QLineEdit *nav = purchase ? purchase->nav_edit : conversion->from_nav_edit;
        QLabel *note = purchase ? purchase->nav_note : conversion->from_nav_note;
        QDateEdit *date = purchase ? purchase->buy_date_edit : conversion->convert_date_edit;
        if (opener == QStringLiteral("添加基金")) {
            QVERIFY(type_into(purchase->code_edit, CODE));
            tab_on();
        } else if (conversion) {
            QVERIFY(type_into(conversion->convert_shares_edit, QStringLiteral("40")));
            QVERIFY(type_into(conversion->to_fund_code_edit, QStringLiteral("000002")));
            tab_on();
        }
        const int before = env->service->request_count(HISTORY);
        QVERIFY(type_into(date, DATE));
        QTRY_VERIFY_WITH_TIMEOUT(env->service->request_count(HISTORY) > before, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(beside(note) == text, 15000);
        failed_note = beside(note);
        nav_while_failed = nav->text();

        // The service heals; the user clicks the failure.
        env->service->clear_fault(HISTORY);
        env->service->set_reply(HISTORY, 200, history({{"2026-05-19", 1.2}, {DATE, 1.25}}));
        LedgerChangeDialog::set_request_timeout_ms(10000);
        ViewNotice *notice = ViewNotice::shown_on(note);
        QVERIFY(notice);
        QTest::mouseClick(notice, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!nav->text().isEmpty(), 15000);
        filled = nav->text();
        QVERIFY(!ViewNotice::shown_on(note));

        // A whole reply without the day: no net value of it.
        QVERIFY(type_into(date, QStringLiteral("2026-05-22")));
        QTRY_VERIFY_WITH_TIMEOUT(!beside(note).isEmpty() && !ViewNotice::shown_on(note), 15000);
        missing_note = beside(note);
    }));
    QCOMPARE(failed_note, text);
    QCOMPARE(nav_while_failed, QString());
    QCOMPARE(filled, QStringLiteral("1.25"));
    QCOMPARE(missing_note, opener == QStringLiteral("转换")
                               ? QStringLiteral("2026-05-22 没有净值, 请输入净值")
                               : QStringLiteral("2026-05-22 没有净值, 请输入当日净值"));
    QCOMPARE(env->boxes.texts(), QStringList());
}

// While a slow look-up runs, the note beside the field says so; its value fills the field when it
// comes, and the sign goes.
void TestNetValueLookup::slow_lookup_says_it_runs()
{
    env->delay(HISTORY, 1500, history({{DATE, 1.25}}));
    QString while_running, filled;
    bool sign_after = true;
    QVERIFY(open(QStringLiteral("添加基金"), [&](QDialog *dialog) {
        auto *purchase = qobject_cast<TransactionDialog *>(dialog);
        QVERIFY(purchase);
        QVERIFY(type_into(purchase->code_edit, CODE));
        tab_on();
        QVERIFY(type_into(purchase->buy_date_edit, DATE));
        QTRY_VERIFY(env->service->request_count(HISTORY) > 0);
        while_running = beside(purchase->nav_note);
        QTRY_VERIFY_WITH_TIMEOUT(!purchase->nav_edit->text().isEmpty(), 15000);
        filled = purchase->nav_edit->text();
        sign_after = ViewNotice::shown_on(purchase->nav_note) != nullptr;
    }));
    QCOMPARE(while_running, QStringLiteral("载入中…"));
    QCOMPARE(filled, QStringLiteral("1.25"));
    QVERIFY(!sign_after);
}

// A reply that refuses the look-up (its code is not 200) or lacks its list is no day without a net
// value: it failed, and says so beside the field, without a box.
void TestNetValueLookup::refusal_is_no_missing_day_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << QByteArray(R"({"code":500,"message":"净值服务维护中"})")
                             << QStringLiteral("API请求失败: 净值服务维护中 (点击此处重新载入)");
    QTest::newRow("no list") << QByteArray(R"({"code":200,"message":"success","data":{"x":1}})")
                             << QStringLiteral("解析API响应失败: 数据不是行的列表 (点击此处重新载入)");
}

void TestNetValueLookup::refusal_is_no_missing_day()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    env->service->set_reply(HISTORY, 200, body);
    QString note_text;
    bool failure_shown = false;
    QVERIFY(open(QStringLiteral("添加基金"), [&](QDialog *dialog) {
        auto *purchase = qobject_cast<TransactionDialog *>(dialog);
        QVERIFY(purchase);
        QVERIFY(type_into(purchase->code_edit, CODE));
        tab_on();
        QVERIFY(type_into(purchase->buy_date_edit, DATE));
        QTRY_VERIFY_WITH_TIMEOUT(!beside(purchase->nav_note).isEmpty() &&
                                     env->service->request_count(HISTORY) >= 2 && client_idle(),
                                 15000);
        note_text = beside(purchase->nav_note);
        ViewNotice *notice = ViewNotice::shown_on(purchase->nav_note);
        failure_shown = notice && notice->state() == ViewNotice::State::Failed;
    }));
    QVERIFY2(failure_shown, qPrintable(note_text));
    QCOMPARE(note_text, text);
    QCOMPARE(env->boxes.texts(), QStringList());
}

QTEST_MAIN(TestNetValueLookup)
#include "tst_net_value_lookup.moc"
