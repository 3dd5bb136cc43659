/*
 * Turns stored values into text and colours, drives the load sign of a view, and builds the pages
 * of the fund detail windows when they are first visited. Colours and stars both read their value
 * through read_number(), so they agree on what counts as a number. A tab calls tab_load() once;
 * each request then goes through load_started(), follow() and one of load_done() or load_failed().
 * WindowHeader keeps page makers and loaders in two vectors indexed by tab position, so
 * create_header() has to run first and tabs must keep their order afterwards.
 */
#include "detail_window_parts.h"

#include "common/data_class.h"
#include "components/load_round.h"
#include "components/row_keep.h"
#include "components/star_rating.h"
#include "components/view_load.h"
#include "services/failure.h"
#include "services/number_display.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QNetworkReply>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace detail_window {

QString tab_style()
{
    return QStringLiteral(
        "QTabWidget{font-size:12px;}"
        "QTabWidget::pane{border:2px;}"
        "QTabWidget::tab-bar{alignment:left;}"
        "QTabBar::tab{background:#CDCDCF; color:black; border-top-left-radius:3px;"
        " border-top-right-radius:3px; padding:2px 3px; min-width:20ex; max-width:40ex;"
        " min-height:5ex; text-align:left; border-top:2px solid #CDCDCF;}"
        "QTabBar::tab:hover{background:#B8B8BA; color:#000000; border-top:2px solid #929293;}"
        "QTabBar::tab:selected{background:white; color:#0F62FE; border-top:2px solid #0F62FE;"
        " border-color:black;}");
}

QRect placement(const QSize &screen, double width_fraction, double height_fraction)
{
    // On a 1001x700 screen with both fractions 0.5 the width is 500 and the height 350; x is 501 /
    // 2.0 = 250.5, cut to 250, and y is 175.
    const int width = static_cast<int>(screen.width() * width_fraction);
    const int height = static_cast<int>(screen.height() * height_fraction);
    const int x = static_cast<int>((screen.width() - width) / 2.0);
    const int y = static_cast<int>((screen.height() - height) / 2.0);
    return QRect(x, y, width, height);
}

void place_on_primary_screen(QDialog *dialog, double width_fraction, double height_fraction)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1920, 1080);
    const QRect rect = placement(size, width_fraction, height_fraction);
    dialog->resize(rect.size());
    dialog->move(rect.topLeft());
}

QString value_text(const QVariant &value)
{
    // A null variant that still carries a number type would convert to 0 and show as a figure, so
    // it is sorted out before the switch.
    if (!value.isValid() || value.isNull())
        return QString();
    // Floating-point values go through number_display(); integers, text and other types take
    // QVariant's own conversion.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return services::number_display(value.toDouble());
    default:
        return value.toString();
    }
}

