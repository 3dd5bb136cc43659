#include "fund_ledger/ledger_change_outcome.h"

#include "components/box_place.h"
#include "components/followed_funds_settle.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "fund_ledger/fund_ledger_widget.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace ledger_change_outcome {

namespace {

FundLedgerWidget *shown_ledger_page()
{
    QList<FundLedgerWidget *> pages;
    if (QWidget *window = BoxPlace::session_window()) {
        pages = window->findChildren<FundLedgerWidget *>();
    } else {
        // No main window holds the session (a page on its own): the ledger pages of every window.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *page = qobject_cast<FundLedgerWidget *>(top))
                pages.append(page);
            pages.append(top->findChildren<FundLedgerWidget *>());
        }
    }
    // A page closed (its tab removed, its deletion to come) is hidden.
    for (FundLedgerWidget *page : std::as_const(pages)) {
        if (page->isVisible())
            return page;
    }
    return nullptr;
}

} // namespace

QWidget *ledger_page()
{
    return shown_ledger_page();
}

bool reload_ledger_page()
{
    FundLedgerWidget *page = shown_ledger_page();
    if (!page)
        return false;
    // The pages that show the ledger in view, and the account summary that sums every ledger.
    page->on_ledger_data_changed(nullptr, page->current_ledger_id.value_or(0));
    return true;
}

void tell(QMessageBox::Icon icon, const QString &text)
{
    BoxPlace::show(ledger_page(), BoxPlace::Kind::Session, [icon, text](QWidget *at) {
        if (icon == QMessageBox::Warning)
            tell_unknown_outcome(at, text);
        else if (icon == QMessageBox::Information)
            MsgBox::information_box(at, text);
        else
            MsgBox::error_box(at, text);
    });
}

QString as_told_away(const QString &text, bool reloading)
{
    const QString reloaded = QStringLiteral("已重新载入, 请核对");
    QString told = text;
    if (reloading)
        return told.replace(reloaded, QStringLiteral("正在重新载入, 载入后请在页面上核对"));
    // No page of the ledger is on screen to load again, now or at the change's late end.
    return told.replace(reloaded, QStringLiteral("请打开基金账本核对"))
        .replace(QStringLiteral(", 届时页面会再次载入"), QString());
}

Heard heard_beyond(QWidget *page, services::ChangeHandlers handlers, const QString &done_text)
{
    Heard heard;
    heard.context = UserSession::context();
    const QPointer<QWidget> at(page);
    auto own = std::make_shared<services::ChangeHandlers>(std::move(handlers));
    heard.handlers.done = [at, own, done_text](const services::Changed &changed) {
        if (at) {
            if (own->done)
                own->done(changed);
            return;
        }
        reload_ledger_page();
        tell(QMessageBox::Information, done_text);
    };
    heard.handlers.unknown = [at, own](const services::Unknown &unknown) {
        if (at) {
            if (own->unknown)
                own->unknown(unknown);
            return;
        }
        tell(QMessageBox::Warning, as_told_away(unknown.text, reload_ledger_page()));
    };
    heard.handlers.failed = [at, own](const services::Failure &failure) {
        if (at) {
            if (own->failed)
                own->failed(failure);
            return;
        }
        tell(QMessageBox::Critical, failure.text);
    };
    heard.handlers.late = [at, own] {
        if (!at)
            reload_ledger_page();
        else if (own->late)
            own->late();
    };
    heard.handlers.late_stored = [at, own] {
        if (at && own->late_stored)
            own->late_stored();
    };
    heard.handlers.again = [at, own] {
        if (!at)
            reload_ledger_page();
        else if (own->again)
            own->again();
    };
    // The look after a cut comes on the session's context too, the page gone or not.
    heard.handlers.again_context = heard.context;
    return heard;
}

} // namespace ledger_change_outcome
