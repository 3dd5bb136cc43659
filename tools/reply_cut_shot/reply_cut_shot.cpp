// Builds the signed-in main window against an in-process stand-in service and sends changes whose
// replies a real network cuts or delays, as the user does (the ledger page's 添加 button, the Help
// menu's feedback, the ranking's context menu), writing screenshots and boxes.txt to <out>:
//  - purchase_dropped.png, purchase_dropped_box.png: a purchase the service stores, then the
//    connection closes before the status line;
//  - feedback_dropped_box.png: a feedback note stored, then the connection closed;
//  - late_at_45s_ledger.png: a follow and a purchase the service answers only at 35 s, within their
//    limit, 45 s after they were sent (the purchase told of at 10 s, both read when the answer
//    comes); late_at_66s_ledger.png and late_at_66s_ranking.png: the record and the star shown
//    without any action; counts.txt also says what was shown 2 s after the answer;
//  - counts.txt: the records, notes and follows the service holds, and the requests it got.
// Run under a display (xvfb-run); it takes about 70 s. Usage: reply_cut_shot <out folder> [locale]
#include "main_interface/main_window.h"

#include "local_service.h"
#include "sample_data.h"
#include "service_state.h"
#include "shot_support/shot_run.h"
#include "shot_support/shot_support.h"
#include "shot_support/signed_in.h"

#include "components/delegated_table.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/holding_detail_widget.h"
#include "main_interface/feedback.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

using shot_support::settle;

