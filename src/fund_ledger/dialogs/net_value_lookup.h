#pragma once

#include "common/request_generation.h"
#include "services/content_type.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QNetworkReply;
class QWidget;
class ViewLoad;

// The unit net value of one fund on one trade date, looked up in the fund's whole unit-value
// history (services::fetch_unit_net_value_history). A new look-up aborts the one before, whose
// reply is then dropped: the newest date chosen wins. The first row whose "净值日期" is the trade
// date decides: a present, non-zero "单位净值" is handed on as its text; otherwise the day has no
// net value (Missing). The request carries `content_type` (the purchase form sends the JSON one, the
// redemption and conversion forms none).
//
// The look-up is the load of `note`, the label beside the net-value field (its ViewLoad): while it
// runs the note says so ("载入中…"), and a look-up that did not bring a whole reply (a transfer
// failure, a time-out, a cut, an HTTP error status, a refusal, a reply that cannot be read) says
// there that it failed, with its reason and a click that looks up again; never in a box, and never
// as a day without a net value. The note makes room for what it says.
class NetValueLookup : public QObject
{
    Q_OBJECT

public:
    using Found =
        std::function<void(const QString &fund_code, const QDate &trade_date, const QString &net_value)>;

    NetValueLookup(QWidget *dialog, QLabel *note, services::ContentType content_type, QString network_prefix,
                   QString parse_prefix, Found found);

    // Called when a whole reply has no net value of the trade date: no row of that date, or a row
    // without a value. Not for a failed look-up, nor for one dropped by a newer one.
    using Missing = std::function<void(const QString &fund_code, const QDate &trade_date)>;
    void set_missing(Missing missing) { missing_ = std::move(missing); }
    // Called when a look-up failed (after the note says so). Not for one dropped by a newer one.
    using Failed = std::function<void(const QString &fund_code, const QDate &trade_date)>;
    void set_failed(Failed failed) { failed_ = std::move(failed); }
    // What a click on a failed look-up runs: the form reads the net value of what it shows again.
    // Without one, the failed look-up runs again.
    void set_reload(std::function<void()> reload) { reload_ = std::move(reload); }

    void start(const QString &fund_code, const QDate &trade_date);
    // Drops the look-up in flight, if any, and what the note says of it (its sign, its failure).
    void cancel();
    // Whether a look-up is under way (started and neither ended nor dropped).
    bool is_pending() const { return pending_; }
    // Whether the last look-up failed (and the note says so) and nothing replaced it since.
    bool has_failed() const { return failed_shown_; }
    // The load of the note.
    ViewLoad *view_load() const { return load_; }

private:
    void failed(const QString &text);
    // The note as wide as what its notice says (nothing: its own text's width).
    void fit_note();

    QWidget *dialog_;
    QLabel *note_;
    ViewLoad *load_ = nullptr;
    services::ContentType content_type_;
    QString network_prefix_;
    QString parse_prefix_;
    Found found_;
    Missing missing_;
    Failed failed_;
    std::function<void()> reload_;
    bool pending_ = false;
    bool failed_shown_ = false;
    QString code_;
    QDate date_;
    RequestGeneration generation_;
    QPointer<QNetworkReply> reply_;
};
