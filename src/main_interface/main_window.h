#pragma once

#include "user_ops/sign_in_target.h"

#include "common/fund_type.h"
#include "common/request_generation.h"
#include "components/page_host.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class FundArchiveLookup;

class BasicWidget;
class QAction;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QNetworkReply;
namespace services {
struct VersionInfo;
struct FollowedFunds;
} // namespace services
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class SequentialThreadManager;

// The program's one main window: the status bar every page reports through, the log dock, the
// closable tab area in which the feature pages open, the menus, the toolbar with the fund search,
// and the hand-over to and from the start window. Built hidden; a sign-in shows it. Pages see it only
// as their PageHost.
class MainWindow : public QMainWindow, public SignInTarget, public PageHost
{
    Q_OBJECT

public:
    // How to build a page for a tab (the page takes the host as its only argument) and how to
    // refresh it once it is in its tab.
    struct PageFactory
    {
        std::function<BasicWidget *(PageHost *)> create;
        std::function<void(BasicWidget *)> refresh;
        explicit operator bool() const { return static_cast<bool>(create); }
    };
    template <class Page> static PageFactory page_of()
    {
        return {[](PageHost *host) -> BasicWidget * { return new Page(host); },
                [](BasicWidget *page) { static_cast<Page *>(page)->refresh(); }};
    }
    // Creates the start window (it shows itself); replaceable so tests can sign in without one.
    using StartWindowFactory = std::function<QWidget *(MainWindow *)>;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- sign-in hand-off (SignInTarget) ---
    void set_userinfo(const services::UserInfo &user_info) override;
    void set_data_context(const QString &data_context) override;
    void update_my_followed_funds() override;
    void show_market_index_widget() override;
    void refresh() override;
    void show_main_window() override;

    // Ends the current sign-in (login state emptied, tabs closed), opens a new start window and
    // hides the main window.
    void start_as_signup();
    // What a later start of the program does: the main window comes forward when somebody is signed
    // in, otherwise the start window does.
    void bring_to_front();

    void show_market_distribution_widget();

    // --- the pages' host (PageHost) ---
    void show_page(const QString &tab_key) override;
    QString access_token() const override { return token; }
    QVariantMap signed_in_user() const override { return user_info; }
    QString data_context() const override { return data_context_; }
    QWidget *host_widget() override { return this; }

    // --- status bar ---
    void set_notify_status_text(const QString &text);
    void show_request_progress(const QString &label, int value);
    void hide_request_progress();

    // --- the opening rule of the tab area ---
    // Brings forward the open page whose object name is `tab_key`, or builds one with `factory`,
    // wires its status signals, adds it as the last tab, refreshes it once and makes it current.
    // Returns the page (null when `factory` is empty or gives null).
    BasicWidget *show_fund_tab(const QString &tab_key, const QString &tab_title, const PageFactory &factory);
    // The first open page whose object name equals `widget_name`, or null.
    QWidget *find_widget_for_tabs(const QString &widget_name) const;
    // The tab context menu's commands; all act on the current tab.
    void on_action_tab_close();
    void on_action_tab_close_other();
    void on_action_tab_close_all();

    // --- fields other parts read ---
    int internal_version;
    QString token;         // null until set_userinfo
    QVariantMap user_info; // the whole sign-in answer
    QString theme_name;
    QPointer<QWidget> start_window;
    QString selected_fund_code;
    std::optional<FundPrimaryClassification> selected_fund_primary_type;

    // The synchronisation's state (used by the fund data synchronisation). `manager` is the queue
    // of the latest run that reached its workers. The downloaded lists stay with the run itself
    // (fund_data_sync()->fund_data(key)), unconverted; `dct_fund_data` is kept empty.
    SequentialThreadManager *manager = nullptr;
    QVariantMap dct_fund_data;
    QDateTime start_sync_time;
    QDateTime end_sync_time;

    // --- widgets ---
    QStatusBar *status_bar = nullptr;
    QLabel *notify_status_text = nullptr;
    QLabel *progress_label = nullptr;
    QProgressBar *progress_bar = nullptr;
    QMenuBar *menubar = nullptr;
    QToolBar *toolbar = nullptr;
    QTabWidget *tabs_view = nullptr;
    QTextEdit *edit_log = nullptr;
    QDockWidget *dock_log = nullptr;
    QLineEdit *edit_search = nullptr;
    QTreeWidget *fund_tree_popup = nullptr;

    QMenu *mn_file = nullptr;
    QMenu *mn_my_fund = nullptr;
    QMenu *mn_fund_net_value = nullptr;
    QMenu *mn_fund_rank = nullptr;
    QMenu *mn_fund_data = nullptr;
    QMenu *mn_fund_analysis = nullptr;
    QMenu *mn_help = nullptr;

