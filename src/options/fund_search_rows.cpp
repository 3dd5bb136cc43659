/*
 * Turns search text into a WHERE clause with bound values and streams the matching fund_archive
 * rows to a callback. match() builds the clause for a search by separate fields, match_words() for
 * one by several words; query() and query_words() pass the result to select(), which runs it.
 * Column names in the SQL come from fixed literals, and the searched text travels only as bound
 * values.
 */
#include "options/fund_search_rows.h"

#include "common/utils.h"
#include "options/option_sql.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

FundSearchRows::Match FundSearchRows::match(const QString &fund_code, const QString &fund_pinyin,
                                            const QString &fund_abbr)
{
    // One column at most is searched: code "11" with pinyin "HX" gives " WHERE fund_code LIKE ?"
    // with "%11%", and the pinyin is ignored.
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

FundSearchRows::Match FundSearchRows::match_words(const QStringList &words)
{
    Match match;
    QStringList terms;
    for (const QString &word : words) {
        const QString kind = Utils::check_string_type(word);
        // A word without a kind adds no term; when no term is left, the clause stays empty and
        // every record is listed.
        if (kind.isEmpty())
            continue;
        const QString column = kind == QLatin1String("digit")   ? QStringLiteral("fund_code")
                               : kind == QLatin1String("alpha") ? QStringLiteral("fund_pinyin")
                                                                : QStringLiteral("fund_abbr");
        // Placeholders are filled by position, so each term and its value must be added together
        // and in the same order.
        terms << column + QStringLiteral(" LIKE ?");
        match.values << QStringLiteral("%") + word + QStringLiteral("%");
    }
    if (!terms.isEmpty())
        match.where = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return match;
}

void FundSearchRows::query(const QString &fund_code, const QString &fund_pinyin, const QString &fund_abbr,
                           const RowSink &on_row)
{
    select(match(fund_code, fund_pinyin, fund_abbr), on_row);
}

void FundSearchRows::query_words(const QStringList &words, const RowSink &on_row)
{
    select(match_words(words), on_row);
}

void FundSearchRows::select(const Match &match, const RowSink &on_row)
{
    // Held until the last row is delivered, so on_row runs under the database lock and delays
    // other threads' operations.
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return;
    const QString sql =
        QStringLiteral("SELECT fund_code, fund_pinyin, fund_abbr FROM fund_archive") + match.where;
    const QVariantList &values = match.values;
    // A NULL column reads as the empty text, as the archive records give it.
    const bool native = OptionSql::select_native(sql, values, 3, [&](const QVariant *cells) {
        on_row(cells[0].toString(), cells[1].toString(), cells[2].toString());
    });
    // The fallback runs the same SQL and values through QSqlQuery, so both paths must read the
    // three columns in the same order.
    if (!native) {
        OptionSql::select(sql, values, [&](const QSqlQuery &q) {
            on_row(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
    }
}
