// Starts the main window against an in-process stand-in service, signs in through the start window and
// opens pages and dialogs the way a user does, writing screenshots to <out>:
// - the start window as it opens (sign_in_password.png), its SMS code page (sign_in_sms.png) and the
//   password reset window (retrieve_password.png);
// - the main window just after the sign-in, the home page's first load of its market feeds failed
//   (market_overview_failed.png), then refreshed through its button, on the concept tab of its board
//   (market_overview_concept_tab.png);
// - through their menus: the three rankings (rank_open.png, rank_money.png, rank_exchange.png), the
//   three net-value lists and the REITs quotes (net_value_open.png, net_value_money.png,
//   net_value_exchange.png, reits.png), the fund companies (fund_company.png), the dividend ranking,
//   dividends and splits (dividend_rank.png, dividend.png, split.png);
// - with the log dock open: the fund companies' load failed (fund_company_failed.png) and the open-end
//   net values' second page failed (net_value_open_next_page_failed.png);
// - the ledger of three holdings in two groups: the group management dialog (group_management_dialog.png)
//   and the filled form of "添加基金" (transaction_dialog.png), each opened by its button; the profit
//   statistics through "收益分析" (profit_statistics.png) and three of its tabs
//   (profit_statistics_trend.png, profit_statistics_asset_trend.png, profit_statistics_calendar.png);
// - boxes.txt: every message box the run showed.
// Run under a display (xvfb-run). Usage: page_shots <out folder> [locale]
#include "main_interface/main_window.h"

#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "components/paged_fund_list_page.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "market_index/market_index_widget.h"
#include "market_index/modules/realtime_index_widget.h"
#include "user_ops/retrieve_password_dialog.h"
#include "user_ops/signup_widget.h"
#include "user_ops/start_widget.h"

#include "local_service.h"
#include "sample_data.h"
#include "service_state.h"
#include "shot_support/shot_run.h"
#include "shot_support/shot_support.h"
#include "shot_support/signed_in.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <utility>

using shot_support::grab;
using shot_support::on_next_modal;
using shot_support::settle;

namespace {

// The pictures asked for and the ones that failed, for the closing line and the exit status.
class Shots
{
public:
    explicit Shots(QString out) : out_(std::move(out)) {}

    QString path(const QString &name) const { return QDir(out_).filePath(name + QStringLiteral(".png")); }
    // The whole screen.
    void screen(const QString &name) { note(name, grab(path(name))); }
    // One window (a start window, a dialog) without the screen around it.
    void window(QWidget *widget, const QString &name)
    {
        note(name, widget && widget->grab().save(path(name)));
    }
    // A picture that was not taken at all (its window never came).
    void missing(const QString &name) { note(name, false); }

    const QStringList &failed() const { return failed_; }
    int taken() const { return taken_; }

private:
    void note(const QString &name, bool ok)
    {
        if (ok)
            ++taken_;
        else
            failed_.append(name);
    }

    QString out_;
    QStringList failed_;
    int taken_ = 0;
};

StartWidget *start_window()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *start = qobject_cast<StartWidget *>(widget); start && start->isVisible())
            return start;
    return nullptr;
}

// Triggers `action` (a menu command) and grabs the page it opens once its replies are in.
void open_by_menu(QAction *action, Shots &shots, const QString &name)
{
    action->trigger();
    settle(1800);
    shots.screen(name);
}

// Clicks `opener`, whose dialog runs modally, and grabs the dialog as `name` once `fill` (when given)
// has filled it in; the dialog is then closed.
void dialog_by_button(QAbstractButton *opener, Shots &shots, const QString &name,
                      const std::function<void(QWidget *)> &fill = {})
{
    bool grabbed = false;
    on_next_modal(1000, [&](QWidget *dialog) {
        if (fill)
            fill(dialog);
        settle(300);
        shots.window(dialog, name);
        grabbed = true;
    });
    opener->click();
    if (!grabbed)
        shots.missing(name);
    settle(800);
}