namespace {

// Fills the purchase dialog in front and sends it.
void send_purchase(QWidget *modal, const QString &code)
{
    auto *dialog = qobject_cast<TransactionDialog *>(modal);
    if (!dialog)
        return;
    dialog->code_edit->setText(code);
    emit dialog->code_edit->editingFinished();
    dialog->amount_edit->setText("1000");
    dialog->nav_edit->setText("1");
    dialog->shares_edit->setText("1000");
    dialog->button_box->button(QDialogButtonBox::Ok)->click();
    // A dialog that does not close by itself ends the run's wait on it.
    QTimer::singleShot(5000, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Runs `act` on the modal window in front `ms` from now (without closing it).
void on_modal(int ms, std::function<void(QWidget *)> act)
{
    QTimer::singleShot(ms, [act = std::move(act)] {
        if (QWidget *modal = QApplication::activeModalWidget())
            act(modal);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    shot_support::ShotRun run(argc, argv);
    const QDir out(run.out);
    MsgBox::Recorder boxes; // no box blocks the run; each box is kept, and pictured as it comes
    QStringList box_files;
    int box_count = 0;
    boxes.on_box([&](QMessageBox &box) {
        box.adjustSize();
        const QString name = QStringLiteral("box_%1.png").arg(++box_count);
        box.grab().save(out.filePath(name));
        box_files.append(name + ": " + box.text());
    });

    LocalService service(300);
    if (!shot_support::ShotRun::serve(service))
        return 1;
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    MainWindow window;
    shot_support::fill_archive(300);
    const int user_id = service.add_user(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    int ledger_id = 0;
    service.with_state([&](ServiceState &state) {
        ledger_id =
            state
                .add_ledger(user_id, nlohmann::ordered_json{{"ledger_name", "默认账本"}, {"description", ""}})
                .id;
        ServiceState::Holding *holding =
            state.holding_for_fund(user_id, ledger_id, SampleData::fund_code(1), SampleData::fund_abbr(1));
        state.add_transaction(*holding,
                              nlohmann::ordered_json{{"fund_code", SampleData::fund_code(1).toStdString()},
                                                     {"trade_type", "申购"},
                                                     {"trade_date", "2026-05-01"},
                                                     {"trade_amount", 1000.0},
                                                     {"trade_shares", 1000.0},
                                                     {"trade_net_value", 1.0}});
    });
    shot_support::sign_in(window, service, user_id);
    window.resize(1400, 860);
    window.show();
    settle(1500);
    const QString purchases = QStringLiteral("/fund_ledger/%1/transactions").arg(ledger_id);
    const auto records = [&] {
        int count = 0;
        service.with_state(
            [&](ServiceState &state) { count = int(state.transactions_of(user_id, ledger_id).size()); });
        return count;
    };
    QStringList counts;

    // A purchase stored, then the connection closed before the status line.
    window.act_fund_ledger->trigger();
    settle(2500);
    QWidget *ledger_page = window.findChild<QTabWidget *>()->currentWidget();
    auto *holdings = ledger_page->findChild<HoldingDetailWidget *>();
    auto *selector = ledger_page->findChild<QComboBox *>();
    if (!holdings || !selector || selector->count() < 2)
        return 1;
    selector->setCurrentIndex(1); // the ledger's holdings
    settle(2500);
    ServiceFault dropped;
    dropped.drop_after_route = true;
    dropped.times = 1;
    service.set_fault(purchases, dropped);
    on_modal(800, [&](QWidget *modal) { send_purchase(modal, SampleData::fund_code(2)); });
    holdings->btn_add->click();
    settle(2500);
    window.grab().save(out.filePath(QStringLiteral("purchase_dropped.png")));
    counts << QStringLiteral("purchase dropped: %1 POST, %2 records (1 before)")
                  .arg(service.request_count(purchases))
                  .arg(records());

    // A feedback note stored, then the connection closed.
    service.set_fault(QStringLiteral("/common/feedback"), dropped);
    // The feedback window is not modal: it is found among the windows on screen.
    QTimer::singleShot(800, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<FeedbackDialog *>(top);
            if (dialog && dialog->isVisible()) {
                dialog->edit_content->setPlainText(QStringLiteral("意见"));
                dialog->btn_ok->click();
                break;
            }
        }
    });
    window.act_feedback->trigger();
    settle(1500);
    int notes = 0;
    service.with_state([&](ServiceState &state) { notes = int(state.feedback.size()); });
    counts << QStringLiteral("feedback dropped: %1 POST, %2 notes stored")
                  .arg(service.request_count(QStringLiteral("/common/feedback")))
                  .arg(notes);

    // A follow and a purchase the service answers only at 35 s (their time-out is 30 s and 10 s).
    ServiceFault late;
    late.delay_ms = 35000;
    late.route_after_delay = true;
    late.route_when_gone = true;
    late.times = 1;
    service.set_fault(purchases, late);
    service.set_fault(QStringLiteral("/user/follow_fund"), late);
    window.act_open_end_fund_rank->trigger();
    settle(2500);
    QWidget *ranking = window.findChild<QTabWidget *>()->currentWidget();
    auto *table = ranking->findChild<DelegatedTable *>();
    QString followed_code;
    if (table && table->topLevelItemCount() > 0) {
        table->setCurrentItem(table->topLevelItem(0));
        followed_code = DelegatedTable::row_fund_code(table->topLevelItem(0));
        table->_on_action_add_followed();
    }
    QElapsedTimer since;
    since.start();
    window.act_fund_ledger->trigger();
    on_modal(300, [&](QWidget *modal) { send_purchase(modal, SampleData::fund_code(3)); });
    holdings->btn_add->click(); // returns once the dialog has closed (told at 10 s)
    const auto settle_until = [&](qint64 ms) {
        if (since.elapsed() < ms)
            settle(int(ms - since.elapsed()));
    };
    const auto star_of = [&] {
        if (!table)
            return false;
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            if (DelegatedTable::row_fund_code(table->topLevelItem(i)) == followed_code)
                return DelegatedTable::row_followed(table->topLevelItem(i));
        return false;
    };
    // Two seconds after the service's answer: the answers are read as they come.
    settle_until(37000);
    counts << QStringLiteral("at 37 s: %1 records stored, %2 rows on the holdings page, star of %3: %4, "
                             "follow still pending: %5")
                  .arg(records())
                  .arg(holdings->holding_tree->topLevelItemCount())
                  .arg(followed_code, star_of() ? "shown" : "not shown",
                       table && table->is_pending(followed_code) ? "yes" : "no");
    settle_until(45000);
    window.grab().save(out.filePath(QStringLiteral("late_at_45s_ledger.png")));
    counts << QStringLiteral("at 45 s: %1 records stored, %2 rows on the holdings page, follows %3")
                  .arg(records())
                  .arg(holdings->holding_tree->topLevelItemCount())
                  .arg(service.followed_codes(user_id).join(','));
    settle_until(66000);
    window.grab().save(out.filePath(QStringLiteral("late_at_66s_ledger.png")));
    window.findChild<QTabWidget *>()->setCurrentWidget(ranking);
    settle(500);
    window.grab().save(out.filePath(QStringLiteral("late_at_66s_ranking.png")));
    const bool star = star_of();
    counts << QStringLiteral("at 66 s: %1 records, %2 rows on the holdings page, follows %3, star of %4: %5, "
                             "%6 purchase POSTs, %7 follow POSTs")
                  .arg(records())
                  .arg(holdings->holding_tree->topLevelItemCount())
                  .arg(service.followed_codes(user_id).join(','), followed_code)
                  .arg(star ? "shown" : "not shown")
                  .arg(service.request_count(purchases))
                  .arg(service.request_count(QStringLiteral("/user/follow_fund")));

    QFile file(out.filePath(QStringLiteral("counts.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        for (const QString &line : counts + box_files)
            stream << line << '\n';
    }
    return 0;
}
