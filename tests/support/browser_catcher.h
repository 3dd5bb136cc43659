#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Catches every opening of the user's browser (http and https links) while it lives: the links are
// recorded, none is opened.
class BrowserCatcher : public QObject
{
    Q_OBJECT

public:
    BrowserCatcher();
    ~BrowserCatcher() override;

    QList<QUrl> opened;

public slots:
    void open_url(const QUrl &url);
};
