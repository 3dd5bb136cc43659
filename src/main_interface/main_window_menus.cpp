// The main window's menus, toolbar and menu commands.
#include "main_window.h"

#include "about_dlg.h"
#include "feedback.h"

#include "components/anchored_popup.h"
#include "components/browser.h"
#include "components/site_links.h"
#include "updater/update_dialog.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Takes a bare file name and looks it up among the resources built into the program, so "home.png"
// becomes ":/assets/images/home.png". A name that matches no resource raises no error; the command
// then simply has no picture to show.
QIcon image_icon(const QString &file)
{
    return QIcon(QStringLiteral(":/assets/images/") + file);
}

} // namespace

// Ties one tab key to everything its command needs: the title kept for show_page, the enabled
// state, and the click that opens the page. The same key goes to page_factory and open_page, so it
// must match there exactly. `owner` decides how long the action lives; `menu` only decides where
// it is shown and may be null.
QAction *MainWindow::make_page_action(QMenu *menu, QObject *owner, const QString &text, const QString &icon,
                                      const QString &tab_key)
{
    auto *action = new QAction(image_icon(icon), text, owner);
    // The menu text doubles as the tab title. Passing a key a second time would replace the title
    // stored for it.
    page_titles_.insert(tab_key, text);
    // Commands whose page is not part of this build stay visible but disabled.
    action->setEnabled(static_cast<bool>(page_factory(tab_key)));
    // The key and title are captured by value because the references end with this call, long
    // before a click. With `this` as context, the connection ends when the window does.
    connect(action, &QAction::triggered, this, [this, tab_key, text] { open_page(tab_key, text); });
    // Adding an action to a menu does not hand over ownership, which is why `owner` is passed
    // separately.
    if (menu)
        menu->addAction(action);
    return action;
}

QMenuBar *MainWindow::build_menu()
{
    // Each builder fills its mn_ member, so all seven must run before the addMenu calls below,
    // which would otherwise be given null pointers.
    build_file_menu();
    build_my_fund_menu();
    build_fund_net_value_menu();
    build_fund_rank_menu();
    build_fund_data_menu();
    build_fund_analysis_menu();
    build_help_menu();

    // QMainWindow creates its menu bar on the first call and owns it. The order of the addMenu
    // calls is the order on screen; the menus themselves stay children of the window.
    QMenuBar *bar = menuBar();
    bar->addMenu(mn_file);
    bar->addMenu(mn_my_fund);
    bar->addMenu(mn_fund_net_value);
    bar->addMenu(mn_fund_rank);
    bar->addMenu(mn_fund_data);
    bar->addMenu(mn_fund_analysis);
    bar->addMenu(mn_help);
    return bar;
}

void MainWindow::build_file_menu()
{
    mn_file = new QMenu(QStringLiteral("理财主页(&F)"), this);
    act_home_page = make_page_action(mn_file, this, QStringLiteral("市场首页"), QStringLiteral("home.png"),
                                     QStringLiteral("market_index_widget"));
    act_market_distribution =
        make_page_action(mn_file, this, QStringLiteral("市场行情"), QStringLiteral("market_distribution.png"),
                         QStringLiteral("market_distribution_widget"));
    mn_file->addSeparator();
    // Log out and Exit open no tab, so they bypass make_page_action: they have no tab key and are
    // not subject to the check for a page factory.
    act_log_out = new QAction(image_icon(QStringLiteral("system-log-out.png")), tr("Log out"), mn_file);
    // Despite its name, on_action_quit only logs out and the program keeps running;
    // on_action_exit, connected below, is the one that ends it.
    connect(act_log_out, &QAction::triggered, this, &MainWindow::on_action_quit);
    mn_file->addAction(act_log_out);
    act_exit = new QAction(image_icon(QStringLiteral("system-shutdown.png")), tr("Exit"), mn_file);
    act_exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(act_exit, &QAction::triggered, this, &MainWindow::on_action_exit);
    mn_file->addAction(act_exit);

    // "上一页" and "下一页" exist but are placed in no menu or toolbar.
    act_prev_page = new QAction(image_icon(QStringLiteral("left_arrow.png")), QStringLiteral("上一页"), this);
    act_next_page =
        new QAction(image_icon(QStringLiteral("right_arrow.png")), QStringLiteral("下一页"), this);
}

