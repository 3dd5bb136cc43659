#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// The reloads that follow one change and the one box that tells the change: at once after it was
// stored or its outcome was told as unknown, again when a change told as timed out ends, once more
// after a cut by the transfer's limit, and the reload of a change that ended after its dialog had
// closed.
//
// A reload gets its change's AnnouncedReload as a parameter (run()) and hands it to every load it
// sends (load()), also to a load it sends later (from a timer, from the reply of another load): a
// load holds it until it has come back. The change's box (tell_change()) waits until every load of
// the reload has come back, so it says what became of the change and, in the same box, what became
// of its reload: the change's text as it is when the loads came back ("已重新载入" only then), or,
// with the first failure, the change and that failure together (with_failed_reload()), never the
// failure alone. A reload that fails after the change's box was shown (a late reload) tells its
// failure once, every later one not at all. A load sent outside such a reload (null) shows its
// failure as usual.
class AnnouncedReload : public std::enable_shared_from_this<AnnouncedReload>
{
public:
    // A reload that follows a change; `announced` is that change's (null: a plain load).
    using Reload = std::function<void(const std::shared_ptr<AnnouncedReload> &announced)>;
    // A box that tells a change on a page.
    using Box = std::function<void(QWidget *page, const QString &text)>;

    // Runs `reload` (when there is one) as a reload of the change of `announced`.
    static void run(const std::shared_ptr<AnnouncedReload> &announced, const Reload &reload);

    // A reload that sends its loads plainly, whatever the change.
    static Reload plain(std::function<void()> reload);

    // Tells `text`, what became of the change, on `page` once its reload has come back: in `box`
    // when every load came back (no box when empty: the figures show it), else in one warning box
    // of unknown_box() with the reload's failure (with_failed_reload()). Told once per change; a
    // text given again before it was told replaces the first.
    void tell_change(QWidget *page, const QString &text, Box box = {});

    // A dialog that closes on the change from inside its exec(): its opener runs the reload once
    // exec() has returned, so the box waits for that reload (hold()) until exec() has returned
    // (release()).
    void hold();
    void release();

    // The page's box of unknown outcomes (tell_unknown_outcome: one open on a page at a time).
    static Box unknown_box();

    // What a stored change without a box of its own tells when its reload fails.
    static QString stored_text();

    // `change` and the failure of its reload in one text: "已重新载入, 请核对" in `change` becomes
    // "重新载入失败: <failure>, 请稍后刷新核对"; else "<change>; 重新载入失败: <failure>, 请稍后刷新".
    static QString with_failed_reload(const QString &change, const QString &failure);

    // One load sent by a reload (or a plain load): held by the load's handlers until it has come
    // back (back(), or when the handlers go: superseded, aborted or the page gone).
    class Load
    {
    public:
        explicit Load(std::shared_ptr<AnnouncedReload> announced);
        ~Load();
        Load(const Load &) = delete;
        Load &operator=(const Load &) = delete;

        // The load came back.
        void back();
        // The load failed with `text` on `page`: told with the change, true; false for a plain
        // load, whose caller shows its own box.
        bool failed(QWidget *page, const QString &text);
        // The change the load belongs to (null for a plain load), for the loads it sends in turn.
        const std::shared_ptr<AnnouncedReload> &announced() const { return announced_; }

    private:
        std::shared_ptr<AnnouncedReload> announced_;
        bool ended_ = false;
    };
    // A load of the reload of `announced` (null: a plain load).
    static std::shared_ptr<Load> load(const std::shared_ptr<AnnouncedReload> &announced);

private:
    void load_ended();
    void load_failed(QWidget *page, const QString &text);
    // Tells the change once its text is given and no load of it is still under way (after the
    // event loop runs again, outside any reply's handler). A text given again before then
    // replaces the first (a dialog that tells its own success after the stored change).
    void tell_later();
    void tell_if_back();
    void reload_ran();

    int pending_ = 0;
    bool has_text_ = false;
    bool told_ = false;         // the change's box was shown
    bool failure_told_ = false; // a failure of its reloads was told
    QString text_;
    Box box_;
    // The page the change is told on and the widgets it lies on: a page gone by then (a dialog
    // closed as its reload came back) leaves the box to the nearest one still there.
    QList<QPointer<QWidget>> pages_;
    QWidget *page() const;
    bool held_ = false;       // the closing dialog's exec() has not returned to its opener yet
    bool ran_ = false;        // a reload of the change has run
    bool unparented_ = false; // told without a page: the box shows unparented
    QString failure_;
    QPointer<QWidget> failure_page_;
};
