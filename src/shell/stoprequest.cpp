/*
 * On Unix, turns SIGINT and SIGTERM into a call on the main thread. The signal handler only writes
 * one byte into a socket pair, and a QSocketNotifier on the other end runs the callback from the
 * event loop. Elsewhere the function does nothing.
 */
#include "shell/stoprequest.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zvt {
#ifdef Q_OS_UNIX
namespace {
int g_wake[2] = {-1, -1}; // the signal handler wakes the main thread here

void requested(int signal)
{
    // Only what a signal handler may do: the next request ends the program.
    std::signal(signal, SIG_DFL);
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &c, 1);
}
}

void onStopRequest(std::function<void()> onStop)
{
    // A second call, or a socket pair that cannot be made, installs nothing.
    if (g_wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_wake) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onStop = std::move(onStop)] {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_wake[0], &c, 1);
        // Disabling the notifier makes onStop run only once. A later signal meets the default
        // action that the handler restored.
        notifier->setEnabled(false);
        onStop();
    });
    struct sigaction sa = {};
    sa.sa_handler = requested;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
#else
void onStopRequest(std::function<void()>)
{
}
#endif
}
