#pragma once

#include "common/request_generation.h"
#include "services/content_type.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkReply;
class QWidget;

// The unit net value of one fund on one trade date, looked up in the fund's whole unit-value
// history (services::fetch_unit_net_value_history). A new look-up aborts the one before, whose
// reply is then dropped. The first row whose "净值日期" is the trade date decides: a present,
// non-zero "单位净值" is handed on as its text; otherwise nothing happens. A `code` other than
// 200 is silent; a transport failure or an unreadable reply shows an error box on the dialog. The
// request carries `content_type` (the purchase form sends the JSON one, the redemption and
// conversion forms none).
class NetValueLookup : public QObject
{
    Q_OBJECT

public:
    using Found =
        std::function<void(const QString &fund_code, const QDate &trade_date, const QString &net_value)>;

    NetValueLookup(QWidget *dialog, services::ContentType content_type, QString network_prefix,
                   QString parse_prefix, Found found);

    // Called when a look-up ends without a net value: no row of the trade date, a row without a
    // value, a refusal or a failure (after its box). Not for a look-up dropped by a newer one.
    using Missing = std::function<void(const QString &fund_code, const QDate &trade_date)>;
    void set_missing(Missing missing) { missing_ = std::move(missing); }

    void start(const QString &fund_code, const QDate &trade_date);
    // Drops the look-up in flight, if any.
    void cancel();
    // Whether a look-up is under way (started and neither ended nor dropped).
    bool is_pending() const { return pending_; }

private:
    QWidget *dialog_;
    services::ContentType content_type_;
    QString network_prefix_;
    QString parse_prefix_;
    Found found_;
    Missing missing_;
    bool pending_ = false;
    RequestGeneration generation_;
    QPointer<QNetworkReply> reply_;
};
