/*
 * Carries a signal from its handler to both polling code and the event loop. The handler keeps the
 * first signal in a flag and sends each one's number as a byte through a socket pair, whose other
 * end a notifier reads. This state is at file level because a handler is given no object.
 */
#include "ui/SignalCatcher.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};
int pipeFds[2] = {-1, -1};
volatile std::sig_atomic_t first = 0;
std::array<struct sigaction, kSignals.size()> before{};
std::array<bool, kSignals.size()> installed{};
bool catching = false; ///< a catcher lives

extern "C" void onSignal(int signal)
{
    if (first == 0)
        first = signal;
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalCatcher::SignalCatcher(QObject* parent)
    : QObject(parent)
{
    if (catching)
        return;
    catching = true;
    active_ = true;
    first = 0;
    // Made before the handlers are installed, so that they find it ready. Non-blocking, so a full
    // buffer cannot hang the handler; without a pair the flag still works.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) == 0) {
        notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            // Several signals may wait behind one activation; the read fails once the socket is
            // empty, which ends the loop.
            while (::read(pipeFds[0], &byte, 1) == 1)
                emit caught(static_cast<unsigned char>(byte));
        });
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction now {};
        sigaction(kSignals[i], nullptr, &now);
        if (now.sa_handler == SIG_IGN)
            continue; // nohup, or a parent that wants it ignored
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // `before` is put back later only where this succeeded.
        installed[i] = sigaction(kSignals[i], &action, &before[i]) == 0;
    }
}

SignalCatcher::~SignalCatcher()
{
    if (!active_)
        return;
    // Handlers go first, then the notifier, then the sockets: each is gone before what it uses.
    catching = false;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (installed[i])
            sigaction(kSignals[i], &before[i], nullptr);
    installed = {};
    first = 0; // a signal caught is of this catcher's life: work after it may run again
    delete notifier_;
    for (int& fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int SignalCatcher::caughtSignal()
{
    return first;
}
