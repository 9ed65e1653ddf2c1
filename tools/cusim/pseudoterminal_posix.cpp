/*
 * Implements the simulated serial line on a POSIX pseudo-terminal pair. open creates the master,
 * unlocks it, opens the slave by its name and puts both ends in raw mode at 19200 baud, with the
 * master non-blocking. read polls the master with a time-out and returns at most 256 bytes per
 * call, while write loops until every byte is taken or a write fails. publishLink and removeLink
 * manage a symbolic link to the device path, and installStopSignals routes the stop signals into a
 * caller's flag through a file-scope pointer.
 */
#include "pseudoterminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    close();
}

namespace {
// If the attributes cannot be read, the end keeps its current settings.
void makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return;
    cfmakeraw(&t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    tcsetattr(fd, TCSANOW, &t);
}

QString systemError(const char *what)
{
    // Call this right after the failing call, since strerror reads whatever errno holds at that
    // moment.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}

bool PseudoTerminal::open(QString *error)
{
    // Closing first lets open be called again on the same object without leaving the earlier pair
    // open.
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    // The slave cannot be opened until the master is granted and unlocked.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = systemError("grantpt/unlockpt");
        close();
        return false;
    }
    const char *name = ptsname(m_master);
    if (!name) {
        *error = systemError("ptsname");
        close();
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    // O_NOCTTY keeps the slave from becoming the simulator's controlling terminal.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = systemError("open slave");
        close();
        return false;
    }
    makeRaw(m_master);
    makeRaw(m_slave);
    // With a non-blocking master, write fails at once (with EAGAIN) when the slave's buffer is
    // full instead of stalling.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

QByteArray PseudoTerminal::read(int timeoutMs)
{
    // poll with no descriptors only sleeps, so a caller's read loop keeps its pace while the line
    // is closed.
    if (m_master < 0) {
        // No line (the cable is out): just wait.
        if (timeoutMs > 0)
            ::poll(nullptr, 0, timeoutMs);
        return QByteArray();
    }
    pollfd p{m_master, POLLIN, 0};
    // A time-out (0), an error or a signal (-1), or only POLLHUP without POLLIN all give an empty
    // result.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
        return QByteArray();
    char buf[256];
    // Anything beyond the 256 bytes stays queued for the next call.
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, static_cast<int>(n)) : QByteArray();
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, and done advances by what it took: 300 bytes
        // might go as 256, then 44.
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false; // nobody reads and the line is full: the bytes are lost
        }
        done += n;
    }
    return true;
}

// Appending the process id gives each simulator its own temporary name, and rename replaces any
// old link in one step.
bool publishLink(const QString &target, const QString &link, QString *error)
{
    // A new link under a temporary name, then renamed over the old one, so
    // the name never points nowhere while a reader looks it up.
    const QByteArray tmp = (link + QStringLiteral(".tmp%1").arg(getpid())).toLocal8Bit();
    ::unlink(tmp.constData());
    if (::symlink(target.toLocal8Bit().constData(), tmp.constData()) != 0) {
        *error = systemError("symlink");
        return false;
    }
    if (::rename(tmp.constData(), link.toLocal8Bit().constData()) != 0) {
        *error = systemError("rename");
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

void removeLink(const QString &target, const QString &link)
{
    char buf[4096];
    const QByteArray l = link.toLocal8Bit();
    // One byte is held back, and since readlink does not terminate the text, n bounds the
    // comparison. A missing link, or one pointing elsewhere, is left alone.
    const ssize_t n = ::readlink(l.constData(), buf, sizeof buf - 1);
    if (n > 0 && QByteArray(buf, static_cast<int>(n)) == target.toLocal8Bit())
        ::unlink(l.constData());
}

namespace {
// Set by installStopSignals; the handler only stores 1 through it.
volatile sig_atomic_t *g_stopFlag = nullptr;
void onStopSignal(int)
{
    if (g_stopFlag)
        *g_stopFlag = 1;
}
}

void installStopSignals(volatile sig_atomic_t *flag)
{
    g_stopFlag = flag;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    // No further signals are blocked while the handler runs.
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no restart: a waiting read returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
