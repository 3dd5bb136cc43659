#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "components/remote_image_control.h"
#include "local_service_fixture.h"
#include "temp_home.h"

namespace {

QByteArray png_bytes(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor centre_colour(const QPixmap &pix)
{
    return pix.toImage().pixelColor(pix.width() / 2, pix.height() / 2);
}

// A repeat of a failed download waits on a single-shot timer of the control: none armed, no repeat.
bool repeat_armed(const QObject &control)
{
    const auto timers = control.findChildren<QTimer *>();
    return std::any_of(timers.begin(), timers.end(),
                       [](const QTimer *timer) { return timer->isSingleShot() && timer->isActive(); });
}

} // namespace

class TestRemoteImageControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults_without_address();
    void loads_and_caches();
    void network_failure_retried_once_then_error();
    void body_that_is_not_an_image();
    void newest_load_wins();
    void new_address_cancels_armed_repeat();
    void only_web_addresses_are_fetched();
    void cache_name_comes_from_hash_only();
    void paints_fitted_and_centred();

private:
    // Downloads a fresh address through the same manager and waits for its image: a request made
    // before it has reached the service by then. `delay_ms` holds its answer back that long.
    bool later_download_arrived(int delay_ms = 0)
    {
        const QString path = QStringLiteral("/images/later_%1.png").arg(++later_downloads_);
        (*service_)->set_reply(path, 200, png_bytes({8, 8}, Qt::blue));
        if (delay_ms > 0)
            (*service_)->set_delay(path, delay_ms);
        RemoteImageControl later;
        QSignalSpy loaded(&later, &RemoteImageControl::loaded);
        later.set_url(service_->url(path));
        return loaded.wait(10000) || !loaded.isEmpty();
    }

    std::unique_ptr<TempHome> home_;
    std::unique_ptr<LocalServiceFixture> service_;
    int later_downloads_ = 0;
};

void TestRemoteImageControl::init()
{
    home_ = std::make_unique<TempHome>();
    service_ = std::make_unique<LocalServiceFixture>(10);
    QVERIFY(service_->isValid());
}

void TestRemoteImageControl::cleanup()
{
    service_.reset();
    home_.reset();
}

void TestRemoteImageControl::defaults_without_address()
{
    RemoteImageControl control;
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    QCOMPARE(control.pixmap().size(), QSize(160, 120));
    QCOMPARE(centre_colour(control.pixmap()), QColor(Qt::gray));
    QCOMPARE(control.minimumSize(), QSize(160, 120));
    QVERIFY(QDir(home_->path() + "/zodururoze/image_cache").exists());
    // Proves that nothing is asked: a download another control starts afterwards, through the same
    // manager, reaches the service after any request this one made.
    QVERIFY(later_download_arrived());
    QCOMPARE((*service_)->request_count(), 1); // the later download's
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(failed.count(), 0);
}

void TestRemoteImageControl::loads_and_caches()
{
    RemoteImageControl control;
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    QSignalSpy progress(&control, &RemoteImageControl::progress);
    const QString url = service_->url("/images/manager_1.jpg");

    control.set_url(url);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(control.pixmap().size(), QSize(120, 160));
    QCOMPARE((*service_)->request_count("/images/manager_1.jpg"), 1);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);

    // The cache holds PNG data whatever the address's extension.
    QFile cached(control.cache_path(url));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QVERIFY(cached.read(8).startsWith("\x89PNG"));

    // Same address again: nothing happens. Away and back: the cache answers, no request.
    control.set_url(url);
    QCOMPARE(loaded.count(), 1);
    control.set_url(QString());
    QCOMPARE(centre_colour(control.pixmap()), QColor(Qt::gray));
    control.set_url(url);
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(control.pixmap().size(), QSize(120, 160));

    // A new control finds the file during construction.
    RemoteImageControl second(nullptr, url);
    QCOMPARE(second.pixmap().size(), QSize(120, 160));
    QVERIFY(later_download_arrived()); // proves that no request follows (see above)
    QCOMPARE((*service_)->request_count("/images/manager_1.jpg"), 1);
}

void TestRemoteImageControl::network_failure_retried_once_then_error()
{
    RemoteImageControl control;
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    const QString path = "/images/missing.txt"; // the service knows no such picture: 404

    control.set_url(service_->url(path));
    QVERIFY(service_->wait_for_requests(1, 5000, path));
    QTRY_VERIFY_WITH_TIMEOUT(repeat_armed(control), 3000); // failed once, repeat waiting
    QCOMPARE(failed.count(), 0);                           // the first failure is not final
    QVERIFY(failed.wait(3000));
    QCOMPARE((*service_)->request_count(path), 2);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().at(0).toString().isEmpty());
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(centre_colour(control.pixmap()), QColor(Qt::red));
    QVERIFY(!QFile::exists(control.cache_path(service_->url(path))));

    // With one attempt the first failure is final.
    RemoteImageControl once(nullptr, QString(), 0, QString(), QString(), QString(), 1);
    QSignalSpy once_failed(&once, &RemoteImageControl::failed);
    once.set_url(service_->url("/images/other.txt"));
    QVERIFY(once_failed.wait(3000));
    QCOMPARE((*service_)->request_count("/images/other.txt"), 1);
}

