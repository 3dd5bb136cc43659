#pragma once

// The ledger page as the program opens it and the changes a user makes on its pages: the page with
// its ledger list loaded, a ledger chosen, a purchase made with "添加基金", and what the service
// holds afterwards.

#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/fund_ledger_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_selector_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "options/option_config.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

// The ledger page, shown, once its ledger list and the account summary it opens on have loaded
// (null when they do not within five seconds).
inline std::unique_ptr<FundLedgerWidget> open_ledger_page()
{
    auto ledger_page = std::make_unique<FundLedgerWidget>(nullptr);
    ledger_page->resize(1400, 800);
    ledger_page->show();
    QSignalSpy status(ledger_page.get(), &BasicWidget::status_bar_text_changed);
    ledger_page->refresh();
    const auto summary_loaded = [&status] {
        int answered = 0;
        for (const QList<QVariant> &arguments : std::as_const(status)) {
            const QString text = arguments.at(0).toString();
            answered += text == QStringLiteral("查询汇总统计信息完成.") ||
                                text == QStringLiteral("查询用户各个账本所有基金数据完成.") ||
                                text == QStringLiteral("查询汇总收益走势数据完成.")
                            ? 1
                            : 0;
        }
        return answered == 3;
    };
    if (!QTest::qWaitFor(
            [&] { return ledger_page->ledger_selector->ledger_combo->count() >= 2 && summary_loaded(); }))
        return nullptr;
    return ledger_page;
}

// Chooses `ledger` in the page's selector.
inline void choose_ledger(FundLedgerWidget *ledger_page, int ledger)
{
    QComboBox *combo = ledger_page->ledger_selector->ledger_combo;
    combo->setCurrentIndex(combo->findData(QVariant::fromValue(services::LedgerId(ledger))));
}

// Clicks the navigation button `index` ("持仓明细", "收益分析", "交易记录").
inline void navigate(FundLedgerWidget *ledger_page, int index)
{
    QTest::mouseClick(ledger_page->nav_button_group->button(index), Qt::LeftButton);
}

// Buys `amount` units of `code` (put in the local fund archive first, as after a synchronisation)
// at net value 1 with "添加基金" of the holdings page; true once the dialog was sent and has closed.
inline bool buy_with_add_fund(HoldingDetailWidget *holdings, const QString &code, int amount)
{
    if (!OptionConfig::query_fund_archive_by_code(code) &&
        !OptionConfig::insert_fund_archive(code, QStringLiteral("XJJ"), QStringLiteral("新基金"),
                                           QStringLiteral("债券型-长债"), QStringLiteral("QINGLAN")))
        return false;
    bool sent = false;
    when_modal<TransactionDialog>([&sent, code, amount](TransactionDialog *dialog) {
        dialog->code_edit->setText(code);
        dialog->name_edit->setText(QStringLiteral("新基金"));
        dialog->amount_edit->setText(QString::number(amount));
        dialog->nav_edit->setText(QStringLiteral("1.0000"));
        dialog->shares_edit->setText(QString::number(amount) + QStringLiteral(".00"));
        QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        sent = true;
        end_later(dialog);
    });
    QTest::mouseClick(holdings->btn_add, Qt::LeftButton); // returns when the dialog has closed
    return sent;
}

// The market value of every holding the service stores for `ledger`, as the tiles show it.
inline QString service_total(LedgerTestEnv &env, int ledger)
{
    double market_value = 0;
    env.service->with_state([&](ServiceState &state) {
        for (ServiceState::Holding *h : state.holdings_of(env.user.id, ledger))
            market_value += state.holding_json(*h)["market_value"].get<double>();
    });
    return ledger_view::money_text(market_value);
}
