#include "options/fund_search_rows.h"

#include "options/option_sql.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

FundSearchRows::Match FundSearchRows::match(const QString &fund_code, const QString &fund_pinyin,
                                            const QString &fund_abbr)
{
    QString column;
    QString text;
    if (!fund_code.isEmpty()) {
        column = QStringLiteral("fund_code");
        text = fund_code;
    } else if (!fund_pinyin.isEmpty()) {
        column = QStringLiteral("fund_pinyin");
        text = fund_pinyin;
    } else if (!fund_abbr.isEmpty()) {
        column = QStringLiteral("fund_abbr");
        text = fund_abbr;
    }
    Match match;
    if (!column.isEmpty()) {
        match.where = QStringLiteral(" WHERE %1 LIKE ?").arg(column);
        match.values << QStringLiteral("%") + text + QStringLiteral("%");
    }
    return match;
}

void FundSearchRows::query(const QString &fund_code, const QString &fund_pinyin, const QString &fund_abbr,
                           const RowSink &on_row)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return;
    const Match match = FundSearchRows::match(fund_code, fund_pinyin, fund_abbr);
    const QString sql =
        QStringLiteral("SELECT fund_code, fund_pinyin, fund_abbr FROM fund_archive") + match.where;
    const QVariantList &values = match.values;
    // A NULL column reads as the empty text, as the archive records give it.
    const bool native = OptionSql::select_native(sql, values, 3, [&](const QVariant *cells) {
        on_row(cells[0].toString(), cells[1].toString(), cells[2].toString());
    });
    if (!native) {
        OptionSql::select(sql, values, [&](const QSqlQuery &q) {
            on_row(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
    }
}
