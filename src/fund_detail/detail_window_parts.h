#pragma once

#include "components/view_load.h"

#include <QBoxLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace services {
struct Failure;
}

class FundOverView;
class OpenFundArchive;
class QDialog;
class QNetworkReply;
class ViewLoad;
class QLabel;
class QTabWidget;
class QToolButton;

// What the two fund detail windows share: the window and its header (name row, figures, profile
// and ratings), the tab-bar style, the placement on the screen, the header's coloured figures and
// the rating stars.
namespace detail_window {

// The style sheet of both windows' tab bars.
QString tab_style();

// The window's rectangle on a screen of `screen` size: width and height the screen's times the
// fractions (truncated), centred (half-pixels dropped).
QRect placement(const QSize &screen, double width_fraction, double height_fraction);

// Places `dialog` by placement() on the primary screen (its whole size); without a screen a
// 1920x1080 screen is assumed.
void place_on_primary_screen(QDialog *dialog, double width_fraction, double height_fraction);

// A stored value as text: text unchanged, a number in its shortest form, nothing for no value.
QString value_text(const QVariant &value);

// The star string of a rating value: the number truncated toward zero and clamped to 0..5
// ("☆☆☆☆☆" to "★★★★★"); an empty value or one that is not a number gives no stars.
QString rating_stars(const QVariant &value);
QString rating_stars(int stars);

// The style word of a figure: "red" for zero and above, "green" below zero, an empty text when the
// value does not read as a number.
QString figure_color(const QVariant &value);

// Shows `value` in `label` as its text (a rate in its percent form, services::percent_text: "--" for
// none), in red or green by its sign at 16px, or black when it is not a number.
void set_colored_number(QLabel *label, const QVariant &value, bool is_rate = false);

// A label for text from the service or the database (shown as plain text).
QLabel *plain_label(const QString &text = QString(), QWidget *parent = nullptr);

// A rating label: plain text in gold at 14px.
QLabel *rating_label(const QString &text = QString());

// A checkable, auto-exclusive tool button of a tab's category row (pointing-hand cursor) that calls
// `on_click` when clicked.
QToolButton *category_button(const QString &text, QWidget *owner, std::function<void()> on_click);

// Adds a widget or a layout to a box.
void add_to(QBoxLayout *box, QWidget *widget);
void add_to(QBoxLayout *box, QLayout *layout);

// The parts (widgets or layouts) side by side, or one above the other.
template <class... Parts> QHBoxLayout *row(Parts *...parts)
{
    auto *box = new QHBoxLayout;
    (add_to(box, parts), ...);
    return box;
}
template <class... Parts> QVBoxLayout *column(Parts *...parts)
{
    auto *box = new QVBoxLayout;
    (add_to(box, parts), ...);
    return box;
}

// The loads of a tab go through ViewLoad: its sign over the view while a load runs, the failure
// told in place over the view it left without figures ("载入失败, 请刷新", or "重新载入失败, 请刷新"
// over figures of an earlier load, the failure's own text and "(点击此处重新载入)"), a click on it
// that loads again, and a box only where the tab's page allows one (BoxPlace, a load's box: the tab in
// view, its window on screen and active; a closed window's tab never has one).
//
// The load of `view` whose click on a failure calls `reload`; the lists in `view` (made before it)
// keep their chosen rows through its loads (RowKeep).
ViewLoad *tab_load(QWidget *view, std::function<void()> reload);
// A load of the view starts: a failure it shows goes, and its sign says "载入中…" until `reply` has
// been handled (nothing when the reply has failed already, its failure told).
void load_started(ViewLoad *load);
void follow(ViewLoad *load, QNetworkReply *reply);
// The figures came: the view shows them.
void load_done(ViewLoad *load);
// How a tab tells a failure beyond its view: no box (in place only), or a box of `box`'s kind for a
// failure with a text of its own.
struct TabBox
{
    bool boxed = false;
    LoadBox box = LoadBox::error();
    static TabBox none() { return {}; }
    static TabBox error() { return {true, LoadBox::error()}; }
    static TabBox abnormal() { return {true, LoadBox::abnormal()}; }
};
// The load failed: the failure over the view (its text, else its detail); `had_figures` when the
// view still holds an earlier load's figures (they are covered, never read as the newest). A load
// that joined a LoadRound (a tab with several sources) has no box once its round has had one.
void load_failed(ViewLoad *load, const services::Failure &failure, bool had_figures,
                 const TabBox &box = TabBox::none());
// Whether the view tells a failure.
bool shows_failure(const ViewLoad *load);
// Whether the window of `page` was shown and has been closed since.
bool window_closed(const QWidget *page);

// What both detail windows have above and around their pages: the fund's name row, the profile
// labels, the first rating, the tabs, and the loading of the page a tab shows. A window derives
// from it beside QDialog and adds its own figures.
class WindowHeader
{
public:
    QTabWidget *tabs_view = nullptr;

    QLabel *lb_fund_abbr = nullptr;
    QLabel *lb_fund_code = nullptr;
    QLabel *lb_fund_type = nullptr;
    QLabel *lb_invest_scale = nullptr;
    QLabel *lb_establishment_date = nullptr;
    QLabel *lb_fund_manager = nullptr;
    QLabel *lb_fund_company = nullptr;
    QLabel *lb_chenxing = nullptr;

    // Loads the page in view again, as a visit of its tab does (the other pages load at their next
    // visit): the local database it read from was made again.
    void reload_page_in_view();

protected:
    // Makes `window` an application-modal "基金详情" window with the archive icon, 70 % of the
    // primary screen wide and `height_fraction` of it high, centred.
    static void set_up_window(QDialog *window, double height_fraction);

    // Makes the labels above: abbreviation and code bold at 18px (the code blue), the profile
    // labels with their captions, and the first rating showing `rating_text` until it is filled;
    // and the tab widget on `window` in the shared style, without close buttons.
    void create_header(QDialog *window, const QString &rating_text);

    // Lays `window` out: the name row; side by side between separators the window's own figure
    // groups, the profile (size over establishment date, manager over company) and the ratings
    // ("晨星评级:" over `second_rating` with its label); the tabs below.
    void lay_out_window(QDialog *window, QList<QLayout *> figure_groups, const QString &second_rating,
                        QLabel *second_rating_label) const;

    // The archive's abbreviation, code and type in the name row and the window title
    // ("基金详情-abbreviation(code)").
    void show_archive(QDialog *window, const OpenFundArchive &archive) const;
    // The overview's size, establishment date, manager and company after their captions.
    void show_overview(const FundOverView &overview) const;

    // Adds a tab titled `title` whose page make() builds when the tab is first shown (a blank
    // holds its place until then, so a window opens without building pages nobody looks at);
    // load(page) loads it at every visit, the first included.
    void add_page_on_first_show(const QString &title, std::function<QWidget *()> make,
                                std::function<void(QWidget *)> load);

    // Loads the page of the current tab (the loaders go by tab index), building it first when it
    // is shown for the first time.
    void on_tab_view_current_changed(int tab_index);
    std::vector<std::function<void()>> tab_loaders_;

private:
    // Puts the page of tab `index` in its blank's place when it is still to be built.
    void build_page(int index);
    std::vector<std::function<QWidget *()>> page_makers_; // by tab index; empty once built
};

} // namespace detail_window