void MainWindow::build_my_fund_menu()
{
    mn_my_fund = new QMenu(QStringLiteral("我的基金(&M)"), this);
    // The action belongs to its menu but is also placed on the toolbar. Qt removes an action from
    // every widget showing it when it is deleted, so deleting the menu would take the toolbar
    // button away too.
    act_my_followed_fund =
        make_page_action(mn_my_fund, mn_my_fund, QStringLiteral("我关注的基金"), QStringLiteral("star.png"),
                         QStringLiteral("my_followed_fund_widget"));
    act_fund_ledger =
        make_page_action(mn_my_fund, mn_my_fund, QStringLiteral("基金账本"),
                         QStringLiteral("fund_ledger.png"), QStringLiteral("fund_ledger_widget"));
}

void MainWindow::build_fund_net_value_menu()
{
    // `m` is a short alias for the menu just stored in the member. Passed twice below, it serves
    // as both the place where the action appears and its owner.
    QMenu *m = mn_fund_net_value = new QMenu(QStringLiteral("基金净值(&V)"), this);
    act_open_end_fund_net_value =
        make_page_action(m, m, QStringLiteral("开放式基金净值"), QStringLiteral("open_fund.png"),
                         QStringLiteral("open_end_fund_net_value_widget"));
    act_money_fund_income =
        make_page_action(m, m, QStringLiteral("货币型基金收益"), QStringLiteral("money_fund.png"),
                         QStringLiteral("money_fund_real_time_income_widget"));
    act_exchange_traded_fund_net_value =
        make_page_action(m, m, QStringLiteral("场内交易基金净值"), QStringLiteral("exchange_traded_fund.png"),
                         QStringLiteral("exchange_traded_fund_net_value_widget"));
    m->addSeparator();
    act_reits_realtime_data =
        make_page_action(m, m, QStringLiteral("REITs实时行情"), QStringLiteral("reits.png"),
                         QStringLiteral("reits_realtime_data_widget"));
}

void MainWindow::build_fund_rank_menu()
{
    QMenu *m = mn_fund_rank = new QMenu(QStringLiteral("基金排行(&R)"), this);
    // The key is "open_fund_rank_widget", without the "end" found in the member's name. Keys are
    // looked up as exact strings, so they can't be derived from member names or tidied up on one
    // side only.
    act_open_end_fund_rank =
        make_page_action(m, m, QStringLiteral("开放式基金排行"), QStringLiteral("fund_rank.png"),
                         QStringLiteral("open_fund_rank_widget"));
    act_money_fund_rank =
        make_page_action(m, m, QStringLiteral("货币型基金排行"), QStringLiteral("money_rank.png"),
                         QStringLiteral("money_fund_rank_widget"));
    act_exchange_fund_rank =
        make_page_action(m, m, QStringLiteral("场内交易基金排行"), QStringLiteral("exchange_rank.png"),
                         QStringLiteral("exchange_fund_rank_widget"));
}