namespace {

// Reads a stored value as a finite number, whether it was stored as a number or as text. " 3.5 "
// gives 3.5; "", "abc" and a null value give nothing, which callers must keep apart from 0.
std::optional<double> read_number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        // Text such as "nan" or "inf" converts with ok set to true, so the finite check is needed
        // beside it.
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return number;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

QString rating_stars(int stars)
{
    return star_rating::text(stars);
}

QString rating_stars(const QVariant &value)
{
    return star_rating::text(star_rating::count(read_number(value)));
}

QString figure_color(const QVariant &value)
{
    const std::optional<double> number = read_number(value);
    if (!number)
        return QString();
    // Zero counts as red: 0 and 1.2 give red, -0.5 gives green. Red for gains and green for losses
    // is the usual colouring of Chinese markets.
    return *number < 0 ? QStringLiteral("green") : QStringLiteral("red");
}

void set_colored_number(QLabel *label, const QVariant &value, bool is_rate)
{
    const QString color = figure_color(value);
    // setStyleSheet() replaces the label's whole sheet, so the font size has to be given again
    // with every colour.
    label->setStyleSheet(QStringLiteral("font-size:16px; color:") +
                         (color.isEmpty() ? QStringLiteral("black") : color));
    label->setText(is_rate ? services::percent_text(value_text(value)) : value_text(value));
}

QToolButton *category_button(const QString &text, QWidget *owner, std::function<void()> on_click)
{
    auto *button = new QToolButton(owner);
    button->setText(text);
    button->setCheckable(true);
    // Exclusivity holds among auto-exclusive buttons with the same parent, so two independent rows
    // need different parents or button groups.
    button->setAutoExclusive(true);
    button->setCursor(Qt::PointingHandCursor);
    // With `owner` as the context object the connection ends when `owner` is destroyed, so a
    // callback that captures it is not called afterwards.
    QObject::connect(button, &QToolButton::clicked, owner, std::move(on_click));
    return button;
}

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Under QLabel's default format, text that looks like markup would be rendered as rich text;
    // fixing the format keeps it literal.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *rating_label(const QString &text)
{
    QLabel *label = plain_label(text);
    label->setStyleSheet(QStringLiteral("font-size:14px; color:#FFB600;"));
    return label;
}

// The two overloads let row() and column() take widgets and layouts mixed in one call, as the fold
// picks one for each argument.
void add_to(QBoxLayout *box, QWidget *widget)
{
    box->addWidget(widget);
}

void add_to(QBoxLayout *box, QLayout *layout)
{
    box->addLayout(layout);
}

ViewLoad *tab_load(QWidget *view, std::function<void()> reload)
{
    ViewLoad *load = ViewLoad::of(view);
    load->set_reload(std::move(reload));
    // Its lists keep their chosen rows through every load of the view, a failed one included.
    if (auto *tree = qobject_cast<QTreeWidget *>(view))
        RowKeep::install(tree);
    // findChildren() looks below `view` only, which is why a view that is itself a tree is handled
    // separately. A tree added to the view later is not covered.
    for (QTreeWidget *tree : view->findChildren<QTreeWidget *>())
        RowKeep::install(tree);
    return load;
}

void load_started(ViewLoad *load)
{
    // A null load is accepted here and in the other load helpers, so callers need no check of
    // their own.
    if (load)
        load->start();
}

void follow(ViewLoad *load, QNetworkReply *reply)
{
    // A reply that failed before it was followed has told its failure: its sign stays away.
    if (load && (load->state() == ViewLoad::State::Loading || load->state() == ViewLoad::State::Outdated))
        load->follow(reply);
}

void load_done(ViewLoad *load)
{
    if (load)
        load->done();
}

void load_failed(ViewLoad *load, const services::Failure &failure, bool had_figures, const TabBox &box)
{
    if (!load)
        return;
    // Set before failed(), so that the message can tell a first failure from a failed reload over
    // older figures.
    load->set_has_figures(had_figures);
    LoadTell tell;
    tell.box = box.box;
    // A failure without a text of its own (an unreadable body) has no box; a closed window none.
    tell.may_raise_box = box.boxed && !failure.text.isEmpty() && !window_closed(load->page());
    // A part of a view with several sources tells one box for the round its sources failed in.
    load->failed(failure.text.isEmpty() ? failure.detail : failure.text, tell);
}

bool shows_failure(const ViewLoad *load)
{
    return load && load->state() == ViewLoad::State::Failed;
}

bool window_closed(const QWidget *page)
{
    const QWidget *window = page->window();
    // isHidden() is also true for a window that has not been shown yet; the attribute, set by an
    // explicit show or hide, tells the two apart. A minimised window is not hidden and so does not
    // count as closed.
    return window->testAttribute(Qt::WA_WState_ExplicitShowHide) && window->isHidden();
}

void WindowHeader::set_up_window(QDialog *window, double height_fraction)
{
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowTitle(QStringLiteral("基金详情"));
    window->setWindowIcon(QIcon(QStringLiteral(":/assets/images/fund_archive.png")));
    place_on_primary_screen(window, 0.7, height_fraction);
}

void WindowHeader::create_header(QDialog *window, const QString &rating_text)
{
    // The labels have no parent yet; they get one when lay_out_window() installs its layout on the
    // window, so that call has to follow this one.
    lb_fund_abbr = plain_label();
    lb_fund_abbr->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold;"));
    lb_fund_code = plain_label();
    lb_fund_code->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold; color:#0F62FE;"));
    lb_fund_type = plain_label();
    lb_invest_scale = plain_label(QStringLiteral("资产规模:"));
    lb_establishment_date = plain_label(QStringLiteral("成立日期:"));
    lb_fund_manager = plain_label(QStringLiteral("基金经理:"));
    lb_fund_company = plain_label(QStringLiteral("基金公司:"));
    lb_chenxing = rating_label(rating_text);

    tabs_view = new QTabWidget(window);
    tabs_view->setTabsClosable(false);
    tabs_view->setStyleSheet(tab_style());
}

void WindowHeader::lay_out_window(QDialog *window, QList<QLayout *> figure_groups,
                                  const QString &second_rating, QLabel *second_rating_label) const
{
    figure_groups << column(lb_invest_scale, lb_establishment_date)
                  << column(lb_fund_manager, lb_fund_company)
                  << column(row(new QLabel(QStringLiteral("晨星评级:")), lb_chenxing),
                            row(new QLabel(second_rating), second_rating_label));
    QHBoxLayout *name_row = row(lb_fund_abbr, lb_fund_code, lb_fund_type);
    name_row->addStretch();
    auto *figures = new QHBoxLayout;
    for (qsizetype i = 0; i < figure_groups.size(); ++i) {
        // The line goes before each group but the first: two groups of the window's own plus the
        // three shared ones make five groups and four lines.
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            figures->addWidget(line);
        }
        figures->addLayout(figure_groups.at(i));
    }
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(name_row);
    layout->addLayout(figures);
    layout->addWidget(tabs_view);
}