// A ledger "默认账本" of three holdings of user `user_id`, the first two in the group "稳健组合" and the
// third in "货币", each bought once half a year ago.
void add_ledger(LocalService &service, int user_id)
{
    service.with_state([user_id](ServiceState &state) {
        const int ledger_id =
            state
                .add_ledger(user_id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        const int steady = state.add_group(ledger_id, QStringLiteral("稳健组合")).id;
        const int money = state.add_group(ledger_id, QStringLiteral("货币")).id;
        const std::string bought = QDate::currentDate().addMonths(-6).toString(Qt::ISODate).toStdString();
        for (int i = 0; i < 3; ++i) {
            ServiceState::Holding *holding = state.holding_for_fund(
                user_id, ledger_id, SampleData::fund_code(i), SampleData::fund_abbr(i));
            holding->group_id = i < 2 ? steady : money;
            state.add_transaction(
                *holding, nlohmann::ordered_json{{"fund_code", SampleData::fund_code(i).toStdString()},
                                                 {"trade_type", "申购"},
                                                 {"trade_date", bought},
                                                 {"trade_amount", 1000.0 * (i + 1)},
                                                 {"trade_shares", 1000.0 * (i + 1)},
                                                 {"trade_net_value", 1.0}});
        }
    });
}

void sign_in_windows(Shots &shots, const QString &username, const QString &password)
{
    StartWidget *start = start_window();
    if (!start) {
        for (const char *name : {"sign_in_password", "sign_in_sms", "retrieve_password"})
            shots.missing(QLatin1String(name));
        return;
    }
    shots.window(start, QStringLiteral("sign_in_password"));

    // No control leads to the SMS code page: its place in the page stack shows it.
    auto *pages = start->findChild<SignupWidget *>();
    pages->setCurrentIndex(SignupWidget::SmsLoginPage);
    settle(300);
    shots.window(start, QStringLiteral("sign_in_sms"));
    pages->currentWidget()->findChild<QPushButton *>(QStringLiteral("btn_login_by_password"))->click();

    // The password reset window, opened as its opener does: no parent, application modal, shown.
    auto *reset = new RetrievePasswordDialog();
    reset->setWindowModality(Qt::ApplicationModal);
    reset->show();
    settle(500);
    shots.window(reset, QStringLiteral("retrieve_password"));
    delete reset;

    QWidget *form = pages->currentWidget();
    form->findChild<QLineEdit *>(QStringLiteral("edit_username"))->setText(username);
    form->findChild<QLineEdit *>(QStringLiteral("edit_password"))->setText(password);
    form->findChild<QPushButton *>(QStringLiteral("btn_login"))->click();
}

void home_page(MainWindow &window, LocalService &service, Shots &shots)
{
    shots.screen(QStringLiteral("market_overview_failed"));
    service.clear_faults();
    auto *home = window.findChild<MarketIndexWidget *>();
    if (!home) {
        shots.missing(QStringLiteral("market_overview_concept_tab"));
        return;
    }
    home->findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
    settle(2500);
    // The board's tabs are at the foot of its column: scrolled into view, the concept tab chosen.
    QTabWidget *boards = home->widget_market_index->tabs_industry;
    if (auto *column = home->findChild<QScrollArea *>())
        column->ensureWidgetVisible(boards);
    boards->setCurrentIndex(2);
    settle(500);
    shots.screen(QStringLiteral("market_overview_concept_tab"));
}

void list_pages(MainWindow &window, Shots &shots)
{
    const QList<std::pair<QAction *, QString>> pages = {
        {window.act_open_end_fund_rank, QStringLiteral("rank_open")},
        {window.act_money_fund_rank, QStringLiteral("rank_money")},
        {window.act_exchange_fund_rank, QStringLiteral("rank_exchange")},
        {window.act_open_end_fund_net_value, QStringLiteral("net_value_open")},
        {window.act_money_fund_income, QStringLiteral("net_value_money")},
        {window.act_exchange_traded_fund_net_value, QStringLiteral("net_value_exchange")},
        {window.act_reits_realtime_data, QStringLiteral("reits")},
        {window.act_fund_company, QStringLiteral("fund_company")},
        {window.act_fund_dividend_rank, QStringLiteral("dividend_rank")},
        {window.act_fund_dividend, QStringLiteral("dividend")},
        {window.act_fund_split, QStringLiteral("split")}};
    for (const auto &[action, name] : pages)
        open_by_menu(action, shots, name);
}

// With the log dock open, as on a laptop after a synchronisation: a list whose load fails says so in
// place with its reason (fund_company_failed.png), and a list whose next page fails marks it below its
// rows (net_value_open_next_page_failed.png).
void failed_lists(MainWindow &window, LocalService &service, Shots &shots)
{
    window.dock_log->show();
    // The page is open already: its 刷新 asks again.
    window.act_fund_company->trigger();
    settle(500);
    service.set_reply(QStringLiteral("/fund/fund_company_list_pagination"), 500, QByteArrayLiteral("{}"));
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == QStringLiteral("刷新"))
            button->click();
    }
    settle(1800);
    shots.screen(QStringLiteral("fund_company_failed"));
    service.clear_faults();
    window.act_open_end_fund_net_value->trigger();
    settle(1800);
    auto *list = window.findChild<PagedFundListPage *>();
    if (!list) {
        shots.missing(QStringLiteral("net_value_open_next_page_failed"));
        return;
    }
    service.set_reply(QStringLiteral("/fund_net_value/open_fund_net_value_pagination"), 500,
                      QByteArrayLiteral("{}"));
    for (PagedFundListPage *page : window.findChildren<PagedFundListPage *>()) {
        if (page->isVisible())
            list = page;
    }
    QScrollBar *bar = list->table()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle(1800);
    shots.screen(QStringLiteral("net_value_open_next_page_failed"));
    service.clear_faults();
    window.dock_log->hide();
}

