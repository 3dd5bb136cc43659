#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

class QNetworkReply;
class QTimer;

// Label that shows one image fetched from an http or https address. Downloaded images are kept as
// PNG files in a per-user cache folder (named from a hash of the address), a placeholder shows while
// there is no address and an error image when loading fails; a download that failed on the network
// is repeated after 1000 ms while attempts remain. Only the newest load may change the image.
class RemoteImageControl : public QLabel
{
    Q_OBJECT

public:
    explicit RemoteImageControl(QWidget *parent = nullptr, const QString &url = QString(), int radius = 0,
                                const QString &placeholder = QString(), const QString &error_img = QString(),
                                const QString &cache_folder = QString(), int retry = 2);
    ~RemoteImageControl() override;

    void set_url(const QString &url);
    QString url() const { return url_; }

    QPixmap pixmap() const { return pixmap_; }
    void set_pixmap(const QPixmap &pix);

    QString cache_folder() const { return cache_folder_; }
    // The cache file of an address: hash digits of the address and ".png", inside the cache folder.
    QString cache_path(const QString &url) const;

    // Delay before a failed download is repeated.
    static constexpr int RETRY_DELAY_MS = 1000;

signals:
    void loaded();
    void failed(const QString &reason);
    void progress(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void on_progress(QNetworkReply *reply, qint64 recv, qint64 total);
    void on_finished(QNetworkReply *reply);
    void draw_spinner();
    void stop_spinner();
    void rotate_spinner();
    void fail(const QString &reason);
    void drop_current_reply();
    static QPixmap default_pix(const QColor &color);

    QString url_;
    int radius_;
    int retry_max_;
    int retry_left_;
    QString cache_folder_;
    QPixmap pix_placeholder_;
    QPixmap pix_error_;
    QPixmap pixmap_;
    QTimer *timer_;
    QTimer *retry_timer_;
    QPointer<QNetworkReply> reply_;
};