    QAction *act_home_page = nullptr;
    QAction *act_market_distribution = nullptr;
    QAction *act_log_out = nullptr;
    QAction *act_exit = nullptr;
    QAction *act_my_followed_fund = nullptr;
    QAction *act_fund_ledger = nullptr;
    QAction *act_open_end_fund_net_value = nullptr;
    QAction *act_money_fund_income = nullptr;
    QAction *act_exchange_traded_fund_net_value = nullptr;
    QAction *act_reits_realtime_data = nullptr;
    QAction *act_open_end_fund_rank = nullptr;
    QAction *act_money_fund_rank = nullptr;
    QAction *act_exchange_fund_rank = nullptr;
    QAction *act_new_found = nullptr;
    QAction *act_fund_rating = nullptr;
    QAction *act_fund_company = nullptr;
    QAction *act_fund_manager = nullptr;
    QAction *act_fund_dividend = nullptr;
    QAction *act_fund_split = nullptr;
    QAction *act_fund_dividend_rank = nullptr;
    QAction *act_fund_scale_change = nullptr;
    QAction *act_fund_hold_structure = nullptr;
    QAction *act_fund_heavily_held_stock = nullptr;
    QAction *act_fund_industry_allocation = nullptr;
    QAction *act_fund_asset_allocation = nullptr;
    QAction *act_fund_map = nullptr;
    QAction *act_about = nullptr;
    QAction *act_check_update = nullptr;
    QAction *act_feedback = nullptr;
    QAction *act_visit_website = nullptr;
    QAction *act_tamei_blog = nullptr;
    QAction *act_data_sync = nullptr;
    QAction *act_prev_page = nullptr; // "上一页": created, placed in no menu or toolbar
    QAction *act_next_page = nullptr; // "下一页": likewise

    // The start window factory used by start_as_signup (default: the sign-in StartWidget).
    static void set_start_window_factory(StartWindowFactory factory);
    // Ends the program when the start window is closed with nobody signed in (default: quits the
    // application; replaceable so tests can see it without leaving their event loop).
    using QuitHandler = std::function<void()>;
    static void set_quit_handler(QuitHandler handler);

    // The fund search (Enter in the search box) and placing its pop-up under the box.
    void on_edit_search_return_pressed();
    void position_fund_tree_popup();

    // The page factory and enabled state of each page command's tab key (page modules not built in
    // give no factory and their command stays disabled).
    static PageFactory page_factory(const QString &tab_key);
    // Puts a page behind a tab key ahead of the built-in one (tests); an empty factory removes it.
    // Takes effect for menu commands built afterwards.
    static void register_page(const QString &tab_key, PageFactory factory);

public slots:
    void update_status_bar(const QString &message) override;
    void update_status_bar_progress(const QString &message, int n_progress) override;
    void finish_status_bar_progress() override;

public:
    // Before the window is laid out for a show: the pages fit it (fit_pages), and a window that was
    // hidden (closed, or a log out) comes back where it was, its frame on the screen (placement).
    // A hide keeps where the window was.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    // A window its layout grew to a minimum pushed up (a page, the log dock) before the pages were
    // judged: they are judged for the size it had, and it goes back to that size (fit_pages).
    void resizeEvent(QResizeEvent *event) override;
    // Watches the start window: closed with nobody signed in, it ends the program. And the page
    // area's layout requests (fit_pages).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // construction
    bool init_database();
    void init_ui();
    QMenuBar *build_menu();
    void build_file_menu();
    void build_my_fund_menu();
    void build_fund_net_value_menu();
    void build_fund_rank_menu();
    void build_fund_data_menu();
    void build_fund_analysis_menu();
    void build_help_menu();
    QToolBar *build_toolbar();
    QAction *make_page_action(QMenu *menu, QObject *owner, const QString &text, const QString &icon,
                              const QString &tab_key);
    void set_mica_effect_enabled(bool enable);

