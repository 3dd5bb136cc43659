#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The rows of the main window's fund search: the three texts it shows (code, pinyin, short name)
// of every archive record that matches, in the archive's stored order. Reads only those three
// columns, straight from the driver's own SQLite handle, and hands each row over as it is read:
// listing the whole archive (20,000 funds) makes no records and converts no other column.
class FundSearchRows
{
public:
    using RowSink =
        std::function<void(const QString &fund_code, const QString &fund_pinyin, const QString &fund_abbr)>;

    // The match of OptionConfig::query_fund_archive_list (see match()): the first non-empty text of
    // fund_code, fund_pinyin and fund_abbr must occur in its column (LIKE, Latin letters without
    // regard to case); all three empty list every record. Nothing when the database cannot be opened.
    static void query(const QString &fund_code, const QString &fund_pinyin, const QString &fund_abbr,
                      const RowSink &on_row);

    // The records that match every one of `words` (a search of several words, such as a fund's code
    // and name as the list shows them): digits in the code, Latin letters in the pinyin, any other
    // word in the short name (each LIKE, Latin letters without regard to case).
    static void query_words(const QStringList &words, const RowSink &on_row);

    // That match as a clause to append to a SELECT of fund_archive (" WHERE <column> LIKE ?", or
    // nothing for all three empty) and its bound values.
    struct Match
    {
        QString where;
        QVariantList values;
    };
    static Match match(const QString &fund_code, const QString &fund_pinyin, const QString &fund_abbr);
    // The match of query_words().
    static Match match_words(const QStringList &words);

private:
    static void select(const Match &match, const RowSink &on_row);
};
