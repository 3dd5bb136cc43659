#include "fund_ledger/dialogs/net_value_lookup.h"

#include "components/view_load.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/fund_history.h"

#include <QLabel>
#include <QNetworkReply>
#include <QWidget>

NetValueLookup::NetValueLookup(QWidget *dialog, QLabel *note, services::ContentType content_type,
                               QString network_prefix, QString parse_prefix, Found found)
    : QObject(dialog), dialog_(dialog), note_(note), content_type_(content_type),
      network_prefix_(std::move(network_prefix)), parse_prefix_(std::move(parse_prefix)),
      found_(std::move(found))
{
    // The note is one line beside its field: its sign and its failure say so on that line.
    load_ = ViewLoad::of(note_, dialog_);
    load_->set_one_line(true);
    load_->set_reload([this] {
        if (reload_)
            reload_();
        else
            start(code_, date_);
    });
}

void NetValueLookup::cancel()
{
    pending_ = false;
    failed_shown_ = false;
    generation_.supersede(reply_);
    if (load_->state() != ViewLoad::State::Idle) {
        load_->done();
        fit_note();
    }
}

void NetValueLookup::fit_note()
{
    ViewNotice *notice = load_->notice();
    if (notice->isHidden()) {
        note_->setMinimumWidth(0);
        return;
    }
    notice->ensurePolished();
    note_->setMinimumWidth(notice->sizeHint().width());
}

void NetValueLookup::failed(const QString &text)
{
    pending_ = false;
    failed_shown_ = true;
    // Beside the field, with its reason; no box, whichever window is in front.
    LoadTell tell;
    tell.may_raise_box = false;
    tell.heading = text;
    load_->failed(text, tell);
    fit_note();
    if (failed_)
        failed_(code_, date_);
}

void NetValueLookup::start(const QString &fund_code, const QDate &trade_date)
{
    cancel();
    const int generation = generation_.current();
    const QString date_text = trade_date.toString(QStringLiteral("yyyy-MM-dd"));
    pending_ = true;
    code_ = fund_code;
    date_ = trade_date;
    // The field has no net value of this date yet: the note says at once that it is being read.
    load_->set_has_figures(false);
    load_->start();
    fit_note();
    // The end of this look-up with a whole reply that has no net value of the date.
    const auto missing = [this, fund_code, trade_date] {
        pending_ = false;
        load_->done();
        fit_note();
        if (missing_)
            missing_(fund_code, trade_date);
    };

    services::HistoryTexts texts;
    texts.request_failed = network_prefix_;
    texts.request_detail = true;
    texts.status = network_prefix_;
    texts.parse = parse_prefix_;
    texts.envelope = network_prefix_;
    texts.rows = parse_prefix_;

    reply_ = services::fetch_unit_net_value_history(
        fund_code, this,
        [this, generation, fund_code, trade_date, date_text,
         missing](const QList<services::HistoryDay> &days) {
            if (!generation_.is_current(generation))
                return;
            using Kind = services::HistoryFigure::Kind;
            for (const services::HistoryDay &day : days) {
                if (day.date.kind != Kind::Text || day.date.text != date_text)
                    continue;
                const services::HistoryFigure &value = day.unit;
                // Absent, zero, blank or neither number nor text: no net value.
                if ((value.kind == Kind::Number && value.number == 0.0) ||
                    (value.kind == Kind::Text && value.text.trimmed().isEmpty()) ||
                    (value.kind != Kind::Number && value.kind != Kind::Text)) {
                    missing();
                    return;
                }
                pending_ = false;
                load_->done();
                fit_note();
                found_(fund_code, trade_date, value.text);
                return;
            }
            missing();
        },
        [this, generation](const services::Failure &failure) {
            if (!generation_.is_current(generation))
                return;
            // No whole reply of the history (the transfer, its status, a refusal, a body or list
            // that cannot be read): the service may well have the day's net value.
            failed(failure.text);
        },
        texts, LedgerChangeDialog::request_timeout_ms(), content_type_);
}