    // tabs
    void open_page(const QString &tab_key, const QString &tab_title);
    // The widget that holds the tabs' pages.
    QWidget *page_stack() const;
    QWidget *page_stack_ = nullptr;
    // Keeps the window's minimum within the window and a laptop screen: a page that needs more than
    // its tab has scrolls inside it. Judged when what the pages need has changed, or when `force`.
    void fit_pages(bool force = false);
    // After the layout made the window grow: back to `before` once its pages fit it (judged again
    // up to `tries` more times, a turn apart), never below what it still needs.
    void return_to_size(QSize before, int tries);
    QSize pages_need_judged_;
    // Where the window comes back after a hide: the frame's place it had (kept at the hide), moved
    // only as far as its title bar needs to be on the screen. A window system may move a hidden
    // window (to 0,0, its title bar above the screen); it is put back once shown (on its first
    // exposure, when the frame is known).
    QPoint placement_for_show() const;
    void keep_placement();
    std::optional<QRect> kept_frame_;
    std::optional<QPoint> placement_to_check_;
    // The window's size before its layout grew it, while the pages are judged for it.
    QSize size_before_growth_;
    // Gives the log dock its first height (a few lines, the page keeping its room), once. A hidden
    // dock keeps it for its show, so a synchronisation gives it before it opens the dock: the window
    // is laid out once with the dock, not at the dock's own height first and again at this one.
    void size_log_dock();
    bool log_dock_sized_ = false;
    // Shows what `page` has to say while it is the current tab (`said`: the text it has just said).
    void show_page_status_text(QWidget *page, const QString *said);
    QString page_status_shown_; // what the current page had to say when last shown
    void on_current_tab_changed(int index);
    // The text the status bar shows for the page in view.
    QString current_page_status_text() const;
    void on_tab_close(int index);
    void tab_widget_right_click(const QPoint &pos);
    void clear_login_state();

    // theme
    void load_theme();

    // start checks
    // Asks the service for a newer version; does nothing while a check of this window is under way
    // (its request, or the box its reply brought).
    void check_app_version();
    // Asks whether to synchronise when the local fund data wants it; asks nothing while a run of
    // this window is going or the question is already open, and judges again once it is answered.
    void check_local_fund_data();
    // After a repair of the local database while the program runs (DatabaseRepair::repaired): the
    // synchronisation question after the repair's box, and the signed-in user's followed funds read
    // from the service again.
    void follow_database_repairs();
    // What the local fund data wants of a synchronisation.
    enum class LocalFundData {
        NothingToAsk, // the data is complete, or a database that cannot be used could keep none
        Empty,        // the archive holds no fund
        Unfinished,   // the archive holds funds, but the last run was cut off while writing
    };
    // What the local fund data wants, NothingToAsk while a run of this window is going.
    LocalFundData sync_wanted() const;
    // What the local fund data wants: Empty for an empty archive; Unfinished when a run was cut off
    // while writing (its FundDataSyncMark is still set; in a database whose runs kept no mark, a
    // table that a synchronisation fills is empty while the archive is not); NothingToAsk otherwise, and
    // for a database that did not open or that the start found unusable.
    static LocalFundData local_fund_data_incomplete();
    void request_query_version(const QString &os_name);
    void handle_query_version_response(const services::VersionInfo &version);
    // Each start check has at most one question on the screen: a show event that comes while one is
    // open (restoring the window, or the box itself bringing the window up) asks nothing more.
    bool start_question_open_ = false;
    int start_checks_turn_ = 0;          // the show whose start question is still to come
    bool version_check_running_ = false; // from the request until its reply and box are done
    bool version_box_open_ = false;      // the update prompt (and what it opens) or the failure box

    // followed funds
    void request_query_my_followed_funds();
    // Brings the local rows of `user_id` (who asked) in line with the service's list.
    void handle_query_my_followed_funds_response(const QVariant &user_id,
                                                 const services::FollowedFunds &list);

    // search and detail opening
    void query_fund_search_tree(const QString &query_type, const QString &query_param);
    void on_fund_tree_item_clicked(QTreeWidgetItem *item, int column);
    void show_fund_detail_dialog(const QString &fund_code);
    // The search's handle on the program's one overview look-up (stored, else fetched, checked and
    // stored) before a window opens; made on first use.
    FundArchiveLookup *fund_archive_lookup_ = nullptr;

    // menu commands
    void on_action_quit();
    void on_action_exit();
    void on_action_about();
    void on_action_feedback();
    void on_action_check_update();
    void on_action_visit_website();
    void on_action_tamei_blog();

    QString data_context_;
    int backdrop_type_;
    QHash<QString, QString> page_titles_; // tab key -> title of its command, for show_page

    static StartWindowFactory &start_window_factory();
    static QuitHandler &quit_handler();
    // After the start window was closed: ends the program unless the close came with a sign-in.
    void on_start_window_closed(QWidget *closed);

    // Fund data synchronisation
public:
    // The synchronisation run of this window (made on first use, lives as long as the window).
    class FundDataSync *fund_data_sync();
    // Builds the five workers from the downloaded lists and starts them one after another.
    void start_threads();

private:
    void on_fund_data_sync();
    void start_sync_data();
    class FundDataSync *fund_data_sync_ = nullptr;
};
