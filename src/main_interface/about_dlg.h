#pragma once

#include <QDialog>
#include <QString>
#include <QTabWidget>
#include <QWidget>

class QTextEdit;

// The about box: AboutDialog holds an AboutWidget, whose tabs are AboutBasicWidget (logo, version,
// maker, computer and runtime) and AboutChangeLog (the change log of the program folder, shown as
// formatted Markdown). AboutDiscuss is the discussion-group page, shown by nothing at present.

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog();

public slots:
    void on_btn_ok_clicked();
};

class AboutWidget : public QTabWidget
{
    Q_OBJECT

public:
    AboutWidget();
};

class AboutBasicWidget : public QWidget
{
    Q_OBJECT

public:
    AboutBasicWidget();

    // The information text, line by line, each line ending in a line feed.
    static QString information_text();

    // The maker's values: settings, each overridable by an environment variable
    // (TAMREL_WEBSITE_URL, TAMREL_CONTACT_EMAIL, TAMREL_RIGHTS_NOTICE).
    static QString website_line();
    static QString contact_line();
    static QString rights_notice();
};

class AboutChangeLog : public QWidget
{
    Q_OBJECT

public:
    AboutChangeLog();

    // <program folder>/assets/texts/change_log.txt
    static QString change_log_path();

private:
    void set_change_log();

    QTextEdit *te_log = nullptr;
};

class AboutDiscuss : public QWidget
{
    Q_OBJECT

public:
    AboutDiscuss();

    // The discussion group's invitation link: TAMREL_GROUP_LINK, or the web site's community page.
    static QString group_link();
};