void TestRemoteImageControl::body_that_is_not_an_image()
{
    const QString path = "/images/page.png";
    (*service_)->set_reply(path, 200, "<html><body>not a picture</body></html>");
    RemoteImageControl control;
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    control.set_url(service_->url(path));
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("无效图片数据"));
    QCOMPARE(centre_colour(control.pixmap()), QColor(Qt::red));
    QVERIFY(!repeat_armed(control)); // a body that is no picture is not asked again
    QCOMPARE((*service_)->request_count(path), 1);
    QVERIFY(!QFile::exists(control.cache_path(service_->url(path))));

    // A cache file that does not decode is downloaded again and replaced.
    const QString good = service_->url("/images/good.png");
    QFile broken(control.cache_path(good));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    control.set_url(good);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(QImage(control.cache_path(good)).size(), QSize(120, 160));
}

void TestRemoteImageControl::newest_load_wins()
{
    const QString slow = "/images/slow.png";
    const QString fast = "/images/fast.png";
    (*service_)->set_delay(slow, 300);
    (*service_)->set_reply(fast, 200, png_bytes({50, 40}, Qt::green));

    RemoteImageControl control;
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    control.set_url(service_->url(slow));
    QVERIFY(service_->wait_for_requests(1, 5000, slow));
    QCOMPARE(control.text(), QStringLiteral("⏳")); // busy sign while the download runs
    control.set_url(service_->url(fast));
    QVERIFY(loaded.wait(5000));
    // Proves that the superseded slow answer changes nothing: it is due 300 ms after its request;
    // a download started now through the same manager on a path delayed as long ends after it.
    QVERIFY(later_download_arrived(300));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(control.pixmap().size(), QSize(50, 40));
    QVERIFY(!QFile::exists(control.cache_path(service_->url(slow))));
    QVERIFY(QFile::exists(control.cache_path(service_->url(fast))));
}

void TestRemoteImageControl::new_address_cancels_armed_repeat()
{
    const QString missing = "/images/gone.txt"; // 404: the repeat is armed after the first failure
    RemoteImageControl control;
    QSignalSpy loaded(&control, &RemoteImageControl::loaded);
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    control.set_url(service_->url(missing));
    QVERIFY(service_->wait_for_requests(1, 5000, missing));
    QTRY_COMPARE_WITH_TIMEOUT(control.text(), QString(), 10000); // failed once, repeat waiting

    control.set_url(service_->url("/images/manager_2.jpg"));
    QVERIFY(loaded.wait(5000));
    QVERIFY(!repeat_armed(control)); // the repeat of the old address is cancelled
    QCOMPARE((*service_)->request_count(missing), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(control.pixmap().size(), QSize(120, 160));
}

void TestRemoteImageControl::only_web_addresses_are_fetched()
{
    RemoteImageControl control;
    QSignalSpy failed(&control, &RemoteImageControl::failed);
    for (const QString &address :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral(":/assets/icons/logo.png"),
          QStringLiteral("not an address")}) {
        control.set_url(address);
        QCOMPARE(centre_colour(control.pixmap()), QColor(Qt::red));
    }
    QCOMPARE(failed.count(), 3);
    QCOMPARE((*service_)->request_count(), 0);
}

void TestRemoteImageControl::cache_name_comes_from_hash_only()
{
    RemoteImageControl control(nullptr, QString(), 0, QString(), QString(), home_->path() + "/cache");
    const QStringList addresses{"http://h/a/../../../../etc/passwd", "http://h/x/%2E%2E%2Fevil.png",
                                "http://h/dir/", "http://h/a.png?x=1", "http://h/a.png"};
    QSet<QString> names;
    for (const QString &address : addresses) {
        const QFileInfo info(control.cache_path(address));
        QCOMPARE(info.absolutePath(), QDir(home_->path() + "/cache").absolutePath());
        QVERIFY(QRegularExpression("^[0-9a-f]{64}\\.png$").match(info.fileName()).hasMatch());
        names.insert(info.fileName());
        QCOMPARE(control.cache_path(address), info.filePath()); // stable
    }
    QCOMPARE(names.size(), addresses.size());
}

void TestRemoteImageControl::paints_fitted_and_centred()
{
    QWidget host;
    host.setStyleSheet("background: black;");
    auto *control = new RemoteImageControl(&host, QString(), 20);
    control->resize(200, 200);
    QPixmap wide(400, 100);
    wide.fill(Qt::blue);
    control->set_pixmap(wide);
    const QImage image = control->grab().toImage();
    QCOMPARE(image.pixelColor(100, 100), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(0, 76), QColor(Qt::blue));    // drawn 200 x 50 from y 75
    QVERIFY(image.pixelColor(100, 60) != QColor(Qt::blue)); // above it nothing is drawn
    QVERIFY(image.pixelColor(100, 140) != QColor(Qt::blue));
}

QTEST_MAIN(TestRemoteImageControl)
#include "tst_remote_image_control.moc"