void WindowHeader::show_archive(QDialog *window, const OpenFundArchive &archive) const
{
    const QString abbr = value_text(archive.fund_abbr);
    const QString code = value_text(archive.fund_code);
    window->setWindowTitle(QStringLiteral("基金详情-") + abbr + QStringLiteral("(") + code +
                           QStringLiteral(")"));
    lb_fund_abbr->setText(abbr);
    lb_fund_code->setText(QStringLiteral("(") + code + QStringLiteral(")"));
    lb_fund_type->setText(value_text(archive.fund_type));
}

void WindowHeader::show_overview(const FundOverView &overview) const
{
    // setText() replaces the whole label, so each caption is repeated here and has to match the
    // one create_header() put there.
    lb_establishment_date->setText(QStringLiteral("成立日期:") + value_text(overview.establishment_date));
    lb_invest_scale->setText(QStringLiteral("资产规模:") + value_text(overview.asset_size));
    lb_fund_manager->setText(QStringLiteral("基金经理:") + value_text(overview.fund_manager));
    lb_fund_company->setText(QStringLiteral("基金公司:") + value_text(overview.fund_company));
}

void WindowHeader::add_page_on_first_show(const QString &title, std::function<QWidget *()> make,
                                          std::function<void(QWidget *)> load)
{
    const int index = tabs_view->addTab(new QWidget, title);
    const auto needed = static_cast<size_t>(index) + 1;
    // Growing up to the tab's index, instead of appending, keeps entry and tab aligned even when
    // tabs were added by another way: tab 2 needs at least three entries. The max keeps a longer
    // vector from being cut.
    page_makers_.resize(std::max(page_makers_.size(), needed));
    tab_loaders_.resize(std::max(tab_loaders_.size(), needed));
    page_makers_[index] = std::move(make);
    // The widget is looked up at each call because build_page() replaces the blank; a pointer
    // taken here would go stale. The index is fixed, so the tab must not move.
    tab_loaders_[index] = [this, index, load = std::move(load)] { load(tabs_view->widget(index)); };
}

void WindowHeader::build_page(int index)
{
    if (index >= static_cast<int>(page_makers_.size()) || !page_makers_[index])
        return;
    // Emptying the slot before make() runs ensures that the page is built once, even if make()
    // leads back here, while the local copy keeps the callable alive during the call.
    const std::function<QWidget *()> make = std::exchange(page_makers_[index], {});
    QWidget *page = make();
    QWidget *blank = tabs_view->widget(index);
    const QString title = tabs_view->tabText(index);
    // The swap is no change of the current tab: the tab keeps its place, title and selection.
    const QSignalBlocker quiet(tabs_view);
    // Read before the insertion, which shifts the current index when the current tab is at or
    // after `index`.
    const bool current = tabs_view->currentIndex() == index;
    // The page goes in first and pushes the blank to index + 1, so the removal below takes the
    // blank, and a window with one tab is never left without any.
    tabs_view->insertTab(index, page, title);
    tabs_view->removeTab(index + 1);
    if (current)
        tabs_view->setCurrentIndex(index);
    // removeTab() takes the page out without deleting it, so the blank has to be disposed of here.
    blank->deleteLater();
}

void WindowHeader::reload_page_in_view()
{
    on_tab_view_current_changed(tabs_view->currentIndex());
}

void WindowHeader::on_tab_view_current_changed(int)
{
    // The signal's argument is ignored in favour of the tab that is current now, which lets
    // reload_page_in_view() share this path.
    const int index = tabs_view->currentIndex();
    if (index < 0)
        return;
    // Building comes before loading, since the loader hands over whatever widget the tab holds and
    // would otherwise receive the blank.
    build_page(index);
    // The first tab added becomes current inside addTab(), before its entries exist; the size
    // check covers a call that arrives that early.
    if (index < static_cast<int>(tab_loaders_.size()))
        tab_loaders_[index]();
}

} // namespace detail_window