void ledger(MainWindow &window, Shots &shots)
{
    window.act_fund_ledger->trigger();
    settle(1500);
    auto *page = window.findChild<FundLedgerWidget *>();
    const QStringList names = {QStringLiteral("group_management_dialog"),
                               QStringLiteral("transaction_dialog"),
                               QStringLiteral("profit_statistics"),
                               QStringLiteral("profit_statistics_trend"),
                               QStringLiteral("profit_statistics_asset_trend"),
                               QStringLiteral("profit_statistics_calendar")};
    if (!page || page->ledger_selector->ledger_combo->count() < 2) {
        for (const QString &name : names)
            shots.missing(name);
        return;
    }
    page->ledger_selector->ledger_combo->setCurrentIndex(1);
    settle(1500);
    auto *holdings = page->findChild<HoldingDetailWidget *>();

    dialog_by_button(holdings->btn_manage_group, shots, QStringLiteral("group_management_dialog"));
    dialog_by_button(holdings->btn_add, shots, QStringLiteral("transaction_dialog"), [](QWidget *modal) {
        if (auto *dialog = qobject_cast<TransactionDialog *>(modal)) {
            dialog->code_edit->setText(SampleData::fund_code(5));
            emit dialog->code_edit->editingFinished();
            dialog->amount_edit->setText(QStringLiteral("1000"));
            dialog->nav_edit->setText(QStringLiteral("1.2345"));
            dialog->remark_edit->setPlainText(QStringLiteral("定投"));
        }
    });

    page->nav_button_group->button(1)->click(); // "收益分析"
    settle(2000);
    shots.screen(QStringLiteral("profit_statistics"));
    auto *statistics = page->findChild<ProfitStatisticsWidget *>();
    const QList<std::pair<int, QString>> tabs = {{1, QStringLiteral("profit_statistics_trend")},
                                                 {2, QStringLiteral("profit_statistics_asset_trend")},
                                                 {6, QStringLiteral("profit_statistics_calendar")}};
    for (const auto &[tab, name] : tabs) {
        statistics->tab_widget->setCurrentIndex(tab);
        settle(2000); // the reply and the chart animation
        shots.screen(name);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    shot_support::ShotRun run(argc, argv);
    const QString &out = run.out;
    MsgBox::Recorder boxes; // no box blocks the run; every box is kept for boxes.txt
    // The question at the first show of the main window: the synchronised tables stay empty.
    boxes.answer(QMessageBox::No);

    LocalService service(300);
    if (!shot_support::ShotRun::serve(service))
        return 1;

    const QString username = QStringLiteral("13800000001");
    const QString password = QStringLiteral("secret-1");
    const int user_id = service.add_user(username, password);
    add_ledger(service, user_id);
    // The home page's first load after the sign-in fails on every market feed.
    service.set_reply(QStringLiteral("/stock_index/*"), 500, QByteArrayLiteral("{}"));

    Shots shots(out);
    MainWindow window;               // opens the local database and shows the start window
    shot_support::fill_archive(300); // the transaction form finds its fund's name here
    settle(1000);
    sign_in_windows(shots, username, password);
    settle(3000);
    home_page(window, service, shots);
    list_pages(window, shots);
    failed_lists(window, service, shots);
    ledger(window, shots);

    QFile file(QDir(out).filePath(QStringLiteral("boxes.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        for (const MsgBox::Shown &shown : boxes.shown())
            stream << shown.title << " | " << shown.text << '\n';
    }
    const bool ok = shots.failed().isEmpty();
    std::printf("%d saved%s\n", shots.taken(),
                ok ? "" : qPrintable(QStringLiteral(", failed: ") + shots.failed().join(QLatin1Char(' '))));
    return ok ? 0 : 1;
}
