#pragma once

#include "services/ledger.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// One ledger's card on the account summary: name, market value, profit and last day's profit with
// their rates, and the counts of rising and falling funds. Built once, never updated. A figure
// that cannot be read, or was sent as a no-value text, reads "--"; a missing one counts as 0.
class SummaryCard : public QWidget
{
    Q_OBJECT

public:
    SummaryCard(const QString &ledger_name, const services::LedgerFigure &market_value,
                const services::LedgerFigure &profit, const services::LedgerFigure &profit_rate,
                const services::LedgerFigure &yesterday_profit,
                const services::LedgerFigure &yesterday_profit_rate, std::optional<long long> positive_funds,
                std::optional<long long> negative_funds, QWidget *parent = nullptr);

    QLabel *name_label = nullptr;
    QLabel *market_value_label = nullptr;
    QLabel *profit_label = nullptr;
    QLabel *yesterday_label = nullptr;
    QLabel *positive_label = nullptr;
    QLabel *negative_label = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init_ui(const QString &ledger_name, const services::LedgerFigure &market_value,
                 const services::LedgerFigure &profit, const services::LedgerFigure &profit_rate,
                 const services::LedgerFigure &yesterday_profit,
                 const services::LedgerFigure &yesterday_profit_rate, std::optional<long long> positive_funds,
                 std::optional<long long> negative_funds);
};
