#include "start_up.h"

#include "fund_detail_windows.h"
#include "main_window.h"
#include "single_application.h"

#include "common/clock.h"
#include "common/utils.h"
#include "components/msg_box.h"
#include "market_index/market_index_widget.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include <cstdio>
#include <exception>

namespace start_up {

QString get_locale_from_settings()
{
    QSettings settings(Utils::user_folder_path(QStringLiteral("config")) + QStringLiteral("config.ini"),
                       QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("startup"));
    const QString language = settings.value(QStringLiteral("language")).toString();
    settings.endGroup();
    if (!language.isEmpty() && language != QLatin1String("default"))
        return language;
    // The program's language is Chinese: many pages show their Chinese texts directly, so the
    // machine's locale (a C or POSIX one on a fresh machine, or none set at all) never half-translates
    // it. English is chosen in the settings file only.
    return QStringLiteral("zh_CN");
}

std::vector<std::unique_ptr<QTranslator>> install_language(QApplication &app, const QString &directory)
{
    return setup_translators(app, get_locale_from_settings(), directory);
}

std::vector<std::unique_ptr<QTranslator>> setup_translators(QApplication &app, const QString &locale,
                                                            const QString &directory)
{
    const QString folder = directory.isEmpty()
                               ? QDir::fromNativeSeparators(QCoreApplication::applicationDirPath() +
                                                            QStringLiteral("/translations"))
                               : QDir::fromNativeSeparators(directory);

    std::vector<std::unique_ptr<QTranslator>> translators;
    static const char *const prefixes[] = {"user_ops_", "main_interface_", "options_",
                                           "ai_",       "updater_",        "qt_"};
    for (const char *prefix : prefixes) {
        auto translator = std::make_unique<QTranslator>();
        const QString file_name = QLatin1String(prefix) + locale + QStringLiteral(".qm");
        // load(fileName, directory) would also try other names; the catalogue is one exact file.
        if (!QFileInfo::exists(folder + QLatin1Char('/') + file_name))
            continue;
        if (translator->load(file_name, folder)) {
            app.installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    }
    return translators;
}

namespace {

// The font database and the application font with its CJK fallback, loaded by a first measure of a
// Chinese text: the start window and the main window's status text then find them loaded.
void load_first_fonts()
{
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("欢迎使用塔梅基金!"));
}

// A widget painted into an image, never on screen: its styles, layout, fonts and glyphs are loaded
// as a paint on screen would load them.
void paint_unseen(QWidget &widget)
{
    QImage canvas(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

// The home page as a sign-in first shows it, built and painted once out of sight: it asks the
// service nothing, and goes before the splash does. The first sign-in then finds the code, styles,
// fonts and glyphs of its first paint loaded. Its cards are built in the turns that follow, as on
// the real page, and painted by a second call.
std::unique_ptr<MarketIndexWidget> build_home_page_unseen()
{
    auto page = std::make_unique<MarketIndexWidget>(nullptr);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(1300, 720);
    paint_unseen(*page);
    return page;
}

// The index chart's axes and area as its first reply draws them (the chart's theme fonts, its
// axis labels' font), painted once out of sight.
void paint_chart_unseen()
{
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->legend()->hide();
    QChartView view(chart);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setRenderHint(QPainter::Antialiasing);
    auto *line = new QLineSeries;
    line->append({QPointF(0, 3000.5), QPointF(120, 3012.25), QPointF(240, 2998.0)});
    auto *area = new QAreaSeries(line);
    chart->addSeries(area);
    QFont labels(QStringLiteral("Microsoft YaHei"));
    labels.setPointSize(10);
    auto *axis_x = new QValueAxis;
    axis_x->setRange(0, 240);
    axis_x->setLabelFormat(QStringLiteral("%d"));
    axis_x->setLabelsFont(labels);
    auto *axis_y = new QValueAxis;
    axis_y->setRange(2990, 3020);
    axis_y->setLabelFormat(QStringLiteral("%.3f"));
    axis_y->setLabelsFont(labels);
    chart->addAxis(axis_x, Qt::AlignBottom);
    chart->addAxis(axis_y, Qt::AlignLeft);
    area->attachAxis(axis_x);
    area->attachAxis(axis_y);
    view.resize(900, 360);
    paint_unseen(view);
}

// The message boxes' icons and their title's fonts: the first box (the question after the first
// sign-in) opens without looking for them.
void load_box_icons()
{
    QMessageBox box;
    for (const QMessageBox::Icon icon :
         {QMessageBox::Question, QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical})
        box.setIcon(icon);
    QFont bold = box.font();
    bold.setBold(true);
    const QString title = QStringLiteral("本地数据检查");
    QFontMetrics(bold).horizontalAdvance(title);
    QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
}

// The main window, still hidden behind the start window, painted once out of sight while the
// user fills in the sign-in: its menus, tool bar and status line are polished, laid out and their
// glyphs drawn before the sign-in shows it.
void paint_main_window_unseen(MainWindow &window)
{
    if (!window.isVisible())
        paint_unseen(window);
}

} // namespace

std::unique_ptr<QSplashScreen> create_splash_screen(QApplication &app, int step_ms)
{
    const QPixmap picture(QStringLiteral(":/assets/images/splash.png"));
    auto splash = std::make_unique<QSplashScreen>(picture, Qt::WindowStaysOnTopHint);
    splash->setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::SplashScreen);
    // A click must not close it.
    splash->setEnabled(false);

    auto *bar = new QProgressBar(splash.get());
    bar->setObjectName(QStringLiteral("splash_progress"));
    bar->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { border-radius: 3px; background: qlineargradient(spread:pad, "
                       "x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 #72d572, stop:1 #2baf2b); }"
                       "QProgressBar { height: 5px; border-radius: 3px; background: #1D5573; }"));
    bar->setTextVisible(false);
    bar->setMaximum(10);
    bar->setGeometry(0, picture.height() - 12, picture.width(), 5);

    splash->show();
    std::unique_ptr<MarketIndexWidget> home_page;
    for (int step = 1; step <= 10; ++step) {
        bar->setValue(step);
        QElapsedTimer elapsed;
        elapsed.start();
        // Within the fixed progress, once the splash is up: the fonts the next windows need, then
        // what the first sign-in's window and question need.
        if (step == 2)
            load_first_fonts();
        else if (step == 3)
            home_page = build_home_page_unseen();
        else if (step == 4)
            paint_chart_unseen();
        else if (step == 5)
            load_box_icons();
        else if (step == 8 && home_page)
            paint_unseen(*home_page);
        else if (step == 9)
            home_page.reset();
        while (elapsed.elapsed() < step_ms)
            app.processEvents();
    }
    return splash;
}

void finish_splash(QSplashScreen &splash, MainWindow &window)
{
    QWidget *shown = nullptr;
    if (window.start_window && window.start_window->isVisible())
        shown = window.start_window.data();
    else if (window.isVisible())
        shown = &window;
    // As QSplashScreen::finish() would, without its 10 ms sleeps between looks: the events are
    // waited for, and the splash closes as the window is exposed (or after a second).
    if (shown && shown->windowHandle() && !shown->windowHandle()->isExposed()) {
        const QPointer<QWindow> handle = shown->windowHandle();
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(1000);
        while (handle && !handle->isExposed() && limit.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    splash.close();
}

void show_already_running_box()
{
    MsgBox::simple_message_box(nullptr, QStringLiteral("提示:"), QStringLiteral("塔梅基金实例已在运行中!"),
                               QStringLiteral("information"));
}

void install_font_substitutions()
{
    // The pages name the Windows CJK family; elsewhere it maps to the installed Noto CJK fonts.
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                             QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), cjk);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), cjk);
}

namespace {

int run_checked(int &argc, char **argv)
{
    Clock::settle_time_zone();
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    SingleApplication app(argc, argv);
    // The seams of the lower libraries: failures of the shared routines show the message box, and a
    // fund opens its detail window.
    MsgBox::install_error_reporter();
    FundDetailWindows::install();
    if (app.is_running()) {
        show_already_running_box();
        app.quit();
        return 0;
    }

    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    install_font_substitutions();
    QApplication::setQuitOnLastWindowClosed(false);

    const auto translators = install_language(app);
    // The pinyin initials' transliterator is made on a worker thread meanwhile, not on the first
    // page that needs it.
    Utils::prepare_initials();
    const auto splash = create_splash_screen(app);

    MainWindow window;
    app.set_main_window(&window, [&window] { window.bring_to_front(); });
    finish_splash(*splash, window);
    // Once the start window has been painted and the loop has turned a few times.
    QTimer::singleShot(200, &window, [&window] { paint_main_window_unseen(window); });

    // Runs until the application is told to quit; closing windows never ends the run.
    app.exec();
    return 0;
}

} // namespace

int run(int &argc, char **argv)
{
    try {
        return run_checked(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "start-up failed: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
}

} // namespace start_up
