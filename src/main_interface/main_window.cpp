#include "main_window.h"

#include "database_repair.h"
#include "database_template.h"
#include "option.h"

#include "common/settings.h"

#include "common/token_manager.h"
#include "common/utils.h"
#include "components/basic_widget.h"
#include "components/blocking_windows.h"
#include "components/fund_archive_lookup.h"
#include "components/msg_box.h"
#include "components/user_session.h"
#include "components/window_effect.h"
#include "components/window_paints.h"
#include "main_interface/feedback.h"
#include "options/followed_set.h"
#include "options/option_config.h"
#include "options/option_sql.h"
#include "services/sync/fund_data_sync.h"
#include "services/sync/fund_data_sync_mark.h"
#include "user_ops/start_widget.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

const char *const TABS_STYLE_SHEET =
    "QTabWidget::pane { border: 1px solid #444444; background-color: #2b2b2b; border-radius: 4px; top: -1px; "
    "}"
    "QTabBar { qproperty-drawBase: 0; outline: none; }"
    "QTabBar::tab { background-color: #00272E; color: #aaaaaa; padding: 8px 20px; margin-right: 2px;"
    " border: 1px solid #015B62; border-top-left-radius: 4px; border-top-right-radius: 4px;"
    " border-bottom: none; min-width: 80px; }"
    "QTabBar::tab:hover { background-color: #00343D; color: #ffffff; }"
    "QTabBar::tab:selected { background-color: #00343D; color: #FFEC4C; font-weight: bold;"
    " border: 2px solid #015B62; border-bottom: 1px solid #2b2b2b; }"
    "QTabBar::close-button { image: url(:/assets/images/close_normal.png); subcontrol-position: right;"
    " width: 24px; height: 24px; border: none; margin: 2px; }"
    "QTabBar::close-button:hover { background-color: #ff5555; border-radius: 1px; }";

// A 1366x768 laptop screen less its task bar: the window's minimum never passes it.
const QSize LAPTOP_SCREEN_ROOM(1280, 700);

// Set on a page whose content scrolls inside it.
constexpr char scrolls_inside_property[] = "tamrel_page_scrolls_inside";

// A page whose widgets add up to more than the window has room for scrolls inside its tab instead of
// pushing the window's minimum size up: the page's layout, with every widget it holds, moves into a
// scroll area that fills the page. The page itself stays the tab's widget, and a child it places by
// hand stays over the scroll area.
void scroll_inside(QWidget *page)
{
    QLayout *own = page->layout();
    page->setProperty(scrolls_inside_property, true);
    if (!own)
        return;
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("page_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("page_content"));
    scroll->setWidget(content);
    // Moved once, to where they stay (each move styles a widget again).
    content->setLayout(own); // takes the layout from the page, and the widgets it holds with it
    // The page's own background shows through, as before.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *frame = new QVBoxLayout(page);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(scroll);
    scroll->lower();
}

// The status bar's text before any page has spoken.
QString welcome_text()
{
    return QStringLiteral("欢迎使用塔梅基金!");
}

} // namespace

MainWindow::StartWindowFactory &MainWindow::start_window_factory()
{
    static StartWindowFactory factory;
    return factory;
}

void MainWindow::set_start_window_factory(StartWindowFactory factory)
{
    start_window_factory() = std::move(factory);
}

MainWindow::QuitHandler &MainWindow::quit_handler()
{
    static QuitHandler handler;
    return handler;
}

