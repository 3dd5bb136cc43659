#include "fund_ledger/ledger_loads.h"

#include "components/basic_widget.h"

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

bool failed(ViewLoad *load, const QString &text, bool had_figures, bool boxed)
{
    LoadTell tell;
    tell.may_box = boxed;
    tell.heading = failure_heading(had_figures);
    const bool box = load->failed(text, tell);
    // ViewLoad says it on the status line where no box came; with a box the page's line says it too.
    if (box)
        if (auto *page = qobject_cast<BasicWidget *>(load->page()))
            emit page->status_bar_text_changed(text);
    return box;
}

void failed_with_retry(ViewLoad *load, const QString &text, std::function<void()> retry,
                       std::function<void()> own_reload)
{
    const bool had_figures = load->has_figures() || load->state() == ViewLoad::State::Outdated;
    auto own = std::make_shared<std::function<void()>>(std::move(own_reload));
    load->set_reload([load, own, retry = std::move(retry)] {
        load->set_reload(*own);
        retry();
    });
    failed(load, text, had_figures, false);
}

} // namespace ledger_loads
