-- Template of the local database. The build turns this file into bin/assets/database/config.db;
-- at first start the program copies that file to ~/zodururoze/config/config.db.
--
-- Conventions:
-- * Every cached list is keyed by fund code, every history by fund code and day, the followed funds by
--   user and fund code; the writers' conflict clauses (replace, ignore, upsert) rely on these keys.
-- * Columns that the batch writers store as text are declared TEXT; columns written "as received" carry
--   no declared type, so a number stays a number and a text stays a text.
-- * The tables `options`, `user_password`, the local ledger tables and `fund_data_sync_mark` (set while
--   a synchronisation writes) are created by the program itself when it needs them, so they are not
--   part of the template.

PRAGMA journal_mode = DELETE;

-- Fund archive: one row per fund. `id` is kept when a later batch updates the fund's row.
CREATE TABLE fund_archive (
    id                    INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code             TEXT NOT NULL UNIQUE,
    fund_pinyin           TEXT,
    fund_abbr             TEXT,
    fund_type             TEXT,
    fund_pinyin_full_name TEXT
);

-- Latest net values of open-end funds. The six figures are stored as the service gave them.
CREATE TABLE fund_net_value (
    fund_code                      TEXT NOT NULL PRIMARY KEY,
    fund_abbr                      TEXT,
    today_net_asset_value,
    today_cumulative_net_value,
    yesterday_net_asset_value,
    yesterday_cumulative_net_value,
    daily_growth_value,
    daily_growth_rate,
    subscription_status            TEXT,
    redemption_status              TEXT,
    service_fee                    TEXT,
    today_date                     TEXT,
    yesterday_date                 TEXT
);

-- Latest earnings of money-market funds. The two earnings per 10,000 units are numbers.
CREATE TABLE money_fund_real_time_earnings (
    fund_code                                      TEXT NOT NULL PRIMARY KEY,
    fund_abbr                                      TEXT,
    last_day_earnings_per_ten_thousand_units       REAL,
    last_day_seven_day_annualized_yield            TEXT,
    last_day_net_asset_value                       TEXT,
    last_day_before_earnings_per_ten_thousand_units REAL,
    last_day_before_seven_day_annualized_yield     TEXT,
    last_day_before_net_asset_value                TEXT,
    daily_increase                                 TEXT,
    establishment_date                             TEXT,
    fund_manager                                   TEXT,
    service_fee                                    TEXT,
    buy_all                                        TEXT,
    today_date                                     TEXT,
    yesterday_date                                 TEXT
);

-- Latest net values of exchange-traded funds, all as text.
CREATE TABLE exchange_traded_fund_net_value (
    fund_code                            TEXT NOT NULL PRIMARY KEY,
    fund_abbr                            TEXT,
    fund_type                            TEXT,
    last_day_net_value                   TEXT,
    last_day_cumulative_net_value        TEXT,
    last_day_before_net_value            TEXT,
    last_day_before_cumulative_net_value TEXT,
    increase_value                       TEXT,
    increase_rate                        TEXT,
    market_price                         TEXT,
    discount_rate                        TEXT,
    today_date                           TEXT,
    yesterday_date                       TEXT
);

-- Fund rankings, one row per fund.
CREATE TABLE open_fund_rank (
    fund_code                 TEXT NOT NULL PRIMARY KEY,
    fund_abbr                 TEXT,
    rank_date                 TEXT,
    unit_net_value            TEXT,
    unit_cumulative_net_value TEXT,
    daily_growth_rate         TEXT,
    past_week                 TEXT,
    past_month                TEXT,
    past_3_month              TEXT,
    past_6_month              TEXT,
    past_year                 TEXT,
    past_2_year               TEXT,
    past_3_year               TEXT,
    this_year                 TEXT,
    since_establishment       TEXT,
    custom                    TEXT,
    service_fee               TEXT
);

