#pragma once

#include <QObject>

// Per-page request generation: each new request of a list, filter or view takes next();
// a reply whose generation is not current() was superseded and is dropped.
class RequestGeneration
{
public:
    int next() { return ++current_; }
    int current() const { return current_; }
    bool is_current(int generation) const { return generation == current_; }

    // Tag a reply (or any object) with its generation, and read it back (-1 when untagged).
    static void tag(QObject *object, int generation);
    static int of(const QObject *object);
    bool is_current(const QObject *object) const { return of(object) == current_; }

private:
    int current_ = 0;
};