void MainWindow::build_fund_data_menu()
{
    QMenu *m = mn_fund_data = new QMenu(QStringLiteral("基金数据(&D)"), this);
    act_new_found = make_page_action(m, m, QStringLiteral("新发基金"), QStringLiteral("new_fund.png"),
                                     QStringLiteral("new_found_widget"));
    act_fund_rating = make_page_action(m, m, QStringLiteral("基金评级"), QStringLiteral("star.png"),
                                       QStringLiteral("fund_rating_widget"));
    m->addSeparator();
    act_fund_company = make_page_action(m, m, QStringLiteral("基金公司"), QStringLiteral("company.png"),
                                        QStringLiteral("fund_company_widget"));
    act_fund_manager = make_page_action(m, m, QStringLiteral("基金经理"), QStringLiteral("manager.png"),
                                        QStringLiteral("fund_manager_widget"));
    m->addSeparator();
    act_fund_dividend = make_page_action(m, m, QStringLiteral("基金分红"), QStringLiteral("dividend.png"),
                                         QStringLiteral("fund_dividend_widget"));
    act_fund_split = make_page_action(m, m, QStringLiteral("基金拆分"), QStringLiteral("split.png"),
                                      QStringLiteral("fund_split_widget"));
    act_fund_dividend_rank =
        make_page_action(m, m, QStringLiteral("基金分红排行"), QStringLiteral("dividend_rank.png"),
                         QStringLiteral("fund_dividend_rank_widget"));
    m->addSeparator();
    // From here to the end of this menu the keys carry no "_widget" suffix, unlike those above.
    // They are matched as written, so adding the suffix here alone would break the link to the
    // page.
    act_fund_scale_change =
        make_page_action(m, m, QStringLiteral("规模变动"), QStringLiteral("scale_change.png"),
                         QStringLiteral("fund_scale_change"));
    act_fund_hold_structure =
        make_page_action(m, m, QStringLiteral("持有人结构"), QStringLiteral("hold_structure.png"),
                         QStringLiteral("fund_hold_structure"));
    m->addSeparator();
    act_fund_heavily_held_stock =
        make_page_action(m, m, QStringLiteral("基金重仓股"), QStringLiteral("stock.png"),
                         QStringLiteral("fund_heavily_held_stock"));
    act_fund_industry_allocation =
        make_page_action(m, m, QStringLiteral("基金行业配置"), QStringLiteral("industry.png"),
                         QStringLiteral("fund_industry_allocation"));
    act_fund_asset_allocation =
        make_page_action(m, m, QStringLiteral("基金资产配置"), QStringLiteral("asset.png"),
                         QStringLiteral("fund_asset_allocation"));
}

void MainWindow::build_fund_analysis_menu()
{
    mn_fund_analysis = new QMenu(QStringLiteral("基金分析(&A)"), this);
    act_fund_map = make_page_action(mn_fund_analysis, this, QStringLiteral("基金地图"),
                                    QStringLiteral("fund_map.png"), QStringLiteral("fund_map_widget"));
}

void MainWindow::build_help_menu()
{
    // The ampersand marks the letter that opens the menu from the keyboard, here Alt+H on
    // platforms with menu mnemonics. A translation has to keep an ampersand for this to go on
    // working.
    mn_help = new QMenu(tr("Help(&H)"), this);
    act_about = new QAction(image_icon(QStringLiteral("help-browser.png")), tr("About ZoduruRoze"), this);
    connect(act_about, &QAction::triggered, this, &MainWindow::on_action_about);
    act_check_update = new QAction(image_icon(QStringLiteral("check_update.png")), tr("Check update"), this);
    connect(act_check_update, &QAction::triggered, this, &MainWindow::on_action_check_update);
    act_feedback = new QAction(image_icon(QStringLiteral("mail-message-new.png")), tr("Feedback"), this);
    connect(act_feedback, &QAction::triggered, this, &MainWindow::on_action_feedback);
    act_visit_website =
        new QAction(image_icon(QStringLiteral("internet-web-browser.png")), tr("Visit website"), this);
    connect(act_visit_website, &QAction::triggered, this, &MainWindow::on_action_visit_website);
    act_tamei_blog = new QAction(image_icon(QStringLiteral("out_blog.png")), tr("Visit blog"), this);
    connect(act_tamei_blog, &QAction::triggered, this, &MainWindow::on_action_tamei_blog);

    // These actions are children of the window and not of the menu, so the order of these calls
    // alone decides how the entries are arranged.
    mn_help->addAction(act_about);
    mn_help->addAction(act_check_update);
    mn_help->addSeparator();
    mn_help->addAction(act_feedback);
    mn_help->addAction(act_visit_website);
    mn_help->addAction(act_tamei_blog);
}