void MainWindow::set_quit_handler(QuitHandler handler)
{
    quit_handler() = std::move(handler);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window is laid out again (a page opened, or a page's content grew): the page area
    // is laid out first, and the window only after it.
    if (event->type() == QEvent::LayoutRequest && watched == page_stack_)
        fit_pages();
    // Shown again: once its frame is known, the window stands where it was put, whatever the window
    // system did with it while it was hidden.
    if (event->type() == QEvent::Expose && watched == windowHandle() && placement_to_check_) {
        const QPoint place = *placement_to_check_;
        placement_to_check_.reset();
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this, place]() {
                if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                    frameGeometry().topLeft() != place)
                    move(place);
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::Close && watched == start_window.data()) {
        // Judged once the close has been handled: a sign-in closes the start window and only then
        // hands its answer over.
        QPointer<QWidget> closed = start_window.data();
        QMetaObject::invokeMethod(
            this, [this, closed]() { on_start_window_closed(closed); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::on_start_window_closed(QWidget *closed)
{
    // A start window that a log out replaced, or one shown again, ends nothing.
    if (!closed || closed != start_window.data() || closed->isVisible())
        return;
    if (!TokenManager::instance().token().isEmpty())
        return;
    // Nobody signed in and no window left: nothing would end the program but a kill.
    if (quit_handler())
        quit_handler()();
    else
        QCoreApplication::quit();
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), internal_version(Settings::INTERNAL_VERSION),
      theme_name(QStringLiteral("default")), start_sync_time(QDateTime::currentDateTime()),
      end_sync_time(QDateTime::currentDateTime()), data_context_(QStringLiteral("remote")),
      backdrop_type_(static_cast<int>(WindowEffect::DWMSBT_TRANSIENTWINDOW))
{
#ifdef Q_OS_WIN
    set_mica_effect_enabled(true);
#endif
    // A window that blocks the main window (a detail window, a dialog) is minimised and brought
    // back with it.
    BlockingWindows::install();
    // Every window is painted once as it comes up, and then at most once a frame.
    WindowPaints::install();
    init_database();
    init_ui();
    page_stack_->installEventFilter(this);
    follow_database_repairs();
    start_as_signup();
    Utils::save_theme_selection(QStringLiteral("default"));
}

MainWindow::~MainWindow()
{
    if (start_window)
        delete start_window.data();
}

void MainWindow::set_mica_effect_enabled(bool enable)
{
    if (winId() == 0)
        return;
    const quint32 value = enable ? static_cast<quint32>(backdrop_type_) : WindowEffect::DWMSBT_NONE;
    WindowEffect::setSystemBackdrop(this, value);
}

// ---------------------------------------------------------------------------------------------
// Frame

void MainWindow::init_ui()
{
    setWindowTitle(tr("塔梅基金"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.png")));

    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect full = screen->geometry();
        resize(static_cast<int>(full.width() * 0.85), static_cast<int>(full.height() * 0.85));
    }

    status_bar = statusBar();
    notify_status_text = new QLabel(welcome_text());
    notify_status_text->setTextFormat(Qt::PlainText);
    status_bar->addWidget(notify_status_text);
    progress_label = new QLabel(this);
    progress_label->setTextFormat(Qt::PlainText);
    progress_bar = new QProgressBar(status_bar);
    progress_bar->setRange(0, 100);
    status_bar->addPermanentWidget(progress_label);
    status_bar->addPermanentWidget(progress_bar);

    menubar = build_menu();
    toolbar = build_toolbar();

    tabs_view = new QTabWidget(this);
    tabs_view->setObjectName(QStringLiteral("fund_tabs"));
    tabs_view->setTabsClosable(true);
    connect(tabs_view, &QTabWidget::tabCloseRequested, this, &MainWindow::on_tab_close);
    connect(tabs_view, &QTabWidget::currentChanged, this, &MainWindow::on_current_tab_changed);
    tabs_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs_view, &QWidget::customContextMenuRequested, this, &MainWindow::tab_widget_right_click);
    setCentralWidget(tabs_view);
    auto *stack = tabs_view->findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"),
                                                         Qt::FindDirectChildrenOnly);
    page_stack_ = stack ? static_cast<QWidget *>(stack) : tabs_view;

    edit_log = new QTextEdit(this);
    edit_log->setReadOnly(true);
    dock_log = new QDockWidget(tr("Log"), this);
    dock_log->setObjectName(QStringLiteral("dock_log"));
    dock_log->setWidget(edit_log);
    dock_log->setFloating(false);
    addDockWidget(Qt::BottomDockWidgetArea, dock_log);
    dock_log->setVisible(false);
    // The log opens low (a few lines) and leaves the page its room; the user may pull it higher.
    // A synchronisation sizes it before it opens it; a dock shown otherwise is sized as it shows.
    connect(dock_log, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            size_log_dock();
    });

    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QSize size = screens.first()->size();
        move((size.width() - width()) / 2, (size.height() - height()) / 2);
    }
}

void MainWindow::size_log_dock()
{
    if (log_dock_sized_ || !dock_log || dock_log->isFloating())
        return;
    log_dock_sized_ = true;
    // A hidden dock keeps the height given here for its show.
    resizeDocks({dock_log}, {std::max(72, height() / 9)}, Qt::Vertical);
}

// ---------------------------------------------------------------------------------------------
// Status bar

void MainWindow::update_status_bar(const QString &message)
{
    notify_status_text->setText(message);
}

void MainWindow::update_status_bar_progress(const QString &message, int n_progress)
{
    show_request_progress(message, n_progress);
}

void MainWindow::finish_status_bar_progress()
{
    hide_request_progress();
}

void MainWindow::set_notify_status_text(const QString &text)
{
    notify_status_text->setText(text);
}

void MainWindow::show_request_progress(const QString &label, int value)
{
    progress_label->show();
    progress_bar->show();
    progress_label->setText(label);
    // The bar's own repaint of a new value waits, as every repaint does, for the window's next
    // paint (WindowPaints): each step of each download does not paint and flush it at once.
    progress_bar->setValue(value);
}

void MainWindow::hide_request_progress()
{
    progress_label->hide();
    progress_bar->hide();
}

// ---------------------------------------------------------------------------------------------
// Tabs

QWidget *MainWindow::find_widget_for_tabs(const QString &widget_name) const
{
    for (int i = 0; i < tabs_view->count(); ++i) {
        QWidget *page = tabs_view->widget(i);
        if (page && page->objectName() == widget_name)
            return page;
    }
    return nullptr;
}

BasicWidget *MainWindow::show_fund_tab(const QString &tab_key, const QString &tab_title,
                                       const PageFactory &factory)
{
    if (auto *open = qobject_cast<BasicWidget *>(find_widget_for_tabs(tab_key))) {
        tabs_view->setCurrentWidget(open);
        return open;
    }
    if (!factory)
        return nullptr;
    BasicWidget *widget = factory.create(static_cast<PageHost *>(this));
    if (!widget)
        return nullptr;
    widget->setObjectName(tab_key);
    connect(widget, &BasicWidget::status_bar_text_changed, this,
            [this, widget](const QString &text) { show_page_status_text(widget, &text); });
    connect(widget, &BasicWidget::status_view_changed, this,
            [this, widget]() { show_page_status_text(widget, nullptr); });
    connect(widget, &BasicWidget::status_bar_progress_updated, this, &MainWindow::update_status_bar_progress);
    connect(widget, &BasicWidget::status_bar_progress_finished, this,
            &MainWindow::finish_status_bar_progress);
    tabs_view->addTab(widget, tab_title);
    if (factory.refresh)
        factory.refresh(widget);
    tabs_view->setCurrentWidget(widget);
    return widget;
}

void MainWindow::fit_pages(bool force)
{
    QLayout *frame = layout();
    if (!frame || !tabs_view)
        return;
    QWidget *stack = page_stack();
    QList<QWidget *> unfitted;
    for (int i = 0; i < tabs_view->count(); ++i) {
        QWidget *page = tabs_view->widget(i);
        if (page && !page->property(scrolls_inside_property).toBool())
            unfitted << page;
    }
    if (unfitted.isEmpty())
        return;
    // Judged again only when what the pages need has changed (the page area's own minimum is kept
    // by its layout), or for a show.
    const QSize pages_need = stack->minimumSizeHint();
    if (!force && pages_need == pages_need_judged_)
        return;
    pages_need_judged_ = pages_need;
    // What the window needs with its pages as they are now (the pages are laid out for this anyway:
    // it styles nothing they would not be); nothing to do while that fits the window and a laptop
    // screen.
    frame->invalidate();
    // The minimum the layout gives the window: the menu bar's height included.
    const QSize needed = frame->totalMinimumSize();
    const QSize window = size_before_growth_.isValid() ? size_before_growth_ : size();
    const QSize room = isVisible() ? window.boundedTo(LAPTOP_SCREEN_ROOM) : LAPTOP_SCREEN_ROOM;
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    // The room a page has in that window: the window less what surrounds the page area.
    const QSize around = (needed - pages_need).expandedTo(QSize(0, 0));
    const QSize page_room = room - around;
    // The pages that need more than that scroll inside their tab (each moves its widgets once, so
    // only those are moved); when none stands out, every page not scrolling yet does.
    QList<QWidget *> larger;
    for (QWidget *page : unfitted) {
        const QSize own = page->minimumSizeHint();
        if (own.width() > page_room.width() || own.height() > page_room.height())
            larger << page;
    }
    for (QWidget *page : larger.isEmpty() ? unfitted : larger)
        scroll_inside(page);
    frame->invalidate();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QSize before = event->oldSize();
    const QSize now = event->size();
    // Only the layout makes a window larger than it was and exactly as large as its minimum (in
    // one direction): a page or the log dock pushed the minimum up before fit_pages saw it.
    const bool grown = (now.height() > before.height() && now.height() == minimumHeight()) ||
                       (now.width() > before.width() && now.width() == minimumWidth());
    if (!isVisible() || !before.isValid() || !grown || size_before_growth_.isValid())
        return;
    size_before_growth_ = before;
    fit_pages(true);
    size_before_growth_ = QSize();
    // Back to the size it had, once the layout has taken in the pages that scroll now (never below
    // what it still needs).
    QMetaObject::invokeMethod(
        this, [this, before]() { return_to_size(before, 5); }, Qt::QueuedConnection);
}

void MainWindow::return_to_size(QSize before, int tries)
{
    if (!isVisible())
        return;
    if (QLayout *frame = layout())
        frame->activate();
    // What pushed the minimum up may be laid out only in a later turn (on a busy machine the log
    // dock's own layout comes after this): judged again against the size the window had, a few
    // times, before the window keeps what it needs.
    if ((minimumWidth() > before.width() || minimumHeight() > before.height()) && tries > 0) {
        size_before_growth_ = before;
        fit_pages(true);
        size_before_growth_ = QSize();
        if (QLayout *frame = layout())
            frame->activate();
        if (minimumWidth() > before.width() || minimumHeight() > before.height()) {
            QTimer::singleShot(50, this, [this, before, tries] { return_to_size(before, tries - 1); });
            return;
        }
    }
    const QSize back = before.expandedTo(minimumSize());
    if (back != size())
        resize(back);
}

void MainWindow::setVisible(bool visible)
{
    // A show lays the window out at once, without a layout request.
    if (visible && !isVisible()) {
        fit_pages(true);
        if (kept_frame_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const QPoint place = placement_for_show();
            move(place); // a window's position is its frame's
            placement_to_check_ = place;
        }
    }
    if (!visible && isVisible())
        keep_placement();
    QMainWindow::setVisible(visible);
    if (visible && placement_to_check_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

void MainWindow::keep_placement()
{
    kept_frame_ = frameGeometry();
}

QPoint MainWindow::placement_for_show() const
{
    const QRect frame = *kept_frame_;
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect room = screen->availableGeometry();
    // The title bar stays where it can be taken: its top on the screen, some of its width too.
    constexpr int title_kept = 120;
    const int x = std::clamp(frame.x(), room.left() - frame.width() + title_kept,
                             std::max(room.left(), room.right() + 1 - title_kept));
    const int y = std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - title_kept / 3));
    return QPoint(x, y);
}

QWidget *MainWindow::page_stack() const
{
    return page_stack_;
}

void MainWindow::show_page_status_text(QWidget *page, const QString *said)
{
    if (tabs_view->currentWidget() != page)
        return;
    const QString text = current_page_status_text();
    // A text said out of view, a page inside turned to or away from, leave a text of the program's
    // own (a synchronisation's, the search's) in place while what the page has to say is the same.
    if (!(said && *said == text) && text == page_status_shown_)
        return;
    page_status_shown_ = text;
    notify_status_text->setText(text);
}

QString MainWindow::current_page_status_text() const
{
    // The status bar speaks for the page in view: the newest text of what is in view in it (see
    // BasicWidget), or the welcome for a page that has nothing to say (or when no page is open).
    const auto *page = qobject_cast<const BasicWidget *>(tabs_view->currentWidget());
    const std::optional<QString> own = page ? page->status_in_view() : std::nullopt;
    return own ? *own : welcome_text();
}

void MainWindow::on_current_tab_changed(int)
{
    page_status_shown_ = current_page_status_text();
    notify_status_text->setText(page_status_shown_);
}

void MainWindow::open_page(const QString &tab_key, const QString &tab_title)
{
    show_fund_tab(tab_key, tab_title, page_factory(tab_key));
}

void MainWindow::show_page(const QString &tab_key)
{
    open_page(tab_key, page_titles_.value(tab_key));
}

void MainWindow::show_market_index_widget()
{
    open_page(QStringLiteral("market_index_widget"), QStringLiteral("市场首页"));
}

void MainWindow::show_market_distribution_widget()
{
    open_page(QStringLiteral("market_distribution_widget"), QStringLiteral("市场行情"));
}

void MainWindow::on_tab_close(int index)
{
    if (index < 0 || index >= tabs_view->count())
        return;
    QWidget *page = tabs_view->widget(index);
    tabs_view->removeTab(index);
    // A closed page is destroyed; its pending replies are released with it.
    if (page)
        page->deleteLater();
}

void MainWindow::tab_widget_right_click(const QPoint &pos)
{
    QMenu menu(this);
    QAction *act_close = new QAction(tr("Close current tab"), &menu);
    QAction *act_close_other = new QAction(tr("Close other tabs"), &menu);
    QAction *act_close_all = new QAction(tr("Close all tabs"), &menu);
    menu.addAction(act_close);
    menu.addSeparator();
    menu.addAction(act_close_other);
    menu.addAction(act_close_all);
    connect(act_close, &QAction::triggered, this, &MainWindow::on_action_tab_close);
    connect(act_close_other, &QAction::triggered, this, &MainWindow::on_action_tab_close_other);
    connect(act_close_all, &QAction::triggered, this, &MainWindow::on_action_tab_close_all);
    menu.exec(tabs_view->mapToGlobal(pos));
}

void MainWindow::on_action_tab_close()
{
    on_tab_close(tabs_view->currentIndex());
}

void MainWindow::on_action_tab_close_other()
{
    const int curr_index = tabs_view->currentIndex();
    if (curr_index < 0)
        return;
    for (int i = tabs_view->count() - 1; i >= 0; --i) {
        if (i != curr_index)
            on_tab_close(i);
    }
}

void MainWindow::on_action_tab_close_all()
{
    for (int i = tabs_view->count() - 1; i >= 0; --i)
        on_tab_close(i);
}

// ---------------------------------------------------------------------------------------------
// Sign-in hand-off

void MainWindow::clear_login_state()
{
    TokenManager &tm = TokenManager::instance();
    // Everything started for the user who leaves ends here, before the sign-in window is back: the
    // session's requests, rechecks, reloads and boxes go with its context, the user's pending
    // follows are no longer pending, and the version check may run again for the next sign-in.
    const QVariant leaving = tm.user_id();
    // The feedback form of the user who leaves goes (unclosed, so it tells nothing), and its note with
    // the session if one is under way.
    for (FeedbackDialog *feedback : findChildren<FeedbackDialog *>(QString(), Qt::FindDirectChildrenOnly))
        delete feedback;
    UserSession::begin(this);
    MsgBox::drop_waiting();
    if (leaving.isValid() && !leaving.isNull())
        FollowedSet::end_changes(leaving);
    version_check_running_ = false;
    version_box_open_ = false;
    tm.set_token(QString());
    tm.set_token_type(QString());
    tm.set_user_id(QVariant());
    tm.set_user_name(QString());
    token = QString();
    user_info.clear();
    on_action_tab_close_all();
    // Nothing the previous user chose is left: a pick whose overview still loads opens no window,
    // whichever list it came from, and the search box and its list start empty.
    FundArchiveLookup::cancel_pending();
    selected_fund_code.clear();
    selected_fund_primary_type = std::nullopt;
    if (edit_search)
        edit_search->clear();
    if (fund_tree_popup) {
        fund_tree_popup->hide();
        fund_tree_popup->clear();
    }
}

void MainWindow::start_as_signup()
{
    clear_login_state();
    // The start window of the previous sign-in (closed, not deleted, by the sign-in) goes with it.
    if (start_window)
        start_window->deleteLater();
    if (start_window_factory()) {
        start_window = start_window_factory()(this);
    } else {
        start_window = new StartWidget(this);
    }
    if (start_window)
        start_window->installEventFilter(this);
    hide();
}

void MainWindow::bring_to_front()
{
    const bool signed_in = !TokenManager::instance().token().isEmpty();
    QWidget *target = this;
    // Nobody signed in: the start window comes forward, not the main window. Shown without a
    // sign-in, the main window would offer pages that need one, and its start checks would ask
    // their questions before anybody has signed in.
    if (!signed_in) {
        if (!start_window) {
            start_as_signup();
            return;
        }
        target = start_window.data();
    }
    target->raise();
    target->activateWindow();
    target->setWindowState((target->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    target->show();
}

void MainWindow::set_userinfo(const services::UserInfo &answer)
{
    // A session of its own: nothing begun while nobody (or somebody else) was signed in reaches it.
    UserSession::begin(this);
    user_info = answer.fields;
    token = answer.access_token;

    TokenManager &tm = TokenManager::instance();
    tm.set_token(token);
    tm.set_token_type(answer.token_type);
    tm.set_user_id(answer.user_id);
    tm.set_user_name(answer.username);
}

void MainWindow::set_data_context(const QString &data_context)
{
    data_context_ = data_context;
    load_theme();
}

void MainWindow::load_theme()
{
    const std::optional<QString> stored = Utils::load_theme_name();
    theme_name = stored.value_or(QString());
    TokenManager::instance().set_theme_name(theme_name);
    tabs_view->setStyleSheet(QString::fromLatin1(TABS_STYLE_SHEET));
}

void MainWindow::update_my_followed_funds()
{
    request_query_my_followed_funds();
}

void MainWindow::refresh() {}

void MainWindow::show_main_window()
{
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Local database and start checks

bool MainWindow::init_database()
{
    const QString config_path =
        QDir::fromNativeSeparators(QDir::homePath()) + QStringLiteral("/zodururoze/config/");
    const PreparedDatabase prepared = prepare_local_database(
        config_path, QDir(basedir()).filePath(QStringLiteral("assets/database/config.db")));
    if (!prepared.text.isEmpty())
        MsgBox::simple_message_box(this, prepared.title, prepared.text, prepared.icon);
    return prepared.usable;
}

void MainWindow::follow_database_repairs()
{
    // The local database was found damaged while the program runs and made again from the template
    // (its box is queued): the archive and the followed funds it held are gone from the file.
    connect(&DatabaseRepair::instance(), &DatabaseRepair::repaired, this, [this](bool usable) {
        if (!usable)
            return; // nothing can be kept in it: its box said so
        // The search's rows came from the file that was replaced.
        if (fund_tree_popup)
            fund_tree_popup->hide();
        // The signed-in user's followed funds are read from the service again: every page's stars
        // follow the list once it is stored.
        if (!token.isEmpty())
            request_query_my_followed_funds();
        // The synchronisation question at once, in the boxes' turn after the repair's box; a
        // hidden window asks at its next show, as every show does.
        if (isVisible())
            check_local_fund_data();
    });
}

void MainWindow::showEvent(QShowEvent *)
{
    // Every show runs the start checks, restoring a minimised window included; a show that comes
    // while one of their questions is open asks nothing, so boxes never pile up. The question waits
    // until the window is on screen, and comes before any box that arrives meanwhile (the version
    // check's, the followed funds'); those wait until it has been answered. Of several shows before
    // that, only the last one asks.
    if (start_question_open_ || version_box_open_)
        return;
    check_app_version();
    const int turn = ++start_checks_turn_;
    MsgBox::when_on_screen(this, [this, turn] {
        if (turn == start_checks_turn_)
            check_local_fund_data();
    });
}

void MainWindow::check_app_version()
{
    if (version_check_running_)
        return;
    version_check_running_ = true;
    request_query_version(Utils::version_platform());
}

MainWindow::LocalFundData MainWindow::local_fund_data_incomplete()
{
    const auto guard = OptionSql::lock();
    // A database that did not open, or that the start found unusable (and said so), could store
    // nothing a run downloads: there is nothing to ask.
    if (!OptionSql::open() || !OptionSql::usable())
        return LocalFundData::NothingToAsk;
    auto has_rows = [](const char *table) {
        bool rows = false;
        OptionSql::select(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(table)), {},
                          [&rows](const QSqlQuery &) { rows = true; });
        return rows;
    };
    if (!has_rows("fund_archive"))
        return LocalFundData::Empty;
    switch (FundDataSyncMark::state()) {
    case FundDataSyncMark::State::Set:
        return LocalFundData::Unfinished; // a run was cut off while writing
    case FundDataSyncMark::State::Clear:
        return LocalFundData::NothingToAsk; // an empty list after a completed run is what the service sent
    case FundDataSyncMark::State::Unknown:
        break;
    }
    // A database whose runs kept no mark: the run writes the tables one after another, the archive
    // first, so one cut off while writing left a later table empty.
    static const char *const later_tables[] = {"fund_net_value", "money_fund_real_time_earnings",
                                               "exchange_traded_fund_net_value", "fund_rating_all"};
    for (const char *table : later_tables) {
        if (!has_rows(table))
            return LocalFundData::Unfinished;
    }
    return LocalFundData::NothingToAsk;
}

MainWindow::LocalFundData MainWindow::sync_wanted() const
{
    // A run of this window is going (downloading, or its workers writing under the mark): the data
    // is on its way and a second run cannot start, so there is nothing to ask.
    if (fund_data_sync_ && fund_data_sync_->is_running())
        return LocalFundData::NothingToAsk;
    return local_fund_data_incomplete();
}

void MainWindow::check_local_fund_data()
{
    if (start_question_open_)
        return;
    const LocalFundData wanted = sync_wanted();
    if (wanted == LocalFundData::NothingToAsk)
        return;
    // Over an archive that holds funds the question says what it found: the last run did not finish.
    const QString question = wanted == LocalFundData::Empty
                                 ? QStringLiteral("本地数据库为空，请确认是否立即同步数据？")
                                 : tr("The last data synchronization did not finish. Synchronize the data "
                                      "again now?");
    // The question opens and returns; the check goes on from its answer, which judges again what it
    // asked about (a run may have started or the lists come meanwhile) before a run starts.
    start_question_open_ = true;
    MsgBox::ask(this, QMessageBox::Question, QStringLiteral("本地数据检查"), question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, {},
                [self = QPointer<MainWindow>(this)](QMessageBox::StandardButton answer) {
                    if (!self)
                        return;
                    self->start_question_open_ = false;
                    if (answer == QMessageBox::Yes && self->sync_wanted() != LocalFundData::NothingToAsk)
                        self->start_sync_data();
                });
}
