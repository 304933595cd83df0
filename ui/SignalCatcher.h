#pragma once

#include <QObject>

class QSocketNotifier;

/// Catches SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a logout or a dropped remote session)
/// for its life, so that the work under way is cancelled and its unfinished files removed
/// before the program ends. A signal ignored when the program started (as under nohup) stays
/// ignored. Each signal caught sets a flag that work under way polls (caughtSignal()), and
/// reaches the event loop as caught(), through a socket pair that the handler writes to (Qt's
/// way with Unix signals: a handler may do nothing else safely). One at a time: one made while
/// another lives catches nothing and leaves the first as it is.
class SignalCatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalCatcher(QObject* parent = nullptr);
    ~SignalCatcher() override;
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    /// The signal caught first, or 0.
    static int caughtSignal();

signals:
    /// `signal` was caught; delivered by the event loop.
    void caught(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false; ///< this one caught the signals (the only one)
};