CREATE TABLE money_fund_rank (
    fund_code                       TEXT NOT NULL PRIMARY KEY,
    fund_abbr                       TEXT,
    rank_date                       TEXT,
    earnings_per_ten_thousand_units TEXT,
    annualized_yield_7_days         TEXT,
    annualized_yield_14_days        TEXT,
    annualized_yield_28_days        TEXT,
    past_month                      TEXT,
    past_3_month                    TEXT,
    past_6_month                    TEXT,
    past_year                       TEXT,
    past_2_year                     TEXT,
    past_3_year                     TEXT,
    past_5_year                     TEXT,
    this_year                       TEXT,
    since_establishment             TEXT,
    service_fee                     TEXT
);

CREATE TABLE exchange_fund_rank (
    fund_code                 TEXT NOT NULL PRIMARY KEY,
    fund_abbr                 TEXT,
    rank_date                 TEXT,
    unit_net_value            TEXT,
    unit_cumulative_net_value TEXT,
    past_week                 TEXT,
    past_month                TEXT,
    past_3_month              TEXT,
    past_6_month              TEXT,
    past_year                 TEXT,
    past_2_year               TEXT,
    past_3_year               TEXT,
    this_year                 TEXT,
    since_establishment       TEXT,
    establishment_date        TEXT
);

-- Ratings by agency, one row per fund.
CREATE TABLE fund_rating_all (
    fund_code              TEXT NOT NULL PRIMARY KEY,
    fund_abbr              TEXT,
    fund_manager           TEXT,
    fund_company           TEXT,
    five_star_rating       TEXT,
    shanghai_securities    TEXT,
    zhaoshang_securities   TEXT,
    jianjinxing_securities TEXT,
    chenxing_securities    TEXT,
    service_fee            TEXT,
    fund_type              TEXT,
    create_time            TEXT,
    update_time            TEXT
);

-- Local copy of the funds a user follows. `user_id` is text so that a numeric id and its digits match.
CREATE TABLE followed_fund (
    id        INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    user_id   TEXT NOT NULL,
    fund_code TEXT NOT NULL,
    add_date  TEXT,
    UNIQUE (user_id, fund_code)
);

-- Cached fund overviews, one row per fund, stored as the service words them.
CREATE TABLE fund_overview (
    id                             INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code                      TEXT NOT NULL UNIQUE,
    fund_abbr                      TEXT,
    fund_name                      TEXT,
    fund_type                      TEXT,
    publish_date                   TEXT,
    establishment_date             TEXT,
    asset_size                     TEXT,
    market_share_size              TEXT,
    fund_company                   TEXT,
    fund_hosting                   TEXT,
    fund_manager                   TEXT,
    distribute_since_establishment TEXT,
    manage_fee_rate                TEXT,
    hosting_fee_rate               TEXT,
    sell_service_fee_rate          TEXT,
    max_subscription_fee_rate      TEXT,
    max_purchase_fee_rate          TEXT,
    max_redeem_fee_rate            TEXT,
    performance_benchmark          TEXT,
    tracked_target                 TEXT
);

-- Net-value and earnings histories: one row per fund and day; dates are "YYYY-MM-DD" texts.
CREATE TABLE open_fund_history_net_value (
    id                INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code         TEXT NOT NULL,
    net_value_date    TEXT NOT NULL,
    net_value         REAL,
    daily_growth_rate REAL,
    UNIQUE (fund_code, net_value_date)
);

CREATE TABLE open_fund_history_cumulative_net_value (
    id                INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code         TEXT NOT NULL,
    net_value_date    TEXT NOT NULL,
    net_value         REAL,
    daily_growth_rate REAL,
    UNIQUE (fund_code, net_value_date)
);

CREATE TABLE exchange_fund_history_net_value (
    id                   INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code            TEXT NOT NULL,
    net_value_date       TEXT NOT NULL,
    unit_net_value       REAL,
    cumulative_net_value REAL,
    daily_growth_rate    REAL,
    purchase_status      TEXT,
    redeem_status        TEXT,
    UNIQUE (fund_code, net_value_date)
);

CREATE TABLE money_fund_history_earnings (
    id                              INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    fund_code                       TEXT NOT NULL,
    value_date                      TEXT NOT NULL,
    earnings_per_ten_thousand_units TEXT,
    seven_day_annualized_yield      TEXT,
    purchase_status                 TEXT,
    redeem_status                   TEXT,
    UNIQUE (fund_code, value_date)
);
