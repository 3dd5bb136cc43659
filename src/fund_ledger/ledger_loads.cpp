#include "fund_ledger/ledger_loads.h"

#include "components/list_failure.h"

#include <QChar>
#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <utility>

namespace ledger_loads {

ViewLoad *view_load(QWidget *view, QWidget *page, std::function<void()> reload)
{
    ViewLoad *load = ViewLoad::of(view, page);
    load->set_reload(std::move(reload));
    return load;
}

void reset(ViewLoad *load)
{
    if (!load)
        return;
    load->done();
    load->set_has_figures(false);
}

QString failure_heading(bool had_figures)
{
    return had_figures ? ViewLoad::reload_failed_text() : ViewLoad::load_failed_text();
}

LoadBox dialog_box()
{
    return {QMessageBox::Warning, QStringLiteral("提示")};
}

bool failed(ViewLoad *load, const QString &text, bool had_figures, bool boxed, const LoadBox &box)
{
    return failed(load, text, text, had_figures, boxed, box);
}

bool failed(ViewLoad *load, const QString &box_text, const QString &text, bool had_figures, bool boxed,
            const LoadBox &box)
{
    LoadTell tell;
    tell.box = box;
    tell.may_raise_box = boxed;
    tell.heading = failure_heading(had_figures);
    // ViewLoad says it on the status line where no box came; with a box the page's line says it too.
    return tell_load_failure(load, box_text, text, tell);
}

QString with_reason(const services::Failure &failure, QNetworkReply *reply)
{
    // A transfer's or a status's failure whose text carries its detail says why already (the
    // service's own words with the status, "请求超时").
    const bool transfer =
        failure.stage == services::Stage::Network || failure.stage == services::Stage::Status;
    if (transfer && !failure.detail.isEmpty() && failure.text.contains(failure.detail))
        return failure.text;
    // A text that ends its sentence ("…失败。") takes the reason as any other: "…失败: <reason>".
    services::Failure joined = failure;
    while (joined.text.endsWith(QChar(0x3002)))
        joined.text.chop(1);
    const QString text = failure_with_reason(joined, reply);
    return text == joined.text ? failure.text : text;
}

void failed_with_retry(ViewLoad *load, const QString &text, std::function<void()> retry,
                       std::function<void()> own_reload, bool boxed)
{
    const bool had_figures = load->has_figures() || load->state() == ViewLoad::State::Outdated;
    auto own = std::make_shared<std::function<void()>>(std::move(own_reload));
    load->set_reload([load, own, retry = std::move(retry)] {
        load->set_reload(*own);
        retry();
    });
    failed(load, text, had_figures, boxed, dialog_box());
}

} // namespace ledger_loads