// Must run after build_menu: the toolbar shows the very action objects created there, and those
// members are null until then. Sharing the objects keeps text, icon and enabled state the same in
// both places.
QToolBar *MainWindow::build_toolbar()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);

    act_data_sync =
        new QAction(image_icon(QStringLiteral("data_sync.png")), QStringLiteral("数据同步"), this);
    connect(act_data_sync, &QAction::triggered, this, &MainWindow::on_fund_data_sync);

    edit_search = new QLineEdit(this);
    edit_search->setPlaceholderText(QStringLiteral("基金代码/名称/拼音"));
    // The width of 350 is repeated for the result list below, so that the list is as wide as the
    // box it hangs under. Change the two together.
    edit_search->setFixedSize(350, 30);
    connect(edit_search, &QLineEdit::returnPressed, this, &MainWindow::on_edit_search_return_pressed);

    auto *layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the box and takes up the spare width, which pushes the box to the
    // right end of its container.
    layout->addStretch();
    layout->addWidget(edit_search);
    auto *container = new QWidget();
    // Setting the layout makes the search box a child of the container. The container has no
    // parent yet; the toolbar takes it over in addWidget further down.
    container->setLayout(layout);

    fund_tree_popup = new QTreeWidget(this);
    fund_tree_popup->setHeaderLabels(
        {QStringLiteral("基金代码"), QStringLiteral("基金拼音"), QStringLiteral("基金名称")});
    fund_tree_popup->setFixedHeight(300);
    fund_tree_popup->setFixedWidth(350);
    // Every row is one line of text, so the view need not measure each of the archive's rows.
    fund_tree_popup->setUniformRowHeights(true);
    // A frameless list under the box that leaves the keyboard with the box and lets clicks elsewhere
    // through (it closes on Esc and on a click outside).
    new AnchoredPopup(fund_tree_popup, edit_search);
    connect(fund_tree_popup, &QTreeWidget::itemClicked, this, &MainWindow::on_fund_tree_item_clicked);
    // textChanged also fires when code changes the text, so clearing the box from anywhere hides
    // the list. Text that isn't empty leaves the list as it is, since the search itself waits for
    // Enter.
    connect(edit_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            fund_tree_popup->hide();
    });

    bar->addAction(act_data_sync);
    bar->addSeparator();
    bar->addAction(act_home_page);
    bar->addSeparator();
    bar->addAction(act_my_followed_fund);
    bar->addAction(act_fund_ledger);
    bar->addSeparator();
    bar->addAction(act_open_end_fund_net_value);
    bar->addAction(act_open_end_fund_rank);
    bar->addSeparator();
    bar->addWidget(container);

    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainWindow::on_action_quit()
{
    // Leaves the event loop running: the sign-in ends, the tabs close and a new start window takes
    // this window's place.
    start_as_signup();
}

void MainWindow::on_action_exit()
{
    QApplication::quit();
}

void MainWindow::on_action_about()
{
    // The dialog can live on the stack because exec() runs its own event loop and returns only
    // once the dialog is closed. It has no parent, and application modality blocks the other
    // windows meanwhile.
    AboutDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

void MainWindow::on_action_feedback()
{
    // Not modal: a note under way holds nothing else of the program. One dialog at a time; it is
    // deleted when it closes, its note (if one is under way) heard on here.
    for (FeedbackDialog *open : findChildren<FeedbackDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A dialog with WA_DeleteOnClose is deleted a little later, by the event loop, so a closed
        // one can still be found among the children. Without this test a click at that moment
        // would raise a dialog about to vanish and open no new one.
        if (open->isVisible()) { // a closed one is on its way out
            // raise() only changes the stacking order; activateWindow() is what asks for the
            // keyboard focus.
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // The window has to be the direct parent, as the search above looks only at direct children.
    // It also means an open dialog is deleted together with the window.
    auto *dialog = new FeedbackDialog(this);
    // Without this, closing would merely hide the dialog, and one more hidden child would pile up
    // with every opening.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::on_action_check_update()
{
#ifdef Q_OS_WIN
    // On Windows the command opens the update dialog and waits until it is closed.
    UpdateDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
#else
    // Elsewhere it runs the same check as the program's start, which does nothing while an earlier
    // one is under way, so repeated clicks don't stack up requests or boxes.
    check_app_version();
#endif
}

void MainWindow::on_action_visit_website()
{
    // Only the path is given here; turning it into a full address is left to SiteLinks.
    open_in_browser(SiteLinks::website_page(QStringLiteral("/service/derivatives")));
}

void MainWindow::on_action_tamei_blog()
{
    open_in_browser(SiteLinks::blog());
}
