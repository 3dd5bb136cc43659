/*
 * Fetches one web image, keeps a PNG copy on disk and paints it scaled into a label. A new address
 * or the retry timer leads to load(), which tries the cache first and otherwise starts a download;
 * on_finished() turns its outcome into an image, another attempt or the error image. reply_ names
 * the current download, and the handlers compare their own reply with it, so late signals of a
 * replaced one change nothing on screen.
 */
#include "components/remote_image_control.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "common/utils.h"
#include "components/browser.h"
#include "services/web_file.h"

namespace {
const QString BUSY_SIGN = QStringLiteral("⏳");
} // namespace

RemoteImageControl::RemoteImageControl(QWidget *parent, const QString &url, int radius,
                                       const QString &placeholder, const QString &error_img,
                                       const QString &cache_folder, int retry)
    : QLabel(parent), radius_(radius), retry_max_(retry), retry_left_(retry)
{
    cache_folder_ =
        !cache_folder.isEmpty() ? cache_folder : Utils::user_folder_path(QStringLiteral("image_cache"));
    // A folder that cannot be made leaves the control without a cache: reads find nothing and
    // writes fail unnoticed, the images still show.
    if (!cache_folder_.isEmpty())
        QDir().mkpath(cache_folder_);

    // A path that cannot be read gives a null pixmap, for which paintEvent() falls back to the
    // label's own painting.
    pix_placeholder_ = !placeholder.isEmpty() ? QPixmap(placeholder) : default_pix(Qt::gray);
    pix_error_ = !error_img.isEmpty() ? QPixmap(error_img) : default_pix(Qt::red);

    setTextFormat(Qt::PlainText);

    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &RemoteImageControl::rotate_spinner);

    retry_timer_ = new QTimer(this);
    retry_timer_->setSingleShot(true);
    retry_timer_->setInterval(RETRY_DELAY_MS);
    connect(retry_timer_, &QTimer::timeout, this, &RemoteImageControl::load);

    setAlignment(Qt::AlignCenter);
    setMinimumSize(160, 120);
    set_pixmap(pix_placeholder_);

    if (!url.isEmpty())
        set_url(url);
}

RemoteImageControl::~RemoteImageControl()
{
    // A reply still running goes with the control; it may not reach this half-destroyed control.
    if (QNetworkReply *reply = reply_.data()) {
        // abort() emits finished() synchronously, so the connections go first; with on_finished()
        // cut off, the reply has to be released here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QPixmap RemoteImageControl::default_pix(const QColor &color)
{
    QPixmap pix(160, 120);
    pix.fill(color);
    return pix;
}

void RemoteImageControl::set_url(const QString &url)
{
    // Setting the same address again does nothing, even after it failed; an empty one in between
    // makes it load anew.
    if (url == url_)
        return;
    url_ = url;
    retry_left_ = retry_max_;
    retry_timer_->stop();
    load();
}

void RemoteImageControl::set_pixmap(const QPixmap &pix)
{
    pixmap_ = pix;
    update();
}

QString RemoteImageControl::cache_path(const QString &url) const
{
    // Only the hash of the whole address names the file: nothing of the address reaches the path.
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(cache_folder_).filePath(QString::fromLatin1(digest) + QStringLiteral(".png"));
}

void RemoteImageControl::drop_current_reply()
{
    retry_timer_->stop();
    if (QNetworkReply *old = reply_.data()) {
        // Cleared before abort(), which runs on_finished() at once: with reply_ still set, the
        // abort would use up an attempt like a network failure.
        reply_.clear();
        // Its finished() now sees a reply that is no longer current and only releases it.
        old->abort();
    }
}

void RemoteImageControl::load()
{
    stop_spinner();
    drop_current_reply();

    if (url_.isEmpty()) {
        set_pixmap(pix_placeholder_);
        return;
    }

    const QString path = cache_path(url_);
    if (QFileInfo::exists(path)) {
        QPixmap cached;
        // A cache file that cannot be decoded is passed over and the image is downloaded again.
        if (cached.load(path) && !cached.isNull()) {
            set_pixmap(cached);
            emit loaded();
            return;
        }
    }

    const QUrl address(url_);
    if (!is_browsable_url(address)) {
        // Only web addresses are fetched; anything else (local files, resources) is refused.
        fail(QStringLiteral("无效图片地址"));
        return;
    }

    draw_spinner();
    QNetworkReply *reply = services::download(address);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 recv, qint64 total) { on_progress(reply, recv, total); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { on_finished(reply); });
}

void RemoteImageControl::on_progress(QNetworkReply *reply, qint64 recv, qint64 total)
{
    // The total is -1 while the size is unknown, and 0 could not be divided by. With 50 of 200
    // bytes received, 25 is emitted.
    if (reply != reply_.data() || total <= 0)
        return;
    emit progress(static_cast<int>(recv * 100 / total));
}

void RemoteImageControl::fail(const QString &reason)
{
    set_pixmap(pix_error_);
    emit failed(reason);
}

void RemoteImageControl::on_finished(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the error and the data can still be read below.
    reply->deleteLater();
    if (reply != reply_.data())
        return; // superseded by a newer load
    reply_.clear();

    if (reply->error() != QNetworkReply::NoError) {
        stop_spinner();
        // The count includes the first download: starting from 2, the first failure leaves 1 and
        // starts the timer, the second leaves 0 and ends in fail().
        retry_left_ -= 1;
        if (retry_left_ > 0)
            retry_timer_->start();
        else
            fail(reply->errorString());
        return;
    }

    QImage image;
    image.loadFromData(reply->readAll());
    stop_spinner();
    // Data that is no image is final: no attempt is used and no retry starts.
    if (image.isNull()) {
        fail(QStringLiteral("无效图片数据"));
        return;
    }
    const QPixmap pix = QPixmap::fromImage(image);
    set_pixmap(pix);
    emit loaded();

    QSaveFile file(cache_path(url_));
    // QSaveFile writes to a temporary file until commit(), so a failed encoding leaves an earlier
    // cache file as it was.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG"))
        file.commit();
}

void RemoteImageControl::draw_spinner()
{
    setText(BUSY_SIGN);
    timer_->start();
}

void RemoteImageControl::stop_spinner()
{
    timer_->stop();
    setText(QString());
}

void RemoteImageControl::rotate_spinner()
{
    update();
}

void RemoteImageControl::paintEvent(QPaintEvent *event)
{
    if (pixmap_.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (radius_ != 0) {
        QPainterPath path;
        // The rounded corners are those of the label, not of the picture, so a picture that leaves
        // margins may not reach them.
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.setClipPath(path);
    }
    // A 400x200 picture in a 160x120 label is scaled to 160x80 and centred, with 20 pixels free
    // above and below.
    QRect target = scaled.rect();
    target.moveCenter(rect().center());
    painter.drawPixmap(target, scaled);
}
