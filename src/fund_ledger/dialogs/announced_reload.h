#pragma once

#include "components/change_offer.h"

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
// sends (load(), or a view's LoadSlot), also to a load it sends later (from a timer, from the reply
// of another load): a load holds it until it has come back. A load that replaces one of them (a
// refresh pressed meanwhile) holds it in its place, so a replaced load is not counted as back.
//
// The change's box (tell_change()) comes when the change's answer comes: once every load of the
// reload has come back, or answer_wait_ms() after the answer, whichever is first. It says what
// became of the change and, where its reload has ended by then, of the reload too: "已重新载入"
// only once every load has come back, or, with the first failure, the change and that failure
// together (with_failed_reload()); a reload still under way is said to be under way
// (with_reload_under_way()). A reload that fails after the box was shown, and a reload nobody
// announces (unasked()), tell their failure on their page only (the page's status line and its
// sign in place of the figures), never in a box. A load sent outside such a reload (null) shows
// its failure as usual.
class AnnouncedReload : public std::enable_shared_from_this<AnnouncedReload>
{
public:
    // A reload that follows a change; `announced` is that change's (null: a plain load).
    using Reload = std::function<void(const std::shared_ptr<AnnouncedReload> &announced)>;
    // A box that tells a change on a page.
    using Box = std::function<void(QWidget *page, const QString &text)>;

    AnnouncedReload() = default;
    AnnouncedReload(const AnnouncedReload &) = delete;
    AnnouncedReload &operator=(const AnnouncedReload &) = delete;
    ~AnnouncedReload();

    // Runs `reload` (when there is one) as a reload of the change of `announced`.
    static void run(const std::shared_ptr<AnnouncedReload> &announced, const Reload &reload);

    // A reload that sends its loads plainly, whatever the change.
    static Reload plain(std::function<void()> reload);

    // The reloads the program makes of itself (a page following a change made elsewhere): no box
    // announces them and none tells their failure; their page shows it.
    static std::shared_ptr<AnnouncedReload> unasked();

    // How long a change's box waits for its reload after the change's answer (a reload back by
    // then is told in the same box); tests lengthen it where they judge that box's text.
    static int answer_wait_ms();
    static void set_answer_wait_ms(int wait_ms);
    // About half a second: a reload on a normal link is back by then and told in the change's box;
    // the box never waits much longer for one that is not.
    static constexpr int default_answer_wait_ms = change_offer::default_answer_wait_ms;

    // Tells `text`, what became of the change, on `page` when the change's answer has come (see
    // above): in `box` when every load came back (no box when empty: the figures show it), else in
    // one warning box of unknown_box(), with the reload's failure (with_failed_reload()) or with
    // the reload under way (with_reload_under_way()). A stored change without a box of its own
    // whose reload is still under way says "已保存" in an information box ("提示:"), words that
    // stay true while it is up: the reload's end shows on the page. Told once per change; a text
    // given again before it was told replaces the first.
    void tell_change(QWidget *page, const QString &text, Box box = {});

    // Runs `step` once every load under way has come back (after the event loop runs again; at
    // once when none is): `failed` tells whether one of them failed meanwhile.
    void when_back(std::function<void(bool failed)> step);
    // Runs `step` once the reload that follows the change is back: once every load under way has
    // come back, or, where none is yet (the reload comes once a closing dialog has returned to its
    // opener), once a reload has run and its loads have come back. Run from the event loop; steps
    // still waiting when the change's reloads are all gone run then (the reload will never come).
    void when_reloaded(std::function<void()> step);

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
    // "重新载入失败：<failure>, 请稍后刷新核对"; else "<change>; 重新载入失败：<failure>, 请稍后刷新".
    static QString with_failed_reload(const QString &change, const QString &failure);
    // `change` told while its reload is still under way: "已重新载入, 请核对" in `change` becomes
    // "正在重新载入, 载入后请在页面上核对"; else unchanged.
    static QString with_reload_under_way(const QString &change);

    class LoadSlot;

    // One load sent by a reload (or a plain load): held by the load's handlers until it has come
    // back (back(), or when the handlers go: superseded, aborted or the page gone). It belongs to
    // its own change's reload and to those of the load it replaced (LoadSlot).
    class Load
    {
    public:
        explicit Load(std::shared_ptr<AnnouncedReload> announced,
                      QList<std::shared_ptr<AnnouncedReload>> replaced = {});
        ~Load();
        Load(const Load &) = delete;
        Load &operator=(const Load &) = delete;

        // The load came back.
        void back();
        // The load failed with `text` on `page`: told with the change, true; false for a plain
        // load, whose caller shows its own box.
        bool failed(QWidget *page, const QString &text);
        // The change the load belongs to (null for a plain load), for the loads it sends in turn.
        std::shared_ptr<AnnouncedReload> announced() const;

    private:
        friend class LoadSlot;
        // Every change's reload it belongs to, its own first.
        QList<std::shared_ptr<AnnouncedReload>> announced_;
        bool ended_ = false;
    };
    // A load of the reload of `announced` (null: a plain load).
    static std::shared_ptr<Load> load(const std::shared_ptr<AnnouncedReload> &announced);

    // The load in flight of one view (a list, a tree): the load that replaces it (next()) also
    // belongs to the reloads the replaced one belonged to while that one had not come back, so a
    // change's reload replaced by a refresh has come back only once the refresh has.
    class LoadSlot
    {
    public:
        std::shared_ptr<Load> next(const std::shared_ptr<AnnouncedReload> &announced);

    private:
        std::weak_ptr<Load> current_;
    };

private:
    void load_ended();
    void load_failed(QWidget *page, const QString &text);
    // Tells the change once its text is given and no load of it is still under way (after the
    // event loop runs again, outside any reply's handler). A text given again before then
    // replaces the first (a dialog that tells its own success after the stored change).
    void tell_later();
    void tell_if_due();
    void reload_ran();
    // The change's answer came: its box waits no longer than answer_wait_ms() from now.
    void start_waiting();

    int pending_ = 0;
    bool has_text_ = false;
    bool told_ = false;         // the change's box was shown
    bool failure_told_ = false; // a failure of its reloads was told
    QList<std::function<void(bool failed)>> when_back_;
    bool failed_meanwhile_ = false; // a load failed since the steps of when_back() last ran
    void run_when_back();
    QList<std::function<void()>> when_reloaded_;
    void run_when_reloaded();
    bool waiting_ = false; // the wait for the reload after the answer has begun
    bool waited_ = false;  // and is over: the box comes now, the reload back or not
    QString text_;
    Box box_;
    // The page the change is told on and the widgets it lies on: a page gone by then (a dialog
    // closed as its reload came back) leaves the box to the nearest one still there.
    QList<QPointer<QWidget>> pages_;
    QWidget *page() const;
    // Shows the change's box told on page() where the one rule for boxes puts what became of a
    // change (BoxPlace, Kind::Outcome): `show` gets the box's owner.
    void show_box(std::function<void(QWidget *owner)> show);
    bool held_ = false;       // the closing dialog's exec() has not returned to its opener yet
    bool ran_ = false;        // a reload of the change has run
    bool unparented_ = false; // told without a page: the box shows unparented
    QString failure_;
    QPointer<QWidget> failure_page_;
};
