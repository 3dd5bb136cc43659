#include "fund_ledger/ledger_loads.h"

#include "components/basic_widget.h"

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
    LoadTell tell;
    tell.box = box;
    tell.may_raise_box = boxed;
    tell.heading = failure_heading(had_figures);
    const bool boxed_now = load->failed(text, tell);
    // ViewLoad says it on the status line where no box came; with a box the page's line says it too.
    if (boxed_now)
        if (auto *page = qobject_cast<BasicWidget *>(load->page()))
            emit page->status_bar_text_changed(text);
    return boxed_now;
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
